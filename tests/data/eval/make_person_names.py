#!/usr/bin/env python3
"""Writes real_person_names.csv: romanized person names made of real common given names and surnames of one
country each, all of them names that the shipped name data does not hold. They come from the held-out part of the
CC0 dataset in data/names/popular-names-by-country (data/names/held_out.csv, written by tools/corpus/import.sh:
the names whose corpus text hashes to remainder 1 of 10 by 32-bit FNV-1a, left out of the name corpus, of the
classifier's training and of the transliteration modules' lookups), so the check measures names the data was
not built from.

Up to 25 names a country with held-out given names and surnames: a held-out romanized given name and surname
of that country, written surname first for China, Taiwan, Hong Kong, Korea and Vietnam ("WANG Wei" order, as
such names are usually romanized), given name first elsewhere. Columns: country, order (given-first or
surname-first), given, surname, text. Fixed seed: the output is the same on every run for the same held_out.csv.

--check writes nothing: it says whether real_person_names.csv is what this script makes of held_out.csv,
and exits with 1 when it is not.
"""
import collections, csv, os, random, sys, unicodedata

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from csv_out import write_or_check  # noqa: E402
held_out = os.path.join(here, "..", "..", "..", "data", "names", "held_out.csv")
SURNAME_FIRST = {"CN", "TW", "HK", "KR", "VN"}


def latin(s):
    return all((not c.isalpha()) or "LATIN" in unicodedata.name(c, "") for c in s)


# The romanized spellings of each country and field, in the file's order, each once.
names = collections.defaultdict(list)
with open(held_out, encoding="utf-8") as fh:
    for r in csv.DictReader(fh):
        rom = r["spelling"].strip()
        key = (r["country"], r["field"])
        if rom and latin(rom) and "," not in rom and "(" not in rom and rom not in names[key]:
            names[key].append(rom)

rng = random.Random(5)
rows = []
for c in sorted({c for c, _ in names}):
    given, surnames = names[(c, "given")], names[(c, "surname")]
    pairs = [(g, s) for g in given for s in surnames if g.upper() != s.upper()]
    rng.shuffle(pairs)
    for g, s in pairs[:25]:
        first = c in SURNAME_FIRST
        rows.append((c, "surname-first" if first else "given-first", g, s, f"{s} {g}" if first else f"{g} {s}"))
write_or_check(
    os.path.join(here, "real_person_names.csv"),
    ["country", "order", "given", "surname", "text"],
    rows,
    "make_person_names.py",
    "held_out.csv",
)
print(len(rows), "names from", len(set(r[0] for r in rows)), "countries")
