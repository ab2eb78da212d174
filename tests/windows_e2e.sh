#!/usr/bin/env bash
# End-to-end runs of kalvetta.exe under wine, as Windows users run it: with
# wildcards that the program expands itself, non-ASCII file names, and the
# ratio from a pipe. Every output must be byte-identical to what the build
# for this system (REFERENCE) writes for the same files.
#
#   windows_e2e.sh REFERENCE KALVETTA_EXE
set -euo pipefail
reference=$(realpath "$1")
exe=$(realpath "$2")
wine_run=$(realpath "$(dirname "$0")/../cmake/wine-run.sh")
demo=$(realpath "$(dirname "$0")/../examples/demo.ust")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The same songs in two folders, one for each build.
make_songs() {
  mkdir -p "$1/songs"
  cp "$demo" "$1/a.ust"
  tr -d '\r' < "$demo" > "$1/b.ust"                  # LF line ends
  printf 'Length=480\nLyric=ni\nLength=480\nLyric=\x82\xa0\r\nLength=480\nLyric=R' \
    > "$1/$(printf '\xe5\xb0\x8f\xe6\x98\x9f\xe6\x98\x9f').ust"  # no final line end
  cp "$demo" "$1/songs/c.ust"
  printf 'not a song\n' > "$1/$(printf '\xe7\xac\x94\xe8\xae\xb0').txt"
}
make_songs "$work/win"
make_songs "$work/ref"
chinese=$(printf '\xe5\xb0\x8f\xe6\x98\x9f\xe6\x98\x9f')
notes=$(printf '\xe7\xac\x94\xe8\xae\xb0')

# Windows: the shell passes the patterns on untouched and the program expands
# them; the ratio comes from a pipe with a CR LF line end.
cd "$work/win"
status=0
printf '0.8\r\n' | "$wine_run" "$exe" '*.ust' 'songs\*.ust' '*.txt' 'nothing*.ust' \
  > stdout.txt 2> stderr.txt || status=$?
cd "$work/ref"
printf '0.8\n' | "$reference" a.ust b.ust "$chinese.ust" songs/c.ust > stdout.txt 2>&1

[ "$status" = 1 ] || fail "exit status $status, expected 1 for the pattern that matched nothing"
grep -q 'nothing\*\.ust' "$work/win/stderr.txt" || fail "no error for nothing*.ust: $(cat "$work/win/stderr.txt")"
grep -qF "$notes.txt is not a ust file." "$work/win/stdout.txt" \
  || fail "no readable notice for $notes.txt: $(cat "$work/win/stdout.txt")"
head -3 "$work/win/stdout.txt" | cmp -s - <(printf 'Kalvetta by Orsembe\r\nThank you for using.\r\nPlease enter the Volume Compared to the Previous Note.\r\n') \
  || fail "greeting differs"
for out in a_VCV.ust b_VCV.ust "${chinese}_VCV.ust" songs/c_VCV.ust; do
  if [ ! -f "$work/win/$out" ]; then
    fail "$out was not written"
  elif ! cmp -s "$work/win/$out" "$work/ref/$out"; then
    fail "$out differs from the reference build's"
  fi
done
if LC_ALL=C grep -q $'\r\r' "$work/win/a_VCV.ust"; then fail "CR CR LF in a_VCV.ust"; fi

# Writing over an earlier output, and an output name taken by a folder.
cd "$work/win"
mkdir "b_VCV.ust.dir" && rm -f b_VCV.ust && mv b_VCV.ust.dir b_VCV.ust
status=0
printf '0.8\n' | "$wine_run" "$exe" a.ust b.ust > /dev/null 2> stderr.txt || status=$?
[ "$status" = 1 ] || fail "exit status $status with b_VCV.ust a folder"
grep -q 'cannot write b_VCV.ust' stderr.txt || fail "no error for b_VCV.ust: $(cat stderr.txt)"
cmp -s a_VCV.ust "$work/ref/a_VCV.ust" || fail "a_VCV.ust differs after writing over it"
if ls -A | grep -q '\.tmp$'; then fail "temporary files left: $(ls -A)"; fi

