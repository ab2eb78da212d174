#!/usr/bin/env bash
# Checks that lyric/reading/pinyin_dictionary_data.cpp is what tools/make_pinyin_table.py
# makes from the dictionary (Debian package rime-data-pinyin-simp) and
# OpenCC's (packages opencc and libopencc-data), when those are installed.
#
#   check_pinyin_table.sh [DICT]
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
dict=${1:-/usr/share/rime-data/pinyin_simp.dict.yaml}
if [ ! -f "$dict" ]; then
  echo "pinyin table: $dict not found (package rime-data-pinyin-simp), not checked"
  exit 0
fi
if ! command -v opencc_dict > /dev/null || [ ! -f /usr/share/opencc/tw2s.json ]; then
  echo "pinyin table: OpenCC not found (packages opencc, libopencc-data), not checked"
  exit 0
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 -B "$source_dir/tools/make_pinyin_table.py" "$dict" --output "$made"
if ! cmp -s "$made" "$source_dir/lyric/reading/pinyin_dictionary_data.cpp"; then
  echo "FAILED: lyric/reading/pinyin_dictionary_data.cpp differs from what tools/make_pinyin_table.py makes"
  diff "$source_dir/lyric/reading/pinyin_dictionary_data.cpp" "$made" | head -20 || true
  exit 1
fi
echo "pinyin table: the same as tools/make_pinyin_table.py makes from $dict"
