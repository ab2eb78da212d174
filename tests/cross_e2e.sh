#!/usr/bin/env bash
# Converts the bench's generated songs and the example song with a
# cross-built kalvetta under its emulator, and with several volume ratios;
# every output must be byte-identical to what the build for this system
# (REFERENCE) writes for the same files in the same run.
#
#   cross_e2e.sh REFERENCE GENERATE_UST EXE [EMULATOR...]
#
# BIG_BYTES sets the size of the largest song (the bench's 200 MB file by
# default).
set -euo pipefail
reference=$(realpath "$1")
generate=$(realpath "$2")
exe=$(realpath "$3")
shift 3
emulator=("$@")
demo=$(realpath "$(dirname "$0")/../examples/demo.ust")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The bench's songs, seeds and sizes; the ratios test the intensity
# arithmetic on the small songs, the big one is converted once.
"$generate" "${BIG_BYTES:-200000000}" 1 big.ust
"$generate" 2000000 2 small.ust
"$generate" 20000 3 song.ust
cp "$demo" demo.ust
small=(small.ust song.ust demo.ust)

# Runs both builds on the songs with one ratio and compares every output.
compare() {
  local ratio=$1
  shift
  local status=0 reference_status=0
  printf '%s\n' "$ratio" | "$reference" "$@" > reference.out 2>&1 || reference_status=$?
  for song in "$@"; do
    mv "${song%.ust}_VCV.ust" "${song%.ust}.reference" 2> /dev/null \
      || fail "ratio $ratio: the reference build wrote no ${song%.ust}_VCV.ust"
  done
  printf '%s\n' "$ratio" | "${emulator[@]}" "$exe" "$@" > cross.out 2>&1 || status=$?
  [ "$status" = "$reference_status" ] || fail "ratio $ratio: exit status $status, expected $reference_status"
  cmp -s cross.out reference.out || fail "ratio $ratio: console output differs: $(cat cross.out)"
  for song in "$@"; do
    local out=${song%.ust}_VCV.ust
    if [ ! -f "$out" ]; then
      fail "ratio $ratio: $out was not written"
    elif ! cmp -s "$out" "${song%.ust}.reference"; then
      fail "ratio $ratio: $out differs from the reference build's"
    fi
    rm -f "$out" "${song%.ust}.reference"
  done
}

compare 0.8 big.ust "${small[@]}"
for ratio in 1 1.5 0.3 0.7071067811865476 1e-7 2.5e-308 4.9e-324 21474836.47 -0.8 1e300; do
  compare "$ratio" "${small[@]}"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "cross end-to-end on $(basename "${emulator[0]:-native}"): all outputs identical"
