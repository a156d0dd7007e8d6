#!/usr/bin/env bash
# Checks the tracked files against the format CONTRIBUTING.md sets: every
# C++ file exactly as clang-format 14 gives it (.clang-format), no longer
# than 300 lines and with its include groups in the house order
# (scripts/includeorder.awk); CMake files and scripts within its column
# limit (120), and every script opening with a comment.
# Prints each file that differs and how to fix it; exits 1 when any does.
# Installs clang-format (the format group of scripts/packages.txt) first
# where it is missing. CI runs it through .ci/run.
#
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-packages.sh format

# The C++ files' limit, which CMake files and scripts keep too.
max_columns=$(sed -n 's/^ColumnLimit: *\([0-9]*\).*/\1/p' .clang-format)
max_lines=300 # a C++ file's length: past it, a file holds more than one concern
status=0

# Files another change has deleted but not yet committed are skipped.
tracked() {
  git ls-files -z -- "$@" | while IFS= read -r -d '' file; do
    [ -f "$file" ] && printf '%s\n' "$file"
  done
}

echo "Checking the C++ files with $(clang-format --version)"
# One run over all of them: --Werror still reports every file that differs.
set +o errexit
report=$(tracked '*.cpp' '*.h' | xargs -d '\n' clang-format --dry-run --Werror 2>&1)
formatted=$?
set -o errexit
if [ "$formatted" -ne 0 ]; then
  status=1
  file_of_error='s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p'
  drift=$(printf '%s\n' "$report" | sed -n "$file_of_error" | sort -u)
  if [ -n "$drift" ]; then
    echo "Not as clang-format gives them:"
    printf '  %s\n' $drift
    echo "Fix: clang-format -i" $drift
  else
    echo "clang-format failed: $report"
  fi
fi

echo "Checking that no C++ file is over $max_lines lines"
long_files=$(
  tracked '*.cpp' '*.h' | xargs -d '\n' wc -l \
    | awk -v max="$max_lines" '$2 != "total" && $1 > max { print "  " $2 ": " $1 " lines" }'
)
if [ -n "$long_files" ]; then
  status=1
  echo "Over $max_lines lines:"
  echo "$long_files"
  echo "Fix: split each along its concerns, into files named after them (CONTRIBUTING.md, Code layout)."
fi

echo "Checking the include groups of the C++ files"
disorder=$(tracked '*.cpp' '*.h' | xargs -d '\n' awk -f scripts/includeorder.awk)
if [ -n "$disorder" ]; then
  status=1
  echo "Include groups out of the house order (CONTRIBUTING.md, Code layout):"
  echo "$disorder"
fi

# Scripts: *.sh files, sourced ones included, and whatever starts with #!.
scripts=()
while IFS= read -r file; do
  case $file in
    *.sh | *.sh.in) scripts+=("$file") ;;
    *.png | *.ico) ;;
    *) [ "$(head -c 2 "$file")" = '#!' ] && scripts+=("$file") ;;
  esac
done < <(tracked)

echo "Checking CMake files and scripts for lines over $max_columns columns"
long=$(
  tracked 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.cmake.in' \
    | cat - <(printf '%s\n' "${scripts[@]}") \
    | xargs -d '\n' awk -v max="$max_columns" 'length > max { print "  " FILENAME ":" FNR ": " length " columns" }'
)
if [ -n "$long" ]; then
  status=1
  echo "Lines over $max_columns columns:"
  echo "$long"
  echo "Fix: break them (a backslash in scripts; string(CONCAT) or one argument a line in CMake)."
fi

echo "Checking that every script opens with a comment"
silent=()
for file in "${scripts[@]}"; do
  # The comment follows the #! line where there is one.
  opening=$(sed -n '1{/^#!/d};/./{p;q}' "$file")
  [[ $opening == '# '* ]] || silent+=("$file")
done
if [ "${#silent[@]}" -gt 0 ]; then
  status=1
  echo "No opening comment (what the script does, how to call it):"
  printf '  %s\n' "${silent[@]}"
fi

if [ "$status" -eq 0 ]; then
  echo "The format is as CONTRIBUTING.md sets it"
fi
exit "$status"
