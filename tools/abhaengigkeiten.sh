#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Quick when everything is there already: apt is asked only for what is missing.
set -euo pipefail

pakete=(
  cmake g++ make pkg-config
  libgtest-dev
  qt6-base-dev qt6-svg-dev libgl-dev
  xvfb xauth fonts-dejavu-core fonts-liberation
  python3
)
if [ "${1:-}" = "--bench" ]; then
  pakete+=(mawk time imagemagick)
fi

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
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${fehlend[@]}" >/dev/null
fi
