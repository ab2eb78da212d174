"""What OpenCC's tw2s conversion makes of traditional characters and phrases.

Reads the compiled dictionaries of Debian's libopencc-data (Apache-2.0; see
THIRD_PARTY.md) through `opencc_dict`, which turns them back into text, and
converts each character and phrase found there with `opencc -c tw2s`, so
the table reads them as OpenCC converts them.
"""

import os
import subprocess
import sys
import tempfile

OPENCC_DIR = "/usr/share/opencc"
# The dictionaries tw2s.json chains, and the one of the other direction that
# tells which characters only simplified text writes.
TW2S_DICTS = ("TWVariantsRevPhrases", "TWVariantsRev", "TSPhrases", "TSCharacters")
ST_CHARACTERS = "STCharacters"


def read_dict(name, opencc_dir):
    """key -> candidates of one compiled dictionary, in its own order."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, name + ".txt")
        subprocess.run(
            ["opencc_dict", "-i", os.path.join(opencc_dir, name + ".ocd2"), "-o", out,
             "-f", "ocd2", "-t", "text"],
            check=True,
        )
        with open(out, encoding="utf-8") as f:
            lines = f.read().split("\n")
    table = {}
    for line in lines:
        if line:
            key, values = line.split("\t")
            table[key] = values.split(" ")
    return table


def tw2s(texts, opencc_dir):
    """Each text as `opencc -c tw2s` converts it on a line of its own."""
    if not texts:
        return []
    config = os.path.join(opencc_dir, "tw2s.json")
    result = subprocess.run(
        ["opencc", "-c", config], input="\n".join(texts) + "\n", capture_output=True,
        check=True, encoding="utf-8",
    )
    converted = result.stdout.split("\n")[: len(texts)]
    if len(converted) != len(texts):
        sys.exit("opencc: not one line out for each line in")
    return converted


def is_own_candidate(key, table):
    return key in table and key in table[key]


class Traditional:
    """`chars`: character -> the character tw2s makes of it alone, where
    that differs; `phrases`: phrase of 2 to `longest` characters -> its tw2s
    form, where that differs from its characters converted one by one;
    `only_traditional` and `only_simplified`: characters that text in the
    other script never writes."""

    def __init__(self, longest, opencc_dir=OPENCC_DIR):
        dicts = {name: read_dict(name, opencc_dir) for name in TW2S_DICTS}
        st = read_dict(ST_CHARACTERS, opencc_dir)
        singles = sorted({k for d in dicts.values() for k in d if len(k) == 1})
        self.chars = {}
        for char, made in zip(singles, tw2s(singles, opencc_dir)):
            if len(made) == 1 and made != char:
                self.chars[char] = made
        phrases = sorted(
            {k for d in dicts.values() for k in d if 2 <= len(k) <= longest}
        )
        self.phrases = {}
        for phrase, made in zip(phrases, tw2s(phrases, opencc_dir)):
            one_by_one = "".join(self.chars.get(c, c) for c in phrase)
            if len(made) == len(phrase) and made != one_by_one:
                self.phrases[phrase] = made
        ts = dicts["TSCharacters"]
        self.only_traditional = {c for c in ts if len(c) == 1 and not is_own_candidate(c, ts)}
        self.only_simplified = {c for c in st if len(c) == 1 and not is_own_candidate(c, st)}

    def all_chars(self):
        found = set(self.chars) | set(self.chars.values())
        for phrase, made in self.phrases.items():
            found |= set(phrase) | set(made)
        return found
