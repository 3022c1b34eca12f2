#!/usr/bin/env bash
# Holds the raster layer against a real Windows drawing implementation:
# Wine's GDI runs the cases of tools/gdi-check/cases.h through a small
# Windows program, our raster layer draws the same cases, and every case
# that differs is printed and written as reference | ours | difference PNG
# under BUILD-DIR/gdi-check/. Wine is large, so this is kept out of
# `make test` and out of scripts/setup-deps.sh.
#
#   scripts/gdi-check.sh [BUILD-DIR] [JOBS] [CASE...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-build}")
jobs=${2:-2}
shift $(( $# > 2 ? 2 : $# ))

find_wine() {
  if command -v wine64 > /dev/null; then command -v wine64
  elif [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64
  elif command -v wine > /dev/null; then command -v wine
  fi
}

missing=()
command -v x86_64-w64-mingw32-gcc > /dev/null || missing+=(gcc-mingw-w64-x86-64)
[ -n "$(find_wine)" ] || missing+=(wine64 wine)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]} from the distribution's packages..."
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
wine_bin=$(find_wine)

out="$build_dir/gdi-check"
mkdir -p "$out/reference" "$out/compared"
x86_64-w64-mingw32-gcc -O1 -Wall -o "$out/gdi_reference.exe" \
  "$root/tools/gdi-check/gdi_reference.c" -lgdi32 -luser32

# A private Wine prefix in the build folder; memory contexts need no display.
export WINEPREFIX="$out/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -f "$out"/reference/*.ppm
"$wine_bin" "$out/gdi_reference.exe" "$(realpath --relative-to="$PWD" "$out/reference")"

cmake -S "$root" -B "$build_dir" > /dev/null
cmake --build "$build_dir" -j"$jobs" --target gdi_check > /dev/null
rm -f "$out"/compared/*.png
QT_QPA_PLATFORM=offscreen "$build_dir/tools/gdi-check/gdi_check" "$out/reference" "$out/compared" "$@"
