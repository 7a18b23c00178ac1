#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Quick when everything is there already: apt is asked only for what is missing.
set -euo pipefail

pakete=(
  cmake g++ make pkg-config
  libgtest-dev googletest
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n locales
  xvfb xauth fonts-dejavu-core fonts-liberation
  python3 util-linux
  libisal-dev zlib1g-dev libzstd-dev liblzma-dev libbz2-dev
  libcli11-dev nlohmann-json3-dev
  # installing and packaging: the .deb, and the checks of the installed files
  dpkg-dev file desktop-file-utils appstream man-db groff-base gzip
)
case "${1:-}" in
  --bench) pakete+=(mawk time imagemagick libxtst6 gzip zstd) ;;
  # the checks beyond the unit tests: sanitizers and fuzzing with clang, the
  # Windows build with mingw-w64 (icon and logo drawn from SVG, the NSIS
  # installer), run under Wine; the HTML page in a real browser
  --pruefen) pakete+=(chromium clang-14 libfuzzer-14-dev libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64
    libz-mingw-w64-dev librsvg2-bin icoutils imagemagick nsis xdotool) ;;
esac

fehlend=()
for p in "${pakete[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    fehlend+=("$p")
  fi
done
if [ ${#fehlend[@]} -gt 0 ]; then
  echo "Installiere: ${fehlend[*]}"
  sudo_=""
  [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq "${fehlend[@]}" >/dev/null
fi

# the window's tests run under a German locale, as our users' desktops do
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  sudo_=""
  [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
