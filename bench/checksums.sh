#!/usr/bin/env bash
# Proves that speed work changes no output byte: runs the tool on the
# benchmark inputs and compares the SHA-256 of each output with the list in
# bench/checksums.txt.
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
for mix in mixed paths heavy; do
  for size in 1 10 100; do
    input="$work/$mix-$size.pdf"
    [[ -f $input ]] || /usr/bin/python3 "$root/bench/make_input.py" "$size" "$mix" "$input"
    (cd "$work" && "$build/tint_press" "$input" "$root/bench/bench-config.xml" "$mix-$size.out.pdf" >/dev/null)
    echo "$(sha256sum <"$work/$mix-$size.out.pdf" | cut -d' ' -f1)  $mix-$size" >>"$current"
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
