#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, each over its seed
# corpus in the repository. New inputs go to a working corpus in the build
# folder, so the repository's seeds stay small; a crash, hang or sanitizer
# report leaves its input in BUILD/fuzz-findings and fails the run.
#
#   fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
build_dir=${1:?build folder}
seconds=${2:-180}
source_dir=$(cd "$(dirname "$0")" && pwd)
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/../cmake/lsan.supp}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

status=0
for seeds in "$source_dir"/*/corpus; do
  name=$(basename "$(dirname "$seeds")")
  program="$build_dir/fuzz/${name}_fuzz"
  if [ ! -x "$program" ]; then
    echo "fuzz: $program is missing" >&2
    status=1
    continue
  fi
  work="$build_dir/fuzz-corpus/$name"
  mkdir -p "$work"
  echo "== $name (${seconds}s)"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work" "$seeds" \
      > "$build_dir/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name found a fault; input in $findings, log in $build_dir/fuzz-$name.log" >&2
    tail -n 40 "$build_dir/fuzz-$name.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build_dir/fuzz-$name.log" || true
  fi
done
exit $status
