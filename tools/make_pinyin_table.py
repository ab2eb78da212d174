#!/usr/bin/env python3
"""Writes lyric/reading/pinyin_dictionary_data.cpp from rime-pinyin-simp's dictionary.

    make_pinyin_table.py [DICT] [--opencc DIR] [--output FILE]

DICT is pinyin_simp.dict.yaml (Debian package rime-data-pinyin-simp,
Apache-2.0; see THIRD_PARTY.md), by default where Debian installs it; DIR
holds OpenCC's compiled dictionaries (Debian packages opencc and
libopencc-data). The output is the same, byte for byte, for the same
dictionaries.

What is kept:

- Every single character with its most probable reading: the one of highest
  weight; on a tie a syllable of the table before one that is not, then the
  reading more of the dictionary's words give the character, then the first
  listed. Readings are written as the syllable table writes them (nv, lv,
  nue, lue; ju, not jv) and kept also when they are no syllable (m, ng, yo):
  the caller decides. Each character has the cost of being a word alone.
- Every word of 2 to 4 characters, with its cost and, where that is not its
  characters' own readings, its reading. A run of Hanzi is read by the split
  into words whose costs add up least; a cost is minus the log of the
  word's probability, its weight (the sum over its readings, a weight of 0
  counting as 1) over the total weight of all entries, in eighths of a bit.
  A few words the dictionary weighs wrongly are corrected (CORRECTIONS), and
  a few words stand for context the split cannot see (context_words).
- Every Hanzi of GBK and of Big5 (code page 950), as their codecs in Python
  give them, also those the dictionary cannot read, so a report can show
  them; and what OpenCC's tw2s makes of traditional characters and phrases
  (tools/traditional_chars.py).

Layout: characters sorted by their UTF-8 bytes, which number them; a cell
for every GBK and every Big5 double-byte code holds its character's number;
words and phrases are keys of up to four character numbers, so one table
serves every encoding. Readings are numbers into one pool of the distinct
readings.
"""

import argparse
import math
import os
import re
import sys

from traditional_chars import OPENCC_DIR, Traditional

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DICT = "/usr/share/rime-data/pinyin_simp.dict.yaml"
DEFAULT_OUTPUT = os.path.join(HERE, "..", "lyric", "reading", "pinyin_dictionary_data.cpp")
SYLLABLE_TABLE = os.path.join(HERE, "..", "lyric", "syllables", "syllable_table.cpp")
LONGEST_WORD = 4
NO_READING = 0xFFFF
COST_STEPS_PER_BIT = 8
GBK_LEADS = range(0x81, 0xFF)
GBK_TRAILS = list(range(0x40, 0xFF))  # 0x7F is no trail, but keeps a cell
BIG5_LEADS = range(0x81, 0xFF)
BIG5_TRAILS = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))

# Words whose reading the dictionary weighs wrongly for everyday text, or
# lacks. Each weighs at least ADDED_WEIGHT, about what the listed ones do,
# and twice what its characters apart do, so that a split keeps it whole.
ADDED_WEIGHT = 400
CORRECTIONS = {
    "还乡": "huan xiang",  # going home: hai xiang is listed heavier
    "防弹": "fang dan",  # a bullet, not a spring
    "不得了": "bu de liao",  # listed only as bu de le
    "多重": "duo chong",  # manifold; duo zhong is how heavy, rarer in lyrics
    "着陆": "zhuo lu",  # landing: listed as zhe lu
    "暖和": "nuan huo",  # a tie in the dictionary, which lists nuan he first
    "还给": "huan gei",  # giving back; hai gei is no word
    "还给我": "huan gei wo",  # else 给我 takes 给, and 还 reads hai
    "还给你": "huan gei ni",
    "还给他": "huan gei ta",
    "我得": "wo dei",  # "I must"; "I got" is 我 得到 or 我 得了
    "你得": "ni dei",
    "他得": "ta dei",
    "她得": "ta dei",
    "卡住": "qia zhu",  # stuck, as in lyrics; ka zhu is listed heavier
    "一行人": "yi xing ren",  # a party of people, not a line of them
    "还你": "huan ni",  # giving back, as in 还你一片蓝天
    "还我": "huan wo",
    "还书": "huan shu",
    "还钱": "huan qian",
}

