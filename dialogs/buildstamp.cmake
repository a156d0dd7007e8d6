# Writes the build stamp, today's date as the compiler writes __DATE__
# ("Sep 13 2020", "Sep  3 2020"), into OUTPUT, only when it changed: the
# program relinks with a new stamp on a new day and not otherwise. Honours
# SOURCE_DATE_EPOCH for reproducible builds.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP year "%Y")
string(REGEX REPLACE "^0" " " day "${day}")
string(CONCAT content "// Generated at build time: the day of this build.\n"
  "extern const char kBuildStamp[] = \"${month} ${day} ${year}\";\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
