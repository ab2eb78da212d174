#!/usr/bin/env bash
# Checks that every include of the project's own headers runs down the
# layering of the folders, and that lyric/ and app/ keep their sources in
# the folders of their parts.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include, besides the standard library.
declare -A allowed=(
  [lyric/text]="lyric/text"
  [lyric/syllables]="lyric/text lyric/syllables"
  [lyric/voicebank]="lyric/text lyric/syllables lyric/voicebank"
  [lyric/reading]="lyric/text lyric/syllables lyric/reading"
  [lyric/convert]="lyric/text lyric/syllables lyric/voicebank lyric/reading lyric/convert"
  [app/common]="lyric/text lyric/syllables lyric/voicebank lyric/reading lyric/convert app/common"
  [app/kalvetta]="lyric/text lyric/syllables lyric/voicebank lyric/reading lyric/convert app/common app/kalvetta"
  [app/plugin]="lyric/text lyric/syllables lyric/voicebank lyric/reading lyric/convert app/common app/plugin"
)

status=0
while IFS= read -r file; do
  folder=$(dirname "$file")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "layout: $file is in no part's folder"
    status=1
    continue
  fi
  while IFS= read -r included; do
    ok=0
    for part in ${allowed[$folder]}; do
      [ "$(dirname "$included")" = "$part" ] && ok=1
    done
    if [ "$ok" = 0 ]; then
      echo "layout: $file includes $included, against the layering"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files 'lyric/*.h' 'lyric/*.cpp' 'app/*.h' 'app/*.cpp')

[ "$status" = 0 ] && echo "layout: every include runs down the layering"
exit "$status"
