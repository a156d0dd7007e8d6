# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model,
# the one Qt was built with). Qt's own prefix goes in CMAKE_PREFIX_PATH;
# without one, the Qt that scripts/windows/build-qt.sh cached is taken.
#
#   cmake --preset windows
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Qt for MinGW>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# CTest runs the Windows test programs through Wine where it is installed.
find_program(CORVALE_WINE NAMES wine64 wine)
if(CORVALE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVALE_WINE})
endif()

if(NOT CMAKE_PREFIX_PATH)
  # The cache of scripts/windows/env.sh, which keeps one Qt per machine.
  if(DEFINED ENV{CORVALE_CACHE})
    set(cache "$ENV{CORVALE_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(cache "$ENV{XDG_CACHE_HOME}/corvale")
  else()
    set(cache "$ENV{HOME}/.cache/corvale")
  endif()
  file(GLOB cached_qt LIST_DIRECTORIES true "${cache}/qt-*-mingw-w64-*/.complete")
  list(LENGTH cached_qt cached_count)
  if(cached_count EQUAL 1)
    get_filename_component(cached_qt "${cached_qt}" DIRECTORY)
    set(CMAKE_PREFIX_PATH "${cached_qt}" CACHE PATH "Qt built for MinGW-w64")
  else()
    message(FATAL_ERROR "No Qt for MinGW-w64 in ${cache}: run scripts/windows/build.sh, "
      "or name one with -DCMAKE_PREFIX_PATH")
  endif()
endif()
