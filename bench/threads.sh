#!/usr/bin/env bash
# Helper threads against --threads=1: the wall time of one large file, and
# files per second of a batch run one job per core (the batch must not be
# slower with the default).
#
# usage: bench/threads.sh [single file MB, default 100] [batch files, default 24] [batch file MB, default 10]
# Environment: RUNS (default 3) timed runs, the best one counts.
set -euo pipefail
source "$(dirname "$0")/common.sh"
single=${1:-100}
count=${2:-24}
batch_mb=${3:-10}
runs=${RUNS:-3}
mkdir -p "$work/batch"
cores=$(nproc)

one_file() {  # option, input
  (cd "$work" && "$tool" $1 "$2" "$config" "$2.out.pdf")
}

batch() {  # option: every batch file, one job per core
  (cd "$work/batch" && ls in-*.pdf | xargs -P "$cores" -I{} "$tool" $1 {} "$config" {}.out.pdf)
}

input=$(bench_input mixed "$single")
sample=$(bench_input mixed "$batch_mb")
for ((i = 0; i < count; i++)); do cp -f "$sample" "$work/batch/in-$i.pdf"; done

printf '%-34s %10s %12s\n' case default "--threads=1"
default_s=$(best_seconds "$runs" one_file "" "$input")
single_s=$(best_seconds "$runs" one_file --threads=1 "$input")
printf '%-34s %10s %12s\n' "mixed-$single wall s" "$default_s" "$single_s"
default_b=$(best_seconds "$runs" batch "")
single_b=$(best_seconds "$runs" batch --threads=1)
printf '%-34s %10s %12s\n' "batch $count x mixed-$batch_mb, $cores jobs: files/s" \
  "$(calc "$count / $default_b" 1)" "$(calc "$count / $single_b" 1)"
rm -rf "$work/batch" "$work"/tint-press-*.log