# An output whose Windows path has 259 characters, one less than MAX_PATH:
# the temporary file beside it must fit as well.
long="$work/long"
while [ $((${#long} + 51)) -lt 247 ]; do long="$long/$(printf 'd%.0s' {1..50})"; done
long="$long/$(head -c $((247 - ${#long} - 1)) /dev/zero | tr '\0' e)"
mkdir -p "$long"
cp "$demo" "$long/a.ust"
windows_path="Z:${long//\//\\}\\a_VCV.ust"
[ ${#windows_path} = 259 ] || fail "the long output path has ${#windows_path} characters"
cd "$long"
status=0
printf '0.8\n' | "$wine_run" "$exe" a.ust > /dev/null 2> stderr.txt || status=$?
[ "$status" = 0 ] || fail "exit status $status for a 259-character output path: $(cat stderr.txt)"
cmp -s a_VCV.ust "$work/ref/a_VCV.ust" || fail "the 259-character output path differs"
if ls -A | grep -q '^\.k'; then fail "temporary files left: $(ls -A)"; fi

# Started from a pipe, a run never waits for Enter: not with --version, not
# without files.
cd "$work/win"
out=$("$wine_run" "$exe" --version < /dev/null) || fail "--version failed"
case "$out" in "kalvetta "[0-9]*) ;; *) fail "--version said: $out" ;; esac
out=$(printf '0.8\n' | "$wine_run" "$exe" 2>&1) || fail "a run without files failed"
case "$out" in *"Press Enter"*) fail "a run from a pipe waits for Enter" ;; esac
case "$out" in *"no files were given"*) ;; *) fail "no hint without files: $out" ;; esac

# The plugin, as an editor starts it: one temporary file, converted in place
# exactly as the build for this system converts it; then with the ratio
# from a settings file beside the exe.
plugin_exe="$(dirname "$exe")/kalvetta-plugin.exe"
plugin_reference="$(dirname "$reference")/kalvetta-plugin"
mkdir -p "$work/plugin/bin" "$work/plugin/ref"
cp "$plugin_exe" "$work/plugin/bin/"
selection=$(printf '[#SETTING]\r\nTempo=120.00\r\n[#PREV]\r\nLength=480\r\nLyric=a ni\r\nIntensity=90\r\n[#0012]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\n[#0013]\r\nLength=480\r\nLyric=R\r\n[#NEXT]\r\nLength=480\r\nLyric=\x82\xa0\r\n_')
printf '%s' "${selection%_}" > "$work/plugin/utau1.tmp"
cp "$work/plugin/utau1.tmp" "$work/plugin/ref/utau1.tmp"
cd "$work/plugin"
status=0
printf '0.8\r\n' | "$wine_run" bin/kalvetta-plugin.exe utau1.tmp > stdout.txt 2> stderr.txt || status=$?
printf '0.8\n' | "$plugin_reference" ref/utau1.tmp > /dev/null
[ "$status" = 0 ] || fail "plugin exit status $status: $(cat stderr.txt)"
cmp -s utau1.tmp ref/utau1.tmp || fail "the plugin's result differs from the reference build's"
grep -q '\[#INSERT\]' utau1.tmp || fail "the plugin split no rest"
printf 'ratio=0.5\r\n' > bin/kalvetta-plugin.ini
printf '%s' "${selection%_}" > utau2.tmp
status=0
"$wine_run" bin/kalvetta-plugin.exe utau2.tmp < /dev/null > stdout.txt 2> stderr.txt || status=$?
[ "$status" = 0 ] || fail "plugin with settings: exit status $status: $(cat stderr.txt)"
grep -q 'kalvetta-plugin.ini' stdout.txt || fail "plugin did not say where its ratio came from: $(cat stdout.txt)"
grep -q 'Intensity=45' utau2.tmp || fail "plugin did not use the ratio of its settings file"
out=$("$wine_run" bin/kalvetta-plugin.exe --version < /dev/null) || fail "plugin --version failed"
case "$out" in "kalvetta-plugin "[0-9]*) ;; *) fail "plugin --version said: $out" ;; esac
left=$(ls -A . bin | tr '\n' ' ')
[ "$left" = ".: bin ref stderr.txt stdout.txt utau1.tmp utau2.tmp  bin: kalvetta-plugin.exe kalvetta-plugin.ini " ] \
  || fail "the plugin left other files: $left"

