#!/usr/bin/env bash
# Proves that speed work changes no output byte: runs the tool, in the default
# mode and the line engine's reference mode, on the benchmark inputs (dense
# pages of 1 to 100 MB, and small pages among 100,000 and 1,000,000 objects)
# and compares the SHA-256 of each output with the list in bench/checksums.txt.
#
# usage: bench/checksums.sh [--update] [build folder with tint_press, default build-release]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
update=0
[[ ${1:-} == --update ]] && { update=1; shift; }
build=${1:-$root/build-release}
work="$root/out/bench"
mkdir -p "$work"
list="$root/bench/checksums.txt"
current=$(mktemp)
trap 'rm -f "$current"' EXIT
inputs="mixed-1 mixed-10 mixed-100 paths-1 paths-10 paths-100 heavy-1 heavy-10 heavy-100
  objects-100 objects-1000"
for name in $inputs; do
  mix=${name%-*} size=${name##*-}
  input="$work/$mix-$size.pdf"
  [[ -f $input ]] || /usr/bin/python3 "$root/bench/make_input.py" "$size" "$mix" "$input"
  for engine in auto line; do
    (cd "$work" && "$build/tint_press" --engine=$engine "$input" "$root/bench/bench-config.xml" \
      "$mix-$size.out.pdf" >/dev/null)
    echo "$(sha256sum <"$work/$mix-$size.out.pdf" | cut -d' ' -f1)  $engine $mix-$size" >>"$current"
  done
done
rm -f "$work"/tint-press-*.log
if ((update)); then
  cp "$current" "$list"
  echo "updated $list"
elif diff -u "$list" "$current"; then
  echo "all outputs unchanged"
else
  echo "outputs differ from $list" >&2
  exit 1
fi
