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
seconds() { cut -d' ' -f1 <<<"$1"; }
kib() { cut -d' ' -f2 <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Generating files..." >&2
"$bin/generate_ust" 200000000 1 big.ust
"$bin/generate_ust" 2000000 2 small.ust
mkdir many copies
for i in $(seq -w 1 10000); do echo "many/song$i.ust"; done > many.list
"$bin/generate_ust" 20000 3 many/song00001.ust
while read -r f; do [ -e "$f" ] || cp many/song00001.ust "$f"; done < many.list
mapfile -t many < many.list
# Written back now, the new files do not slow down the runs that follow.
sync

# Every tool writes over its output of the run before, as it does when run
# again on the same files. The tools of a comparison take turns, round after
# round, so that a drift in the machine's state touches them alike.
echo "Timing ($runs rounds)..." >&2
for _ in $(seq "$runs"); do
  run_once kalvetta_big ratio /dev/null "$bin/kalvetta" big.ust
  run_once dd_big /dev/null /dev/null dd if=big.ust of=dd.out bs=1M status=none
  run_once awk_big /dev/null awk.out awk 1 big.ust
done
# The same two again, each into a folder without its earlier output.
for _ in $(seq "$runs"); do
  rm -f big_VCV.ust
  run_once kalvetta_fresh ratio /dev/null "$bin/kalvetta" big.ust
  rm -f dd.out
  run_once dd_fresh /dev/null /dev/null dd if=big.ust of=dd.out bs=1M status=none
done
for _ in $(seq "$runs"); do
  run_once kalvetta_small ratio /dev/null "$bin/kalvetta" small.ust
  run_once kalvetta_many ratio /dev/null "$bin/kalvetta" "${many[@]}"
  run_once cp_many /dev/null /dev/null cp "${many[@]}" copies/
done
kalvetta_big=$(result kalvetta_big)
dd_big=$(result dd_big)
awk_big=$(result awk_big)
kalvetta_fresh=$(result kalvetta_fresh)
dd_fresh=$(result dd_fresh)
kalvetta_small=$(result kalvetta_small)
kalvetta_many=$(result kalvetta_many)
cp_many=$(result cp_many)

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2 | sed 's/^ //' || true)
echo
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr)"
echo
echo "| measurement | kalvetta | reference | ratio | target |"
echo "| --- | --- | --- | --- | --- |"
echo "| 200 MB file, vs dd bs=1M | $(seconds "$kalvetta_big") s | $(seconds "$dd_big") s | $(ratio "$(seconds "$kalvetta_big")" "$(seconds "$dd_big")") | at most 2 |"
echo "| 200 MB file, vs awk 1 | $(seconds "$kalvetta_big") s | $(seconds "$awk_big") s | $(ratio "$(seconds "$kalvetta_big")" "$(seconds "$awk_big")") | below 1 |"
echo "| 10,000 files of 20 KB, vs cp | $(seconds "$kalvetta_many") s | $(seconds "$cp_many") s | $(ratio "$(seconds "$kalvetta_many")" "$(seconds "$cp_many")") | at most 3 |"
echo "| peak memory, 2 MB file | $(kib "$kalvetta_small") KiB | | | at most 6 MB |"
echo "| peak memory, 200 MB file | $(kib "$kalvetta_big") KiB | | | at most 6 MB, as for 2 MB |"
echo
echo "200 MB file with no earlier output to replace: kalvetta $(seconds "$kalvetta_fresh") s," \
  "dd bs=1M $(seconds "$dd_fresh") s, ratio $(ratio "$(seconds "$kalvetta_fresh")" "$(seconds "$dd_fresh")")"
