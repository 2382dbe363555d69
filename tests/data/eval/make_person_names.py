#!/usr/bin/env python3
"""Writes real_person_names.csv: romanized person names made of real common given names and surnames of one
country each (CC0 dataset in data/names/popular-names-by-country of the repository), for checking what the name
filter and the parser make of real names that the shipped name data may not hold.

Up to 25 names a country: a random romanized forename and surname of that country, written surname first for
China, Taiwan, Hong Kong, Korea and Vietnam ("WANG Wei" order, as such names are usually romanized), given name
first elsewhere. Columns: country, order (given-first or surname-first), given, surname, text.
Fixed seed: the output is the same on every run.
"""
import collections, csv, os, random, unicodedata

here = os.path.dirname(os.path.abspath(__file__))
src = os.path.join(here, "..", "..", "..", "data", "names", "popular-names-by-country")
SURNAME_FIRST = {"CN", "TW", "HK", "KR", "VN"}


def latin(s):
    return all((not c.isalpha()) or "LATIN" in unicodedata.name(c, "") for c in s)


def load(name):
    out = collections.defaultdict(list)
    with open(os.path.join(src, name), encoding="utf-8-sig") as fh:
        for r in csv.DictReader(fh):
            rom = r["Romanized Name"].strip()
            if rom and latin(rom) and "," not in rom and "(" not in rom:
                out[r["Country"]].append(rom)
    return out


sn, fn = load("common-surnames-by-country.csv"), load("common-forenames-by-country.csv")
rng = random.Random(5)
rows = []
for c in sorted(set(sn) & set(fn)):
    seen = set()
    for _ in range(25):
        g, s = rng.choice(fn[c]), rng.choice(sn[c])
        if (g, s) in seen or g.upper() == s.upper():
            continue
        seen.add((g, s))
        first = c in SURNAME_FIRST
        rows.append((c, "surname-first" if first else "given-first", g, s, f"{s} {g}" if first else f"{g} {s}"))
with open(os.path.join(here, "real_person_names.csv"), "w", newline="", encoding="utf-8") as fh:
    w = csv.writer(fh)
    w.writerow(["country", "order", "given", "surname", "text"])
    w.writerows(rows)
print(len(rows), "names from", len(set(r[0] for r in rows)), "countries")
