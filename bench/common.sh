# Shared by the benchmark scripts (sourced): builds the Release tool and
# defines the timing helpers. Sets root, work, tool and config.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/out/bench"
mkdir -p "$work"

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTINT_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target tint_press >/dev/null
tool="$root/build-release/tint_press"
config="$root/bench/bench-config.xml"

calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }

best_seconds() {  # count, command...: best wall time of that many runs
  local count=$1 best="" start end elapsed
  shift
  for ((i = 0; i < count; i++)); do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    elapsed=$(calc "$end - $start")
    if [[ -z $best ]] || (($(awk "BEGIN { print ($elapsed < $best) }"))); then best=$elapsed; fi
  done
  echo "$best"
}

# The benchmark page of that mix and size, generated once.
bench_input() {  # mix, size
  local input="$work/$1-$2.pdf"
  [[ -f $input ]] || /usr/bin/python3 "$root/bench/make_input.py" "$2" "$1" "$input"
  echo "$input"
}

# One run: prints "wall cpu peak_kb" (cpu: user + system to the millisecond,
# from bash's time; the peak from /usr/bin/time).
timed() {  # command...
  local out times wall user sys TIMEFORMAT='%R %U %S'
  out=$(mktemp)
  # A failed run would count as the fastest: it stops the whole benchmark.
  if ! times=$( { time /usr/bin/time -o "$out" -f '%M' "$@" >/dev/null 2>&1; } 2>&1); then
    echo "bench: a run failed: $*" >&2
    rm -f "$out"
    kill -TERM $$
  fi
  read -r wall user sys <<<"$times"
  echo "$wall $(calc "$user + $sys") $(tail -n 1 "$out")"
  rm -f "$out"
}

# The best of $runs runs (the caller sets runs): prints "wall cpu peak_kb",
# the best wall and CPU time and the largest peak.
best() {  # command...
  local wall cpu kb best_wall="" best_cpu="" peak=0
  for ((r = 0; r < runs; r++)); do
    read -r wall cpu kb < <(timed "$@")
    best_wall=$([[ -z $best_wall ]] && echo "$wall" || least "$best_wall" "$wall")
    best_cpu=$([[ -z $best_cpu ]] && echo "$cpu" || least "$best_cpu" "$cpu")
    ((kb > peak)) && peak=$kb
  done
  echo "$best_wall $best_cpu $peak"
}

# The lesser of two numbers.
least() { awk "BEGIN { print ($1 < $2) ? $1 : $2 }"; }
