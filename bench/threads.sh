#!/usr/bin/env bash
# Helper threads against --threads=1: the wall time of one large file, and
# files per second of a batch run one job per core (the batch must not be
# slower with the default).
#
# usage: bench/threads.sh [single file MB, default 100] [batch files, default 24] [batch file MB, default 10]
# Environment: RUNS (default 3) rounds, each timing both settings in turn;
#              the best of each counts. ENGINE (default line).
set -euo pipefail
source "$(dirname "$0")/common.sh"
single=${1:-100}
count=${2:-24}
batch_mb=${3:-10}
runs=${RUNS:-3}
mkdir -p "$work/batch"
cores=$(nproc)

# The helper threads are the line engine's; auto mode would send the
# benchmark page to the general engine.
engine=--engine=${ENGINE:-line}

one_file() {  # input, option
  (cd "$work" && "$tool" "$engine" $2 "$1" "$config" "$1.out.pdf")
}

batch() {  # option: every batch input (not the outputs beside them), one job per core
  (cd "$work/batch" && ls in-*[0-9].pdf |
    xargs -P "$cores" -I{} "$tool" "$engine" $1 {} "$config" {}.out.pdf)
}

input=$(bench_input mixed "$single")
sample=$(bench_input mixed "$batch_mb")
for ((i = 0; i < count; i++)); do cp -f "$sample" "$work/batch/in-$i.pdf"; done

# Each round times both settings, one after the other, so that a change of
# load on a shared machine hits both columns; the best round of each counts.
best_of_turns() {  # command...: "default --threads=1" best wall times
  local default="" single="" wall
  for ((r = 0; r < runs; r++)); do
    wall=$(best_seconds 1 "$@" "")
    default=$([[ -z $default ]] && echo "$wall" || least "$default" "$wall")
    wall=$(best_seconds 1 "$@" --threads=1)
    single=$([[ -z $single ]] && echo "$wall" || least "$single" "$wall")
  done
  echo "$default $single"
}

printf '%-34s %10s %12s\n' case default "--threads=1"
read -r default_s single_s < <(best_of_turns one_file "$input")
printf '%-34s %10s %12s\n' "mixed-$single wall s" "$default_s" "$single_s"
read -r default_b single_b < <(best_of_turns batch)
printf '%-34s %10s %12s\n' "batch $count x mixed-$batch_mb, $cores jobs: files/s" \
  "$(calc "$count / $default_b" 1)" "$(calc "$count / $single_b" 1)"
rm -rf "$work/batch" "$work"/tint-press-*.log
