#!/usr/bin/env bash
# Installs the Debian packages of the given groups of scripts/packages.txt,
# only those that are missing; with --source, first lets apt fetch source
# packages from Debian's archive too.
#
#   scripts/install-packages.sh [--source] GROUP...
set -euo pipefail

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_options=(-o DPkg::Lock::Timeout=600)
updated=no

if [ "${1:-}" = "--source" ]; then
  shift
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding Debian's source archive to apt"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' \
      | "${sudo[@]}" tee /etc/apt/sources.list.d/corvale-source.sources >/dev/null
    "${sudo[@]}" apt-get update -qq "${apt_options[@]}"
    updated=yes
  fi
fi

[ $# -gt 0 ] || { echo "usage: scripts/install-packages.sh [--source] GROUP..." >&2; exit 2; }
list="$(dirname "$0")/packages.txt"
packages=()
for group in "$@"; do
  grep -q "^\[$group\]\$" "$list" || { echo "no group [$group] in $list" >&2; exit 2; }
  # The group's lines up to the next group, without comments.
  packages+=($(sed -n "/^\[$group\]\$/,/^\[/{/^\[/d;s/#.*//;p}" "$list"))
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ "${#missing[@]}" -gt 0 ] || exit 0

echo "Installing: ${missing[*]}"
[ "$updated" = yes ] || "${sudo[@]}" apt-get update -qq "${apt_options[@]}"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${apt_options[@]}" --no-install-recommends \
  "${missing[@]}"
