#!/usr/bin/env bash
# Measures kalvetta against plain copies of the same bytes on one core and
# prints a table. Usage: bench/run.sh BIN_DIR [BASELINE_DIR] (each a folder
# holding kalvetta; BIN_DIR also generate_ust and measure); the CMake target
# "bench" passes BIN_DIR, and BASELINE=DIR in the environment adds a second
# build of kalvetta, timed in the same rounds. BENCH_CORE picks the core
# (default: the last one this shell may use).
set -euo pipefail
bin=$(cd "${1:?usage: run.sh BIN_DIR [BASELINE_DIR]}" && pwd)
baseline=${2:-${BASELINE:-}}
[ -z "$baseline" ] || baseline=$(cd "$baseline" && pwd)
runs=${RUNS:-7}
core=${BENCH_CORE:-$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')}
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvetta-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '0.8\n' > ratio

# Appends one timed run ("seconds KiB") of a command, on the chosen core,
# to NAME.times.
run_once() {
  local name=$1
  shift
  taskset -c "$core" "$bin/measure" 1 "$@" >> "$name.times"
}
# The median seconds and the largest peak memory of NAME's runs.
result() { sort -n "$1.times" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { print t[int((NR + 1) / 2)], m }'; }
seconds() { cut -d' ' -f1 <<<"$(result "$1")"; }
kib() { cut -d' ' -f2 <<<"$(result "$1")"; }
ratio() { awk -v a="$(seconds "$1")" -v b="$(seconds "$2")" 'BEGIN { printf "%.2f", a / b }'; }
# One row of the table: what, the runs of kalvetta and the reference
# (kalvetta's NAME_TOOL is NAME_kalvetta), target.
row() {
  local what=$1 runs=$2 reference=$3 target=$4
  local line="| $what | $(seconds "${runs}_kalvetta") s"
  [ -z "$baseline" ] || line+=" | $(seconds "${runs}_baseline") s"
  line+=" | $(seconds "$reference") s | $(ratio "${runs}_kalvetta" "$reference")"
  [ -z "$baseline" ] || line+=" | $(ratio "${runs}_baseline" "$reference")"
  echo "$line | $target |"
}
# A row of this build's runs alone, with no baseline: what, kalvetta's
# figure, the reference's figure and their ratio (either may be empty),
# target.
own_row() {
  local line="| $1 | $2"
  [ -z "$baseline" ] || line+=" |"
  line+=" | $3 | $4"
  [ -z "$baseline" ] || line+=" |"
  echo "$line | $5 |"
}
memory_row() {
  local line="| peak memory, $1 | $(kib "${2}_kalvetta") KiB"
  [ -z "$baseline" ] || line+=" | $(kib "${2}_baseline") KiB"
  line+=" | | "
  [ -z "$baseline" ] || line+=" | "
  echo "$line| $3 |"
}

echo "Generating files..." >&2
"$bin/generate_ust" 200000000 1 realistic.ust realistic
"$bin/generate_ust" 200000000 1 dense.ust dense
"$bin/generate_ust" 2000000 2 small.ust
"$bin/generate_ust" 100000 4 song.ust
"$bin/generate_ust" 100000 5 hanzi.ust hanzi
# A voicebank of 30,000 aliases in five folders, each with its pitch's
# suffix, and a prefix.map of 84 pitches.
mkdir -p bank
for folder in 1 2 3 4 5; do
  mkdir -p "bank/pitch$folder"
  awk -v f="$folder" 'BEGIN { for (i = 0; i < 6000; i++) printf "s%d_%d.wav=alias%d x_%d,0,100,0,0,0\r\n", f, i, i, f }' \
    > "bank/pitch$folder/oto.ini"
done
# The pitches C1 to B7, as UTAU names them.
awk 'BEGIN { split("C C# D D# E F F# G G# A A# B", n, " ");
  for (i = 0; i < 84; i++) printf "%s%d\t\t_%d\n", n[i % 12 + 1], int(i / 12) + 1, i % 5 + 1 }' > bank/prefix.map
# The same bank with a prefix.map of 100,000 lines, each with a suffix of
# its own, and a song of one rest, so that the run is mostly the loading.
mkdir -p bigmap
cp -r bank/pitch* bigmap/
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "C4\t\t_%d\r\n", i }' > bigmap/prefix.map
printf '[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120.00\r\n[#0000]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n' > rest.ust
# The same aliases as a CVVC bank's, with a [CONSONANT] section for every
# initial, converted in CVVC form.
mkdir -p cvvcbank
cp -r bank/pitch* bank/prefix.map cvvcbank/
{
  printf '[CONSONANT]\r\n'
  for c in b p m f d t n l g k h j q x zh ch sh r z c s y w; do printf '%s=%s=0\r\n' "$c" "$c"a; done
} > cvvcbank/presamp.ini
# A voicebank with a chain of 10,000 folders below it, of which kalvetta
# reads 16; each step names one folder, as the whole path is too long to name.
mkdir deep
cp bank/pitch1/oto.ini deep/oto.ini
(cd deep && perl -e 'for (1 .. 10000) { mkdir "d" or die "mkdir: $!"; chdir "d" or die "chdir: $!" }')
mkdir many copies
for i in $(seq -w 1 10000); do echo "many/song$i.ust"; done > many.list
"$bin/generate_ust" 20000 3 many/song00001.ust
while read -r f; do [ -e "$f" ] || cp many/song00001.ust "$f"; done < many.list
mapfile -t many < many.list
# Written back now, the new files do not slow down the runs that follow.
sync

