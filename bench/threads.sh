#!/usr/bin/env bash
# Helper threads against --threads=1: the wall time of one large file, and
# files per second of a batch run one job per core (the batch must not be
# slower with the default).
#
# usage: bench/threads.sh [single file MB, default 100] [batch files, default 24] [batch file MB, default 10]
# Environment: RUNS (default 3) timed runs, the best one counts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
single=${1:-100}
count=${2:-24}
batch_mb=${3:-10}
runs=${RUNS:-3}
work="$root/out/bench"
mkdir -p "$work/batch"

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTINT_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target tint_press >/dev/null
tool="$root/build-release/tint_press"
config="$root/bench/bench-config.xml"
cores=$(nproc)

calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }

best_seconds() {  # command...: best wall time of RUNS runs
  local best="" start end elapsed
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    elapsed=$(calc "$end - $start")
    if [[ -z $best ]] || (($(awk "BEGIN { print ($elapsed < $best) }"))); then best=$elapsed; fi
  done
  echo "$best"
}

one_file() {  # option, input
  (cd "$work" && "$tool" $1 "$2" "$config" "$2.out.pdf")
}

batch() {  # option: every batch file, one job per core
  (cd "$work/batch" && ls in-*.pdf | xargs -P "$cores" -I{} "$tool" $1 {} "$config" {}.out.pdf)
}

input="$work/mixed-$single.pdf"
[[ -f $input ]] || /usr/bin/python3 "$root/bench/make_input.py" "$single" mixed "$input"
sample="$work/mixed-$batch_mb.pdf"
[[ -f $sample ]] || /usr/bin/python3 "$root/bench/make_input.py" "$batch_mb" mixed "$sample"
for ((i = 0; i < count; i++)); do cp -f "$sample" "$work/batch/in-$i.pdf"; done

printf '%-34s %10s %12s\n' case default "--threads=1"
default_s=$(best_seconds one_file "" "$input")
single_s=$(best_seconds one_file --threads=1 "$input")
printf '%-34s %10s %12s\n' "mixed-$single wall s" "$default_s" "$single_s"
default_b=$(best_seconds batch "")
single_b=$(best_seconds batch --threads=1)
printf '%-34s %10s %12s\n' "batch $count x mixed-$batch_mb, $cores jobs: files/s" \
  "$(calc "$count / $default_b" 1)" "$(calc "$count / $single_b" 1)"
rm -rf "$work/batch" "$work"/tint-press-*.log