# UTAU writes the plugin's file in Windows' ANSI code page: under a
# Simplified Chinese locale (code page 936), a one-note GBK selection 猫,
# whose bytes are also valid UTF-8, is read as GBK.
locales="$work/locales"
mkdir -p "$locales" "$work/plugin-cp/bin"
if localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" > /dev/null 2>&1; then
  cp "$plugin_exe" "$work/plugin-cp/bin/"
  cd "$work/plugin-cp"
  printf '[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n[#0003]\r\nLength=480\r\nLyric=\xc3\xa8\r\nNoteNum=60\r\n' > cat.tmp
  status=0
  printf '0.8\r\n' | LOCPATH="$locales" KALVETTA_WINE_LOCALE=zh_CN.UTF-8 "$wine_run" bin/kalvetta-plugin.exe cat.tmp > stdout.txt 2> stderr.txt || status=$?
  [ "$status" = 0 ] || fail "plugin in code page 936: exit status $status: $(cat stderr.txt)"
  grep -q 'Lyric=- mao' cat.tmp || fail "plugin in code page 936 did not read GBK 猫 as mao: $(cat cat.tmp) $(cat stdout.txt)"
  cd "$work/plugin"
else
  echo "windows_e2e: no zh_CN locale could be made here; the code page 936 run is left out"
fi

# A decimal comma is asked about again; a refusal that no console shows is
# also written, dated, to the log beside the exe, and the file stays as it was.
mkdir -p "$work/plugin-log/bin"
cp "$plugin_exe" "$work/plugin-log/bin/"
cd "$work/plugin-log"
printf '%s' "${selection%_}" > utau3.tmp
status=0
printf '0,8\r\n0.8\r\n' | "$wine_run" bin/kalvetta-plugin.exe utau3.tmp > stdout.txt 2> stderr.txt || status=$?
[ "$status" = 0 ] || fail "plugin after a decimal comma: exit status $status: $(cat stderr.txt)"
grep -q 'Please write the number with a point, such as 0.8.' stdout.txt \
  || fail "no hint after a decimal comma: $(cat stdout.txt)"
cmp -s utau3.tmp "$work/plugin/ref/utau1.tmp" || fail "the plugin's result after a decimal comma differs"
printf '%s' "${selection%_}" > utau4.tmp
status=0
"$wine_run" bin/kalvetta-plugin.exe utau4.tmp < /dev/null > stdout.txt 2> stderr.txt || status=$?
[ "$status" = 1 ] || fail "plugin without a ratio: exit status $status"
cmp -s utau4.tmp <(printf '%s' "${selection%_}") || fail "a refused plugin run changed its file"
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} kalvetta-plugin: no volume ratio was entered, so utau4.tmp was left as it was'$'\r''$' \
  bin/kalvetta-plugin.log || fail "the refusal is not in the log: $(cat bin/kalvetta-plugin.log 2>&1)"

# The voicebank that the file's VoiceDir names with a Windows path: its
# vowels decide the lyrics, and what it lacks is reported.
mkdir -p "$work/plugin-bank/bin" "$work/plugin-bank/bank/C4"
cp "$plugin_exe" "$work/plugin-bank/bin/"
cd "$work/plugin-bank"
printf '[VOWEL]\r\ni0=i0=zi=100\r\nou=ou=hao=100\r\n[ENDTYPE]\r\n%%v%%_R\r\n' > bank/presamp.ini
printf 'a.wav=i0 hao,0\r\nb.wav=ou_R,0\r\n' > bank/C4/oto.ini
windows_bank="Z:$(printf '%s' "$work/plugin-bank/bank" | tr '/' '\\')"
printf '[#SETTING]\r\nVoiceDir=%s\r\n[#PREV]\r\nLength=480\r\nLyric=zi\r\n[#0012]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\n[#0013]\r\nLength=480\r\nLyric=R\r\n[#0014]\r\nLength=480\r\nLyric=ni\r\n[#NEXT]\r\nLength=480\r\nLyric=a\r\n' \
  "$windows_bank" > utau5.tmp
status=0
printf '0.8\r\n' | "$wine_run" bin/kalvetta-plugin.exe utau5.tmp > stdout.txt 2> stderr.txt || status=$?
[ "$status" = 0 ] || fail "plugin with a voicebank: exit status $status: $(cat stderr.txt)"
grep -q $'Lyric=i0 hao\r' utau5.tmp || fail "the voicebank's vowel was not used: $(cat utau5.tmp)"
grep -q $'Lyric=ou_R\r' utau5.tmp || fail "the voicebank's release alias was not used"
grep -q 'utau5.tmp: 0 lyrics sung from another alias, 1 not in the voicebank' stdout.txt \
  || fail "no voicebank report: $(cat stdout.txt)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "windows end-to-end: all passed"