# The builds of kalvetta to time: this one, and the baseline if given.
builds=(kalvetta)
[ -z "$baseline" ] || builds+=(baseline)
exe_of() { if [ "$1" = kalvetta ]; then echo "$bin/kalvetta"; else echo "$baseline/kalvetta"; fi; }

# Each comparison is timed two ways: "new", every tool writing into a folder
# without its earlier output, and "over", every tool writing over its output
# of the run before, as it does when run again on the same files. The tools
# of a comparison take turns, round after round, so that a drift in the
# machine's state touches them alike, and which of them goes first changes
# from round to round, as the first run after another kind of work may pay
# for it.
big() { # TOOL SHAPE WAY
  if [ "$1" = dd ]; then
    [ "$3" = new ] && rm -f dd.out
    run_once "$2_$3_dd" /dev/null /dev/null dd if="$2.ust" of=dd.out bs=1M status=none
  else
    [ "$3" = new ] && rm -f "$2_VCV.ust"
    run_once "$2_$3_$1" ratio /dev/null "$(exe_of "$1")" "$2.ust"
  fi
}
many_files() { # TOOL WAY
  if [ "$1" = cp ]; then
    [ "$2" = new ] && find copies -type f -delete
    run_once "many_$2_cp" /dev/null /dev/null cp "${many[@]}" copies/
  else
    [ "$2" = new ] && find many -name '*_VCV.ust' -delete
    run_once "many_$2_$1" ratio /dev/null "$(exe_of "$1")" "${many[@]}"
  fi
}
one_song() { # TOOL
  if [ "$1" = cp ]; then
    run_once song_cp /dev/null /dev/null cp song.ust song.copy
  else
    run_once "song_$1" ratio /dev/null "$(exe_of "$1")" song.ust
  fi
}
# Runs TASK with each TOOL and ARGS, starting with a different tool in
# each round: ROUND TASK "TOOLS..." ARGS...
in_turn() {
  local round=$1 task=$2
  local -a tools
  read -r -a tools <<<"$3"
  shift 3
  local n=${#tools[@]} i
  for ((i = 0; i < n; i++)); do "$task" "${tools[(round + i) % n]}" "$@"; done
}
echo "Timing ($runs rounds on core $core)..." >&2
for round in $(seq "$runs"); do
  for shape in realistic dense; do
    for way in new over; do
      in_turn "$round" big "${builds[*]} dd" "$shape" "$way"
    done
  done
  run_once awk_realistic /dev/null awk.out awk 1 realistic.ust
  for build in "${builds[@]}"; do run_once "small_$build" ratio /dev/null "$(exe_of "$build")" small.ust; done
  in_turn "$round" one_song "${builds[*]} cp"
  run_once song_bank ratio /dev/null "$bin/kalvetta" --voicebank bank song.ust
  run_once bigmap_load ratio /dev/null "$bin/kalvetta" --voicebank bigmap rest.ust
  run_once hanzi_plain ratio /dev/null "$bin/kalvetta" hanzi.ust
  run_once hanzi_loose ratio /dev/null "$bin/kalvetta" --loose-lyrics hanzi.ust
  run_once song_deep ratio /dev/null "$bin/kalvetta" --voicebank deep song.ust
  run_once song_cvvc ratio /dev/null "$bin/kalvetta" --voicebank cvvcbank --cvvc song.ust
done
for round in $(seq "$runs"); do
  for way in new over; do
    in_turn "$round" many_files "${builds[*]} cp" "$way"
  done
done

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2 | sed 's/^ //' || true)
echo
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr); all runs on core $core"
echo
if [ -z "$baseline" ]; then
  echo "| measurement | kalvetta | reference | ratio | target |"
  echo "| --- | --- | --- | --- | --- |"
