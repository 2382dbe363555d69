#!/usr/bin/env python3
"""Writes cross_script_pairs.csv: labelled person-name pairs, a name in its own script against a romanized
spelling, built from the CC0 dataset in data/names/popular-names-by-country of the repository (common forenames
and surnames by country, each with its localized and romanized form; its LICENSE beside it).

For every country with native forenames and surnames: 20 positives (a native "given surname", or surname first
without a blank for Chinese and Japanese, against its romanized "Given Surname") and as many negatives (the same
native name against another romanized given name and surname of that country). For countries with native
surnames only: up to 15 positives (native surname against its romanization) and as many negatives.
Columns: country, schema, name1, name2, is_match. Fixed seeds: the output is the same on every run.
"""
import collections, csv, os, random, unicodedata

here = os.path.dirname(os.path.abspath(__file__))
src = os.path.join(here, "..", "..", "..", "data", "names", "popular-names-by-country")


def latin(s):
    return all((not c.isalpha()) or "LATIN" in unicodedata.name(c, "") for c in s)


def load(name):
    out = collections.defaultdict(list)
    with open(os.path.join(src, name), encoding="utf-8-sig") as fh:
        for r in csv.DictReader(fh):
            loc, rom = r["Localized Name"].strip(), r["Romanized Name"].strip()
            if loc and rom and not latin(loc) and latin(rom):
                out[r["Country"]].append((loc, rom))
    return out


def native(c, given, surname):
    if c in ("CN", "TW", "HK", "JP"):
        return surname + given
    if c == "KR":
        return surname + " " + given
    return given + " " + surname


def roman(c, given, surname):
    return surname + " " + given if c in ("CN", "TW", "HK", "JP", "KR") else given + " " + surname


sn, fn = load("common-surnames-by-country.csv"), load("common-forenames-by-country.csv")
rows = []
rng = random.Random(7)
for c in sorted(set(sn) & set(fn)):
    for _ in range(min(20, len(sn[c]))):
        s, f = rng.choice(sn[c]), rng.choice(fn[c])
        rows.append((c, "Person", native(c, f[0], s[0]), roman(c, f[1], s[1]), "true"))
        s2 = rng.choice([x for x in sn[c] if x != s] or [s])
        f2 = rng.choice([x for x in fn[c] if x != f] or [f])
        if s2 != s and f2 != f:
            rows.append((c, "Person", native(c, f[0], s[0]), roman(c, f2[1], s2[1]), "false"))
rng = random.Random(11)
done = {r[0] for r in rows}
for c in sorted(sn):
    if c in done:
        continue
    for s in sn[c][:15]:
        rows.append((c, "Person", s[0], s[1], "true"))
        o = rng.choice([x for x in sn[c] if x != s] or [s])
        if o != s:
            rows.append((c, "Person", s[0], o[1], "false"))
with open(os.path.join(here, "cross_script_pairs.csv"), "w", newline="", encoding="utf-8") as fh:
    w = csv.writer(fh)
    w.writerow(["country", "schema", "name1", "name2", "is_match"])
    w.writerows(rows)
print(len(rows), "pairs")
