#!/usr/bin/env python3
"""Writes lyric/reading/pinyin_dictionary_data.cpp from rime-pinyin-simp's dictionary.

    make_pinyin_table.py [DICT] [--output FILE]

DICT is pinyin_simp.dict.yaml (Debian package rime-data-pinyin-simp,
Apache-2.0; see THIRD_PARTY.md), by default where Debian installs it. The
output is the same, byte for byte, for the same dictionary.

What is kept:

- Every single character with its most frequent reading: the one of highest
  weight, the first listed of those on a tie. Readings are written as the
  syllable table writes them (nv, lv, nue, lue; ju, not jv) and kept also
  when they are no syllable of the table (m, ng, yo): the caller decides.
- Phrases of 2 to 4 characters (the dictionary has none longer) whose most
  frequent reading differs from what the lookup gives for their text without
  them: the greedy longest-first match over the characters' readings and the
  shorter phrases kept before. So every kept phrase is needed to read it
  right, and every dictionary phrase read on its own comes out as listed
  (a phrase whose reading is its characters' own is dropped unless a shorter
  phrase inside it would change it). There is no weight threshold: the
  dictionary's phrases (all but one of weight 100 or more) are common words,
  and the few hundred that qualify take about 10 KB, where the characters
  take about 150 KB; a threshold of 1000 would save 8 KB and lose four
  fifths of them.

- For every other Hanzi of GBK, its UTF-8 bytes beside its GBK code, so
  that a report can show a GBK lyric the dictionary cannot read (about 4500
  characters, 27 KB in the program). Hanzi are the ideographs that
  utf8_hanzi_length in lyric/reading/pinyin_dictionary.cpp accepts.

Layout: characters sorted by their UTF-8 bytes, which number them; a cell
for every GBK double-byte code holds its character's number; phrases are
keys of up to four character numbers, so one phrase table serves both
encodings. Readings are numbers into one pool of the distinct readings.
"""

import argparse
import os
import sys

DEFAULT_DICT = "/usr/share/rime-data/pinyin_simp.dict.yaml"
DEFAULT_OUTPUT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "lyric", "reading", "pinyin_dictionary_data.cpp"
)
LONGEST_PHRASE = 4
GBK_LEADS = range(0x81, 0xFF)
GBK_TRAILS = range(0x40, 0xFF)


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
        entries.append((fields[0], readings, weight))
    return entries


def most_frequent(entries, keep):
    """text -> readings of highest weight, the first listed on a tie."""
    best = {}
    for text, readings, weight in entries:
        if keep(text) and (text not in best or weight > best[text][1]):
            best[text] = (readings, weight)
    return {text: readings for text, (readings, _) in best.items()}


def greedy_reading(text, chars, phrases):
    """What the lookup gives: longest phrase first, left to right."""
    out = []
    i = 0
    while i < len(text):
        for length in range(min(LONGEST_PHRASE, len(text) - i), 1, -1):
            found = phrases.get(text[i : i + length])
            if found:
                out.extend(found)
                i += length
                break
        else:
            out.extend(chars[text[i]])
            i += 1
    return tuple(out)


def needed_phrases(entries, chars):
    candidates = most_frequent(
        entries, lambda t: 2 <= len(t) <= LONGEST_PHRASE and all(c in chars for c in t)
    )
    kept = {}
    for length in range(2, LONGEST_PHRASE + 1):
        for text in sorted(t for t in candidates if len(t) == length):
            if greedy_reading(text, chars, kept) != candidates[text]:
                kept[text] = candidates[text]
    return kept


def gbk_cell(char):
    """Index of the character's GBK double-byte code, or None."""
    try:
        code = char.encode("gbk")
    except UnicodeEncodeError:
        return None
    if len(code) != 2 or code[0] not in GBK_LEADS or code[1] not in GBK_TRAILS or code[1] == 0x7F:
        return None
    return cell_of(code[0], code[1])


def cell_of(lead, trail):
    return (lead - GBK_LEADS.start) * len(GBK_TRAILS) + trail - GBK_TRAILS.start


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


def unread_gbk_hanzi(cells):
    """(GBK code, character) of every Hanzi of GBK that no cell numbers."""
    found = []
    for lead in GBK_LEADS:
        for trail in GBK_TRAILS:
            if trail == 0x7F or cells[cell_of(lead, trail)]:
                continue
            try:
                char = bytes((lead, trail)).decode("gbk")
            except UnicodeDecodeError:
                continue
            if is_hanzi(char):
                found.append((lead << 8 | trail, char))
    return found