else
  echo "| measurement | kalvetta | baseline | reference | ratio | baseline ratio | target |"
  echo "| --- | --- | --- | --- | --- | --- | --- |"
fi
row "200 MB realistic song, new output, vs dd bs=1M" realistic_new realistic_new_dd "at most 3"
row "200 MB realistic song, over the earlier output, vs dd bs=1M" realistic_over realistic_over_dd "at most 1.8"
row "200 MB key-dense song, new output, vs dd bs=1M" dense_new dense_new_dd "at most 4.2"
row "200 MB key-dense song, over the earlier output, vs dd bs=1M" dense_over dense_over_dd "at most 2.5"
row "10,000 songs of 20 KB, into an empty folder, vs cp" many_new many_new_cp "at most 2"
row "10,000 songs of 20 KB, over the earlier outputs, vs cp" many_over many_over_cp "at most 1.3"
row "100 KB song, whole process, vs cp" song song_cp "at most 1.5"
own_row "100 KB song with a voicebank of 30,000 aliases in five folders, whole process" \
  "$(seconds song_bank) s" "" "" "at most 0.060 s"
own_row "loading that voicebank with a prefix.map of 100,000 lines, whole process on a song of one rest" \
  "$(seconds bigmap_load) s" "" "" "below 0.5 s"
own_row "100 KB song with that voicebank as a CVVC bank, --cvvc, whole process" \
  "$(seconds song_cvvc) s" "" "" "at most 0.060 s"
own_row "100 KB Hanzi song, whole process, --loose-lyrics vs without" "$(seconds hanzi_loose) s" \
  "$(seconds hanzi_plain) s" "$(ratio hanzi_loose hanzi_plain)" "at most 2"
own_row "100 KB song with a voicebank 10,000 folders deep, whole process" \
  "$(seconds song_deep) s, $(kib song_deep) KiB" "" "" "under 1 s and 50 MB"
row "200 MB realistic song, over the earlier output, vs awk 1" realistic_over awk_realistic "below 1"
memory_row "2 MB song" small "at most 6 MB"
memory_row "200 MB song" realistic_over "at most 6 MB, as for 2 MB"
own_row "peak memory, 100 KB Hanzi song, --loose-lyrics" "$(kib hanzi_loose) KiB" \
  "$(kib hanzi_plain) KiB" "" "without it, plus the song held whole and the table"
