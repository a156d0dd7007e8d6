# Shared by the Windows scripts: the Qt version built for MinGW-w64, its
# configure line and the cache it lives in. Sourced, not run.
CORVALE_MINGW_TRIPLE=x86_64-w64-mingw32
CORVALE_QT_VERSION=5.15.8
CORVALE_QT_DEBIAN_VERSION=5.15.8+dfsg-11+deb12u3
CORVALE_QT_CONFIGURE=(
  -xplatform win32-g++ -device-option "CROSS_COMPILE=$CORVALE_MINGW_TRIPLE-"
  -opensource -confirm-license -release -static -static-runtime -strip
  -opengl desktop -no-angle -no-dbus -no-icu -no-fontconfig -no-openssl
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
  -no-feature-tabletevent -no-feature-sql -no-feature-network
  -no-feature-concurrent -no-feature-xml
  -nomake examples -nomake tests
)
CORVALE_CACHE="${CORVALE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvale}"
# The key changes with the version and with the configure line.
corvale_qt_key=$(printf '%s\n' "$CORVALE_QT_DEBIAN_VERSION" "${CORVALE_QT_CONFIGURE[@]}" | sha256sum | cut -c1-12)
CORVALE_QT_MINGW="$CORVALE_CACHE/qt-$CORVALE_QT_VERSION-mingw-w64-$corvale_qt_key"