def utf8_key(char):
    """The character's UTF-8 bytes as one number, first byte highest."""
    return int.from_bytes(char.encode("utf-8"), "big")


def array(ctype, name, values, per_line, fmt):
    rows = [
        "    " + " ".join(fmt(v) + "," for v in values[i : i + per_line])
        for i in range(0, len(values), per_line)
    ]
    return [f"constexpr std::array<{ctype}, {len(values)}> {name}{{{{"] + rows + ["}};", ""]


def generate(entries):
    single = most_frequent(entries, lambda t: len(t) == 1)
    chars = {c: r[0] for c, r in single.items()}
    phrases = needed_phrases(entries, {c: (r,) for c, r in chars.items()})

    ordered = sorted(chars, key=lambda c: c.encode("utf-8"))
    if any(len(c.encode("utf-8")) > 4 for c in ordered) or len(ordered) >= 0xFFFF:
        sys.exit("a character too long or too many characters for the layout")
    number = {c: i for i, c in enumerate(ordered)}

    pool = sorted(set(chars.values()) | {s for r in phrases.values() for s in r})
    reading = {s: i for i, s in enumerate(pool)}
    offsets = [0]
    for s in pool:
        offsets.append(offsets[-1] + len(s))

    cells = [0] * (len(GBK_LEADS) * len(GBK_TRAILS))
    for c in ordered:
        cell = gbk_cell(c)
        if cell is not None:
            if cells[cell]:
                sys.exit(f"two characters for one GBK code: {c}")
            cells[cell] = number[c] + 1

    def phrase_key(text):
        key = 0
        for i in range(LONGEST_PHRASE):
            key = key << 16 | (number[text[i]] + 1 if i < len(text) else 0)
        return key

    unread = unread_gbk_hanzi(cells)

    keyed = sorted((phrase_key(t), t) for t in phrases)
    phrase_readings = []
    for _, text in keyed:
        r = phrases[text]
        phrase_readings.extend(reading[s] for s in r)
        phrase_readings.extend([0] * (LONGEST_PHRASE - len(r)))

    out = [
        "// Generated by tools/make_pinyin_table.py from pinyin_simp.dict.yaml of",
        "// rime-pinyin-simp (Apache-2.0, see THIRD_PARTY.md). Do not edit.",
        f"// {len(ordered)} characters, {len(phrases)} phrases, {len(pool)} readings,",
        f"// {len(unread)} GBK Hanzi without a reading.",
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
    out += array("std::uint32_t", "utf8_keys", [utf8_key(c) for c in ordered], 8,
                  lambda v: f"0x{v:08x}")
    out += array("std::uint16_t", "char_readings", [reading[chars[c]] for c in ordered], 16, str)
    out += array("std::uint16_t", "gbk_chars", cells, 16, str)
    out += array("std::uint64_t", "phrase_keys", [k for k, _ in keyed], 4,
                 lambda v: f"0x{v:016x}")
    out += array("std::uint16_t", "phrase_readings", phrase_readings, 16, str)
    out += array("std::uint16_t", "reading_offsets", offsets, 16, str)
    out += array("std::uint16_t", "unread_gbk_codes", [code for code, _ in unread], 12,
                 lambda v: f"0x{v:04x}")
    out += array("std::uint32_t", "unread_gbk_utf8", [utf8_key(c) for _, c in unread], 8,
                 lambda v: f"0x{v:08x}")
    out.append("constexpr char reading_pool[] =")
    line = ""
    for s in pool:
        if len(line) + len(s) > 90:
            out.append(f'    "{line}"')
            line = ""
        line += s
    out.append(f'    "{line}";')
    out += [
        "",
        "}  // namespace",
        "",
        "constinit const pinyin_dictionary_data the_pinyin_dictionary{",
        "    utf8_keys, char_readings, gbk_chars, phrase_keys, phrase_readings, reading_offsets,",
        "    {reading_pool, sizeof reading_pool - 1}, unread_gbk_codes, unread_gbk_utf8};",
        "",
        "}  // namespace kalvetta::detail",
        "// clang-format on",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dict", nargs="?", default=DEFAULT_DICT)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    text = generate(read_entries(args.dict))
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
