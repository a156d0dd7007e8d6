#!/usr/bin/env bash
# Builds Qt's base modules (Core, Gui, Widgets, Test, the Windows platform
# and style plugins) for 64-bit Windows with MinGW-w64, from Debian's source
# package of the Qt version Corvale is built against on Linux. The result is cached outside the
# clone, keyed by the Qt version and this script's configure line, so a
# machine builds it once (about half an hour on two cores).
#
# Prints the install prefix on standard output, progress on standard error.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh

if [ -f "$CORVALE_QT_MINGW/.complete" ]; then
  echo "Qt $CORVALE_QT_VERSION for MinGW-w64 is cached in $CORVALE_QT_MINGW" >&2
  echo "$CORVALE_QT_MINGW"
  exit 0
fi

# The work folder is keyed like the result: an interrupted build resumes
# where it stopped instead of starting over.
work="$CORVALE_QT_MINGW.work"
src="$work/qtbase-everywhere-src-$CORVALE_QT_VERSION"
tools="$work/tools"
log="$work/build.log"
# Each step on its own line: a failure anywhere stops the script.
step() {
  "$@" >>"$log" 2>&1 || { echo "Failed: $*; the end of $log:" >&2; tail -40 "$log" >&2; exit 1; }
}

# Debian's MinGW-w64 installs the POSIX thread model under suffixed names;
# qmake only knows a prefix, so the prefixed names point at those.
mkdir -p "$tools"
for tool in gcc g++; do
  ln -sf "/usr/bin/$CORVALE_MINGW_TRIPLE-$tool-posix" "$tools/$CORVALE_MINGW_TRIPLE-$tool"
done
export PATH="$tools:$PATH"

if [ ! -f "$work/.configured" ]; then
  rm -rf "$work/build" "$src" "$CORVALE_QT_MINGW"
  echo "Fetching the source of qtbase $CORVALE_QT_VERSION from Debian's archive" >&2
  (cd "$work" && apt-get source --download-only -qq "qtbase-opensource-src=$CORVALE_QT_DEBIAN_VERSION" >/dev/null)
  tarball=$(ls "$work"/qtbase-opensource-src_"$CORVALE_QT_VERSION"*.orig.tar.xz)
  tar -C "$work" -xf "$tarball"
  mkdir -p "$work/build"
  echo "Configuring Qt for $CORVALE_MINGW_TRIPLE (log: $log)" >&2
  # Debian's source has no Wintab headers, so tablet events stay off.
  (cd "$work/build" && step "$src/configure" "${CORVALE_QT_CONFIGURE[@]}" -prefix "$CORVALE_QT_MINGW")
  touch "$work/.configured"
else
  echo "Resuming the build of Qt in $work" >&2
fi
cd "$work/build"

echo "Building Qt's Core, Gui, Widgets, Test and the Windows plugins (log: $log)" >&2
jobs=$(nproc)
modules=(corelib gui widgets winmain testlib moc rcc uic)
step make sub-src-qmake_all
step make -j"$jobs" -C src "${modules[@]/#/sub-}" sub-platformsupport sub-plugins-qmake_all
step make -j"$jobs" -C src/plugins/platforms sub-windows
step make -j"$jobs" -C src/plugins/styles sub-windowsvista

echo "Installing into $CORVALE_QT_MINGW" >&2
# A static Qt is a set of archives: the bundled libraries and the platform
# support that the modules and the plugin were built from go in too, as a
# program links them all.
installs=()
for module in "${modules[@]}" 3rdparty-pcre2 3rdparty-libpng 3rdparty-freetype 3rdparty-harfbuzzng platformsupport; do
  installs+=("sub-$module-install_subtargets")
done
step make -C src "${installs[@]}"
step make -C src/plugins/platforms sub-windows-install_subtargets
step make -C src/plugins/styles sub-windowsvista-install_subtargets
step make sub-qmake-qmake-aux-pro-install_subtargets install_mkspecs
for file in lib/libQt5Core.a lib/libQt5Widgets.a plugins/platforms/libqwindows.a \
    plugins/styles/libqwindowsvistastyle.a lib/cmake/Qt5Widgets/Qt5WidgetsConfig.cmake \
    lib/cmake/Qt5Gui/Qt5Gui_QWindowsIntegrationPlugin.cmake; do
  [ -f "$CORVALE_QT_MINGW/$file" ] || { echo "Qt's install lacks $file" >&2; exit 1; }
done

touch "$CORVALE_QT_MINGW/.complete"
cd /
rm -rf "$work"
# One Qt per machine: builds of other versions or configure lines go.
for stale in "$CORVALE_CACHE"/qt-*-mingw-w64-*; do
  [ "$stale" = "$CORVALE_QT_MINGW" ] || rm -rf "$stale"
done
echo "$CORVALE_QT_MINGW"
