#!/usr/bin/env bash
# Times tint_press on large generated pages next to the floor (reading the
# input whole and writing as many bytes as the tool writes) and next to a
# Ghostscript pdfwrite conversion to CMYK; prints ratios, the CPU time (user
# plus system) of one more run and its peak memory.
#
# usage: bench/compare.sh [sizes in MB, default "1 10 100"]
# Environment: RUNS (default 3) timed runs per command, the best one counts;
#              GS_SIZES (default "10") sizes on which Ghostscript is timed
#              (every mix); MIXES (default "mixed paths heavy"; "layout" is
#              the mix in the line layout, for ENGINE=auto); ENGINE (default
#              line): the --engine option, auto, line or general.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sizes=${1:-"1 10 100"}
runs=${RUNS:-3}
gs_sizes=${GS_SIZES:-10}
mixes=${MIXES:-"mixed paths heavy"}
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

floor() {  # input, byte count, output
  cat "$1" >/dev/null
  head -c "$2" /dev/zero >"$3"
}

engine=--engine=${ENGINE:-line}
run_tool() { (cd "$work" && "$tool" "$engine" "$1" "$config" "$2") ; }

printf '%-14s %9s %9s %9s %7s %9s %9s %8s %8s\n' input "size MB" "tool s" "floor s" "tool/fl" "gs s" "gs/tool" "cpu s" "peak MB"
for mix in $mixes; do
  for size in $sizes; do
    input="$work/$mix-$size.pdf"
    [[ -f $input ]] || /usr/bin/python3 "$root/bench/make_input.py" "$size" "$mix" "$input"
    output="$work/$mix-$size.out.pdf"
    tool_s=$(best_seconds "$runs" run_tool "$input" "$output")
    bytes=$(stat -c %s "$output")
    floor_s=$(best_seconds "$runs" floor "$input" "$bytes" "$work/floor.out")
    read -r peak_kb user_s sys_s < <( { cd "$work" && /usr/bin/time -f '%M %U %S' "$tool" "$engine" "$input" "$config" "$output" >/dev/null; } 2>&1 | tail -n 1)
    gs_s="-" gs_ratio="-"
    if [[ " $gs_sizes " == *" $size "* ]] && command -v gs >/dev/null; then
      gs_s=$(best_seconds 1 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite \
        -sColorConversionStrategy=CMYK -sProcessColorModel=DeviceCMYK \
        -sOutputFile="$work/gs.out.pdf" "$input")
      gs_ratio=$(calc "$gs_s / $tool_s" 1)
    fi
    printf '%-14s %9s %9s %9s %7s %9s %9s %8s %8s\n' "$mix-$size" \
      "$(calc "$(stat -c %s "$input") / 1048576" 1)" "$tool_s" "$floor_s" \
      "$(calc "$tool_s / $floor_s" 2)" "$gs_s" "$gs_ratio" "$(calc "$user_s + $sys_s" 2)" \
      "$(calc "$peak_kb / 1024" 1)"
  done
done
rm -f "$work"/tint-press-*.log
