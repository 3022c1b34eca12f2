#!/usr/bin/env bash
# Installs the Debian tools that check the package (`make package`): lintian,
# the AppStream and desktop entry validators, hardening-check (devscripts)
# and man for the manual page's warnings. Not needed to build or test.
set -euo pipefail

packages=(lintian appstream desktop-file-utils devscripts man-db dpkg-dev)

exec bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
