#!/usr/bin/env bash
# Installs the Debian tools that check the package (`make package`): lintian,
# the AppStream and desktop entry validators, hardening-check (devscripts)
# and man for the manual page's warnings. Not needed to build or test.
set -euo pipefail

packages=(lintian appstream desktop-file-utils devscripts man-db dpkg-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
