# Checks the include groups of C++ files against the order CONTRIBUTING.md
# sets: the file's own header, the project's headers, Qt's, other
# libraries' and the system's, the standard library's; one kind to a group,
# groups separated by a blank line, in that order. Only the includes before
# the first line of code count (a .moc include at the end does not).
# Prints one line for each group out of order, saying what and how to fix.
#
#   awk -f scripts/includeorder.awk FILE...

BEGIN {
  name[1] = "the file's own header"
  name[2] = "the project's headers"
  name[3] = "Qt's headers"
  name[4] = "other libraries' and the system's headers"
  name[5] = "the standard library's headers"
}

# The kind of an include line, 2 to 5 as in name[]; the own header is told
# apart by its place (endGroup). Qt's headers start with Q (<QString>,
# <QtGlobal>) or are its lower-case ones (<qopengl.h>, <qpa/...>); KDE's
# LayerShellQt is another library's. The standard library's have no
# extension and no folder.
function kind(line, header) {
  header = line
  sub(/^#[ \t]*include[ \t]*/, "", header)
  if (header ~ /^"/)
    return 2
  sub(/^</, "", header)
  sub(/>.*/, "", header)
  if (header ~ /^(Q|q[a-z0-9_]*\.h$|qpa\/)/)
    return 3
  if (header ~ /^[a-z0-9_]+$/)
    return 5
  return 4
}

function report(problem) {
  printf "  %s:%d: %s\n", groupFile, groupLine, problem
}

function endGroup(k, kinds) {
  if (!inGroup)
    return
  inGroup = 0
  ++groups
  # A first group of one project header alone is the file's own.
  if (groups == 1 && lines == 1 && largest == 2)
    smallest = largest = 1
  kinds = 0
  for (k = 1; k <= 5; ++k) {
    if (k in seen)
      kinds++
  }
  if (kinds > 1) {
    report("one group holds " name[smallest] " and " name[largest] \
      "; give each kind a group of its own, separated by a blank line")
  } else if (smallest == last) {
    report("a second group of " name[smallest] "; join it to the first")
  } else if (smallest < last) {
    report(name[smallest] " after " name[last] \
      "; put the groups in order: own header, project, Qt, other libraries and system, standard library")
  }
  last = largest
}

FNR == 1 {
  if (NR > 1)
    endGroup()
  done = 0
  groups = 0
  last = 0
}

done { next }

/^#[ \t]*include/ {
  k = kind($0)
  if (!inGroup) {
    inGroup = 1
    groupFile = FILENAME
    groupLine = FNR
    lines = 0
    smallest = k
    largest = k
    split("", seen)
  }
  lines++
  seen[k] = 1
  if (k < smallest)
    smallest = k
  if (k > largest)
    largest = k
  next
}

/^[ \t]*$/ { endGroup(); next }

# Conditions around includes, the header guard and comments keep a group.
/^#[ \t]*(if|ifdef|ifndef|elif|else|endif|pragma|define|undef)/ || /^[ \t]*\/\// { next }

{
  endGroup()
  done = 1
}

END { endGroup() }
