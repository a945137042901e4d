#!/usr/bin/env bash
# Times the default run on inputs that are large in another way than a dense
# page: a small page among a million objects, a thousand pages recoloured
# together, a content stream that decodes to a gigabyte. Prints wall and CPU
# time, peak memory and the input's size; each must stay linear and bounded.
#
# usage: bench/scale.sh [case...]   (cases: objects pages deflated; default all)
# Environment: RUNS (default 1) timed runs per case, the best one counts.
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=${RUNS:-1}
cases=("$@")
((${#cases[@]})) || cases=(objects pages deflated)

input_for() {  # case: prints the input's path, made once, and the options
  case $1 in
    objects)
      [[ -f $work/objects-1000.pdf ]] ||
        /usr/bin/python3 "$root/bench/make_input.py" 1000 objects "$work/objects-1000.pdf"
      echo "$work/objects-1000.pdf" ;;
    pages)
      [[ -f $work/pages-1000.pdf ]] ||
        /usr/bin/python3 "$root/bench/make_pages.py" 1000 185 "$work/pages-1000.pdf"
      echo "$work/pages-1000.pdf --pages=all" ;;
    deflated)
      [[ -f $work/deflated-1024.pdf ]] ||
        /usr/bin/python3 "$root/bench/make_deflated.py" 1024 "$work/deflated-1024.pdf"
      echo "$work/deflated-1024.pdf" ;;
    *) echo "scale.sh: no case $1" >&2; exit 2 ;;
  esac
}

cd "$work"
row='%-10s %10s %9s %9s %9s\n'
printf "$row" case "input MB" "wall s" "cpu s" "peak MB"
for name in "${cases[@]}"; do
  read -r input options < <(input_for "$name")
  best_wall="" best_cpu="" peak=0
  for ((r = 0; r < runs; r++)); do
    # shellcheck disable=SC2086
    read -r wall cpu kb < <(timed "$tool" $options "$input" "$config" "$name.out.pdf")
    best_wall=$([[ -z $best_wall ]] && echo "$wall" || least "$best_wall" "$wall")
    best_cpu=$([[ -z $best_cpu ]] && echo "$cpu" || least "$best_cpu" "$cpu")
    ((kb > peak)) && peak=$kb
  done
  printf "$row" "$name" "$(calc "$(stat -c %s "$input") / 1048576" 1)" "$best_wall" "$best_cpu" \
    "$(calc "$peak / 1024" 1)"
done
rm -f "$work"/tint-press-*.log
