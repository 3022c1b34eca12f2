#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need
# (the build also makes the PNG icons and the manual page). The tools that
# only check the package are in scripts/package-deps.sh.
# Quick when everything is present: only missing packages reach apt-get.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev sqlite3 googletest libgtest-dev
          libbenchmark-dev xvfb xauth fonts-dejavu-core qt6-svg-dev fonts-liberation2
          qt6-translations-l10n clang libclang-rt-dev libpq-dev postgresql mdbtools-dev mdbtools
          librsvg2-bin go-md2man unixodbc unixodbc-dev libsqliteodbc odbc-postgresql)

exec bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
