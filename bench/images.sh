#!/usr/bin/env bash
# Times the CMYK conversion of an image-heavy page (RGB images, Flate and
# JPEG) at two sizes, so the time can be seen to grow with the image data,
# and of a shading-heavy page, next to Ghostscript's pdfwrite conversion
# to CMYK of the same files; prints wall and CPU time and peak memory.
#
# usage: bench/images.sh [image sizes in MB, default "25 50"] [shadings, default 2000]
# Environment: RUNS (default 1) timed runs per command, the best one counts.
set -euo pipefail
source "$(dirname "$0")/common.sh"
sizes=${1:-"25 50"}
count=${2:-2000}
runs=${RUNS:-1}
cd "$work"
convert="$work/convert.xml"
echo '<PdfConfig><ColorMap defaultColorConversion="cmyk"/></PdfConfig>' >"$convert"
gs_command=(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sColorConversionStrategy=CMYK
  -sProcessColorModel=DeviceCMYK -sOutputFile="$work/gs.out.pdf")

row='%-14s %9s %8s %8s %8s %8s %8s %8s\n'
printf "$row" input "input MB" "tool s" "cpu s" "peak MB" "gs s" "gs/tool" "gs MB"
inputs=()
for size in $sizes; do
  [[ -f $work/images-$size.pdf ]] ||
    /usr/bin/python3 "$root/bench/make_images.py" images "$size" "$work/images-$size.pdf"
  inputs+=("images-$size")
done
[[ -f $work/shadings-$count.pdf ]] ||
  /usr/bin/python3 "$root/bench/make_images.py" shadings "$count" "$work/shadings-$count.pdf"
inputs+=("shadings-$count")
for name in "${inputs[@]}"; do
  input="$work/$name.pdf"
  read -r wall cpu kb < <(best "$tool" "$input" "$convert" "$work/$name.out.pdf")
  read -r gs_wall _ gs_kb < <(best "${gs_command[@]}" "$input")
  printf "$row" "$name" "$(calc "$(stat -c %s "$input") / 1048576" 1)" "$wall" "$cpu" \
    "$(calc "$kb / 1024" 1)" "$gs_wall" "$(calc "$gs_wall / $wall" 1)" "$(calc "$gs_kb / 1024" 1)"
done
rm -f "$work"/tint-press-*.log