# Adverb-like words after which 地 is the adverbial de; a doubled word
# (轻轻地) takes it too, see context_words.
ADVERBS_BEFORE_DE = (
    "不停 不断 勇敢 努力 用力 拼命 认真 大声 小声 轻声 默默 悄悄 静静 "
    "慢慢 紧紧 深深 渐渐 偷偷 温柔 疯狂 安静 小心 一步步 一点点 一天天 "
    "狠狠 傻傻 痴痴 远远 高高 好好 快乐 幸福 孤独 无声 自由 好奇"
).split()


def table_spelling(syllable):
    """The dictionary writes u-umlaut as v everywhere; the table as u after
    j, q, x, y and in nue, lue, and as v only in nv and lv."""
    out = []
    for i, c in enumerate(syllable):
        before = syllable[i - 1] if i > 0 else ""
        after = syllable[i + 1] if i + 1 < len(syllable) else ""
        if c == "v" and (before in "jqxy" or (before in "nl" and after == "e")):
            c = "u"
        out.append(c)
    return "".join(out)


def read_entries(path):
    """(text, readings, weight) of every entry, in the file's order."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        body = lines[lines.index("...") + 1 :]
    except ValueError:
        sys.exit(f"{path}: no '...' ends the header")
    entries = []
    for number, line in enumerate(body, start=len(lines) - len(body) + 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) not in (2, 3):
            sys.exit(f"{path}:{number}: expected text, pinyin and weight")
        weight = int(fields[2]) if len(fields) == 3 and fields[2] else 0
        readings = tuple(table_spelling(s) for s in fields[1].split())
        if len(readings) != len(fields[0]):
            continue  # no syllable for each character: it cannot be split
        if not all(s.isascii() and s.isalpha() and s.islower() for s in readings):
            sys.exit(f"{path}:{number}: a reading that is not lower-case letters")
        entries.append((fields[0], readings, max(weight, 1)))
    return entries


def table_syllables(path):
    """The syllables of lyric/syllables/syllable_table.cpp's runs."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    runs = re.findall(r'\{"\w+",\s*((?:"[^"]*"\s*)+)\}', text)
    found = set()
    for run in runs:
        found.update("".join(re.findall(r'"([^"]*)"', run)).split())
    if len(found) < 400:
        sys.exit(f"{path}: the syllable runs were not found")
    return found


def char_readings(entries, syllables):
    """character -> (reading, weight over all its readings)."""
    weights, order, uses = {}, {}, {}
    for text, readings, weight in entries:
        if len(text) == 1:
            key = (text, readings[0])
            weights[key] = weights.get(key, 0) + weight
            order.setdefault(key, len(order))
        else:
            for c, r in zip(text, readings):
                uses[(c, r)] = uses.get((c, r), 0) + 1
    best = {}
    for (c, r), w in weights.items():
        rank = (w, r in syllables, uses.get((c, r), 0), -order[(c, r)])
        if c not in best or rank > best[c][0]:
            best[c] = (rank, r)
    total = {}
    for (c, _), w in weights.items():
        total[c] = total.get(c, 0) + w
    for c, r in CHAR_CORRECTIONS.items():
        best[c] = (None, r)
    return {c: (r, total[c]) for c, (_, r) in best.items()}


# Characters whose readings the dictionary weighs alike, with no word to
# tell them apart.
CHAR_CORRECTIONS = {
    "俞": "yu",  # the surname, and 俞允; shu is a reading of old texts
}


def words_of(entries, chars, total):
    """text -> (readings, weight) of every word of 2 to LONGEST_WORD
    characters that the table reads, corrections and context included."""
    best, weight = {}, {}
    for text, readings, w in entries:
        if not 2 <= len(text) <= LONGEST_WORD or not all(c in chars for c in text):
            continue
        weight[text] = weight.get(text, 0) + w
        if text not in best or w > best[text][1]:
            best[text] = (readings, w)
    words = {t: (best[t][0], weight[t]) for t in best}
    for text, reading in CORRECTIONS.items():
        apart = 2 * math.prod(chars[c][1] for c in text) / total ** (len(text) - 1)
        listed = words.get(text, (None, ADDED_WEIGHT))[1]
        words[text] = (tuple(reading.split()), max(listed, math.ceil(apart)))
    for text, entry in context_words(words).items():
        words.setdefault(text, entry)
    return words


def context_words(words):
    """Words that stand for the context of 地: read de after a doubled word
    or an adverb-like one, each weighing as the word before it."""
    made = {}
    for text, (readings, w) in words.items():
        doubled = len(text) == 2 and text[0] == text[1]
        if (doubled or text in ADVERBS_BEFORE_DE) and len(text) < LONGEST_WORD:
            made[text + "地"] = (readings + ("de",), w)
    return made


def double_byte_cells(encoding, leads, trails, is_kept):
    """(cell, character) of every double-byte code of `encoding` that is
    one character passing `is_kept`."""
    found = []
    for li, lead in enumerate(leads):
        for ti, trail in enumerate(trails):
            try:
                char = bytes((lead, trail)).decode(encoding)
            except UnicodeDecodeError:
                continue
            if len(char) == 1 and is_kept(char):
                found.append((li * len(trails) + ti, char))
    return found


def is_hanzi(char):
    """U+3007, U+3400-U+4DBF, U+4E00-U+9FFF, U+F900-U+FAFF, U+20000-U+3FFFF."""
    c = ord(char)
    return (
        c == 0x3007
        or 0x3400 <= c <= 0x4DBF
        or 0x4E00 <= c <= 0x9FFF
        or 0xF900 <= c <= 0xFAFF
        or 0x20000 <= c <= 0x3FFFF
    )


def utf8_key(char):
    """The character's UTF-8 bytes as one number, first byte highest."""
    return int.from_bytes(char.encode("utf-8"), "big")


def cost_of(weight, total):
    return min(255, round(math.log2(total / weight) * COST_STEPS_PER_BIT))


def array(ctype, name, values, per_line, fmt):
    rows = [
        "    " + " ".join(fmt(v) + "," for v in values[i : i + per_line])
        for i in range(0, len(values), per_line)
    ]
    return [f"constexpr std::array<{ctype}, {len(values)}> {name}{{{{"] + rows + ["}};", ""]


def hex_of(digits):
    return lambda v: f"0x{v:0{digits}x}"


class Numbering:
    """Characters numbered by their UTF-8 bytes; keys of up to four numbers
    plus one, 16 bits each, the first highest."""

    def __init__(self, chars):
        self.ordered = sorted(chars, key=lambda c: c.encode("utf-8"))
        if len(self.ordered) >= 0xFFFF:
            sys.exit("too many characters for the layout")
        self.number = {c: i for i, c in enumerate(self.ordered)}

    def key(self, text):
        key = 0
        for i in range(LONGEST_WORD):
            key = key << 16 | (self.number[text[i]] + 1 if i < len(text) else 0)
        return key


def reading_pool_lines(pool):
    out = ["constexpr char reading_pool[] ="]
    line = ""
    for s in pool:
        if len(line) + len(s) > 90:
            out.append(f'    "{line}"')
            line = ""
        line += s
    out.append(f'    "{line}";')
    return out


def generate(entries, syllables, trad):
    chars = char_readings(entries, syllables)
    total = sum(w for _, _, w in entries)
    words = words_of(entries, chars, total)
    gbk = double_byte_cells("gbk", GBK_LEADS, GBK_TRAILS, is_hanzi)
    big5 = double_byte_cells("cp950", BIG5_LEADS, BIG5_TRAILS, is_hanzi)
    known = set(chars) | {c for _, c in gbk} | {c for _, c in big5}
    known |= {c for c in trad.all_chars() if is_hanzi(c)}
    n = Numbering(known)

    pool = sorted({r for r, _ in chars.values()} | {s for r, _ in words.values() for s in r})
    reading = {s: i for i, s in enumerate(pool)}
    offsets = [0]
    for s in pool:
        offsets.append(offsets[-1] + len(s))

    def simplified(c):
        """The character tw2s makes of c, unless the dictionary reads only c."""
        made = trad.chars.get(c, c)
        return n.number[made if made in chars or c not in chars else c]

    script = [1 if c in trad.only_traditional else 2 if c in trad.only_simplified else 0
              for c in n.ordered]

    def cells(found, size):
        table = [0] * size
        for cell, c in found:
            table[cell] = n.number[c] + 1
        return table

    keyed_words = sorted((n.key(t), t) for t in words)
    respelled, respelled_readings = [], []
    for index, (_, text) in enumerate(keyed_words):
        readings = words[text][0]
        if readings != tuple(chars[c][0] for c in text):
            respelled.append(index)
            respelled_readings += [reading[s] for s in readings]
            respelled_readings += [0] * (LONGEST_WORD - len(readings))
    phrases = sorted((n.key(t), n.key(made)) for t, made in trad.phrases.items()
                     if all(c in chars for c in made))

    out = [
        "// Generated by tools/make_pinyin_table.py from pinyin_simp.dict.yaml of",
        "// rime-pinyin-simp and OpenCC's tw2s dictionaries (both Apache-2.0, see",
        "// THIRD_PARTY.md). Do not edit.",
        f"// {len(n.ordered)} characters ({len(chars)} read), {len(words)} words "
        f"({len(respelled)} respelled),",
        f"// {len(phrases)} traditional phrases, {len(pool)} readings.",
        "// clang-format off",
        '#include "lyric/reading/pinyin_dictionary_data.h"',
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace kalvetta::detail {",
        "namespace {",
        "",
    ]
    out += array("std::uint32_t", "utf8_keys", [utf8_key(c) for c in n.ordered], 8, hex_of(8))
    out += array("std::uint16_t", "char_readings",
                 [reading[chars[c][0]] if c in chars else NO_READING for c in n.ordered], 16, str)
    out += array("std::uint8_t", "char_costs",
                 [cost_of(chars[c][1], total) if c in chars else 255 for c in n.ordered], 24, str)
    out += array("std::uint16_t", "simplified_chars", [simplified(c) for c in n.ordered], 16, str)
    out += array("std::uint8_t", "char_scripts", script, 32, str)
    out += array("std::uint16_t", "gbk_chars", cells(gbk, len(GBK_LEADS) * len(GBK_TRAILS)), 16,
                 str)
    out += array("std::uint16_t", "big5_chars", cells(big5, len(BIG5_LEADS) * len(BIG5_TRAILS)),
                 16, str)
    out += array("std::uint64_t", "word_keys", [k for k, _ in keyed_words], 4, hex_of(16))
    out += array("std::uint8_t", "word_costs",
                 [cost_of(words[t][1], total) for _, t in keyed_words], 24, str)
    out += array("std::uint32_t", "respelled_words", respelled, 12, str)
    out += array("std::uint16_t", "respelled_readings", respelled_readings, 16, str)
    out += array("std::uint64_t", "phrase_keys", [k for k, _ in phrases], 4, hex_of(16))
    out += array("std::uint64_t", "phrase_chars", [m for _, m in phrases], 4, hex_of(16))
    out += array("std::uint16_t", "reading_offsets", offsets, 16, str)
    out += reading_pool_lines(pool)
    out += [
        "",
        "}  // namespace",
        "",
        "constinit const pinyin_dictionary_data the_pinyin_dictionary{",
        "    utf8_keys, char_readings, char_costs, simplified_chars, char_scripts, gbk_chars,",
        "    big5_chars, word_keys, word_costs, respelled_words, respelled_readings, phrase_keys,",
        "    phrase_chars, reading_offsets, {reading_pool, sizeof reading_pool - 1}};",
        "",
        "}  // namespace kalvetta::detail",
        "// clang-format on",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dict", nargs="?", default=DEFAULT_DICT)
    parser.add_argument("--opencc", default=OPENCC_DIR)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    text = generate(read_entries(args.dict), table_syllables(SYLLABLE_TABLE),
                    Traditional(LONGEST_WORD, args.opencc))
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
