#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS seconds,
# starting from the committed corpus. Reports executions, coverage and
# findings per target; exits 1 when any target found a crash, leak or timeout.
#
# usage: fuzz/run.sh SECONDS [target...]   (targets: xml s52 config document run content_lexer general)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:?usage: fuzz/run.sh SECONDS [target...]}
shift
targets=("$@")
((${#targets[@]})) || targets=(xml s52 config document run content_lexer general)
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINT_FUZZ=ON -DTINT_BUILD_TESTS=OFF >/dev/null || exit 2
cmake --build "$build" -j "$(nproc)" >/dev/null || { cmake --build "$build"; exit 2; }

declare -A dictionary=([xml]=xml.dict [s52]=xml.dict [config]=xml.dict [document]=pdf.dict [run]=pdf.dict
  [content_lexer]=content.dict [general]=pdf.dict)
failed=0
printf '%-9s %12s %8s %9s  %s\n' target executions cov findings artifacts
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/findings/$target/"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null
  log="$build/$target.log"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "./fuzz/fuzz_$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -dict="$root/fuzz/${dictionary[$target]}" -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1)
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  findings=$(find "$artifacts" -type f | wc -l)
  ((findings)) && failed=1
  printf '%-9s %12s %8s %9s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" "$findings" \
    "$( ((findings)) && echo "$artifacts (log: $log)")"
done
exit $failed
