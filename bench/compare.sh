#!/usr/bin/env bash
# Times tint_press on large generated pages next to the floor (reading the
# input whole and writing as many bytes as the tool writes) and next to a
# Ghostscript pdfwrite conversion to CMYK; prints wall and CPU (user + system)
# times, their ratios and peak memory.
#
# usage: bench/compare.sh [sizes in MB, default "1 10 100"]
# Environment: RUNS (default 3) timed runs per command, the best one counts;
#              GS_SIZES (default "10") sizes on which Ghostscript is timed
#              (every mix); MIXES (default "mixed paths heavy"; "layout" is
#              the mix in the line layout, for ENGINE=line); ENGINE (default
#              auto): the --engine option, auto, line or general.
set -euo pipefail
source "$(dirname "$0")/common.sh"
sizes=${1:-"1 10 100"}
runs=${RUNS:-3}
gs_sizes=${GS_SIZES:-10}
mixes=${MIXES:-"mixed paths heavy"}

floor() {  # input, byte count, output
  cat "$1" >/dev/null
  head -c "$2" /dev/zero >"$3"
}

engine=--engine=${ENGINE:-auto}

gs_command=(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sColorConversionStrategy=CMYK
  -sProcessColorModel=DeviceCMYK -sOutputFile="$work/gs.out.pdf")
cd "$work"  # where the tool writes its logs

row='%-14s %8s %8s %8s %8s %7s %8s %8s %8s %8s %8s\n'
printf "$row" input "size MB" "tool s" "cpu s" "floor s" "tool/fl" "gs s" "gs cpu" "gs/tool" "gs/t cpu" "peak MB"
for mix in $mixes; do
  for size in $sizes; do
    input=$(bench_input "$mix" "$size")
    output="$work/$mix-$size.out.pdf"
    with_gs=0
    [[ " $gs_sizes " == *" $size "* ]] && command -v gs >/dev/null && with_gs=1
    # The tool and Ghostscript take turns, so a change of load hits both.
    tool_s="" tool_cpu="" peak_kb=0 gs_s="-" gs_cpu="-"
    for ((r = 0; r < runs; r++)); do
      read -r wall cpu peak < <(timed "$tool" "$engine" "$input" "$config" "$output")
      tool_s=$([[ -z $tool_s ]] && echo "$wall" || least "$tool_s" "$wall")
      tool_cpu=$([[ -z $tool_cpu ]] && echo "$cpu" || least "$tool_cpu" "$cpu")
      ((peak > peak_kb)) && peak_kb=$peak
      if ((with_gs)); then
        read -r wall cpu peak < <(timed "${gs_command[@]}" "$input")
        gs_s=$([[ $gs_s == - ]] && echo "$wall" || least "$gs_s" "$wall")
        gs_cpu=$([[ $gs_cpu == - ]] && echo "$cpu" || least "$gs_cpu" "$cpu")
      fi
    done
    bytes=$(stat -c %s "$output")
    floor_s=$(best_seconds "$runs" floor "$input" "$bytes" "$work/floor.out")
    gs_ratio="-" gs_cpu_ratio="-"
    if ((with_gs)); then
      gs_ratio=$(calc "$gs_s / $tool_s" 1)
      gs_cpu_ratio=$(calc "$gs_cpu / ($tool_cpu > 0 ? $tool_cpu : 0.001)" 1)
    fi
    printf "$row" "$mix-$size" "$(calc "$(stat -c %s "$input") / 1048576" 1)" "$tool_s" \
      "$tool_cpu" "$floor_s" "$(calc "$tool_s / $floor_s" 2)" "$gs_s" "$gs_cpu" "$gs_ratio" \
      "$gs_cpu_ratio" "$(calc "$peak_kb / 1024" 1)"
  done
done
rm -f "$work"/tint-press-*.log
