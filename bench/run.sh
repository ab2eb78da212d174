#!/usr/bin/env bash
# Measures kalvetta against plain copies of the same bytes and prints a
# table. Usage: bench/run.sh BIN_DIR (the folder holding kalvetta,
# generate_ust and measure); the CMake target "bench" passes it.
set -euo pipefail
bin=$(cd "${1:?usage: run.sh BIN_DIR}" && pwd)
runs=${RUNS:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvetta-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '0.8\n' > ratio

# Appends one timed run ("seconds KiB") of a command to NAME.times.
run_once() {
  local name=$1
  shift
  "$bin/measure" 1 "$@" >> "$name.times"
}
# The median seconds and the largest peak memory of NAME's runs.
result() { sort -n "$1.times" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { print t[int((NR + 1) / 2)], m }'; }
seconds() { cut -d' ' -f1 <<<"$(result "$1")"; }
kib() { cut -d' ' -f2 <<<"$(result "$1")"; }
ratio() { awk -v a="$(seconds "$1")" -v b="$(seconds "$2")" 'BEGIN { printf "%.2f", a / b }'; }
# One row of the table: what, kalvetta's runs, the reference's runs, target.
row() { echo "| $1 | $(seconds "$2") s | $(seconds "$3") s | $(ratio "$2" "$3") | $4 |"; }

echo "Generating files..." >&2
"$bin/generate_ust" 200000000 1 realistic.ust realistic
"$bin/generate_ust" 200000000 1 dense.ust dense
"$bin/generate_ust" 2000000 2 small.ust
mkdir many copies
for i in $(seq -w 1 10000); do echo "many/song$i.ust"; done > many.list
"$bin/generate_ust" 20000 3 many/song00001.ust
while read -r f; do [ -e "$f" ] || cp many/song00001.ust "$f"; done < many.list
mapfile -t many < many.list
# Written back now, the new files do not slow down the runs that follow.
sync

# Each comparison is timed two ways: "new", every tool writing into a folder
# without its earlier output, and "over", every tool writing over its output
# of the run before, as it does when run again on the same files. The tools
# of a comparison take turns, round after round, so that a drift in the
# machine's state touches them alike, and which of them goes first changes
# from round to round, as the first run after another kind of work may pay
# for it.
kalvetta_big() {
  [ "$2" = new ] && rm -f "$1_VCV.ust"
  run_once "kalvetta_$1_$2" ratio /dev/null "$bin/kalvetta" "$1.ust"
}
dd_big() {
  [ "$2" = new ] && rm -f dd.out
  run_once "dd_$1_$2" /dev/null /dev/null dd if="$1.ust" of=dd.out bs=1M status=none
}
kalvetta_many() {
  [ "$1" = new ] && find many -name '*_VCV.ust' -delete
  run_once "kalvetta_many_$1" ratio /dev/null "$bin/kalvetta" "${many[@]}"
}
cp_many() {
  [ "$1" = new ] && find copies -type f -delete
  run_once "cp_many_$1" /dev/null /dev/null cp "${many[@]}" copies/
}
# Runs both tools of a comparison with ARGS, FIRST first in odd rounds and
# SECOND first in even ones: ROUND FIRST SECOND ARGS...
in_turn() {
  local round=$1 first=$2 second=$3
  shift 3
  if [ $((round % 2)) -eq 1 ]; then
    "$first" "$@"
    "$second" "$@"
  else
    "$second" "$@"
    "$first" "$@"
  fi
}
echo "Timing ($runs rounds)..." >&2
for round in $(seq "$runs"); do
  for shape in realistic dense; do
    for way in new over; do
      in_turn "$round" kalvetta_big dd_big "$shape" "$way"
    done
  done
  run_once awk_realistic /dev/null awk.out awk 1 realistic.ust
done
for round in $(seq "$runs"); do
  for way in new over; do
    in_turn "$round" kalvetta_many cp_many "$way"
  done
  run_once kalvetta_small ratio /dev/null "$bin/kalvetta" small.ust
done

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2 | sed 's/^ //' || true)
echo
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr)"
echo
echo "| measurement | kalvetta | reference | ratio | target |"
echo "| --- | --- | --- | --- | --- |"
row "200 MB realistic song, new output, vs dd bs=1M" kalvetta_realistic_new dd_realistic_new "at most 1.5"
row "200 MB realistic song, over the earlier output, vs dd bs=1M" kalvetta_realistic_over dd_realistic_over "at most 1.5"
row "200 MB key-dense song, new output, vs dd bs=1M" kalvetta_dense_new dd_dense_new "at most 2"
row "200 MB key-dense song, over the earlier output, vs dd bs=1M" kalvetta_dense_over dd_dense_over "at most 2"
row "10,000 songs of 20 KB, into an empty folder, vs cp" kalvetta_many_new cp_many_new "at most 1.3"
row "10,000 songs of 20 KB, over the earlier outputs, vs cp" kalvetta_many_over cp_many_over "at most 1.3"
row "200 MB realistic song, over the earlier output, vs awk 1" kalvetta_realistic_over awk_realistic "below 1"
echo "| peak memory, 2 MB song | $(kib kalvetta_small) KiB | | | at most 6 MB |"
echo "| peak memory, 200 MB song | $(kib kalvetta_realistic_over) KiB | | | at most 6 MB, as for 2 MB |"
