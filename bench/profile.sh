#!/usr/bin/env bash
# Times the conversion to CMYK through a press profile (Little CMS) next to
# the formula: the dense benchmark page with every colour converted, and the
# image-heavy page; prints wall and CPU time, the profile's CPU ratio and
# peak memory. Needs Ghostscript's CMYK profile (Debian's libgs-common).
#
# usage: bench/profile.sh [dense size in MB, default 10] [image MB, default 25]
# Environment: RUNS (default 3) timed runs per command, the best one counts.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dense=${1:-10}
images=${2:-25}
runs=${RUNS:-3}
profile=/usr/share/color/icc/ghostscript/default_cmyk.icc
[[ -f $profile ]] || { echo "profile.sh: needs $profile (libgs-common)" >&2; exit 2; }
cd "$work"
echo '<PdfConfig><ColorMap defaultColorConversion="cmyk"/></PdfConfig>' >formula.xml
echo "<PdfConfig><ColorMap defaultColorConversion=\"cmyk\" outputProfile=\"$profile\"/></PdfConfig>" \
  >press.xml
[[ -f $work/images-$images.pdf ]] ||
  /usr/bin/python3 "$root/bench/make_images.py" images "$images" "$work/images-$images.pdf"

row='%-14s %9s %8s %8s %8s %8s %8s %8s\n'
printf "$row" input "input MB" "formula" "cpu s" "profile" "cpu s" "cpu x" "peak MB"
for input in "$(bench_input mixed "$dense")" "$work/images-$images.pdf"; do
  read -r fw fc fk < <(best "$tool" "$input" formula.xml "$work/formula.out.pdf")
  read -r pw pc pk < <(best "$tool" "$input" press.xml "$work/press.out.pdf")
  ((pk > fk)) && fk=$pk
  printf "$row" "$(basename "$input" .pdf)" "$(calc "$(stat -c %s "$input") / 1048576" 1)" \
    "$fw" "$fc" "$pw" "$pc" "$(calc "$pc / $fc" 2)" "$(calc "$fk / 1024" 0)"
done
