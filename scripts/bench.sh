#!/usr/bin/env bash
# Runs every benchmark program that the build made, one after another.
set -euo pipefail
build_dir=${1:-build}
shopt -s nullglob
for program in "$build_dir"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program"
done
