#!/usr/bin/env python3
"""Writes cross_script_pairs.csv: labelled person-name pairs, a name in its own script against a romanized
spelling, all of them names that the shipped name data and the transliteration modules' lookups do not hold.
They come from the held-out part of the CC0 dataset in data/names/popular-names-by-country (data/names/
held_out.csv, written by tools/corpus/import.sh: the names whose corpus text hashes to remainder 1 of 10 by
32-bit FNV-1a, with their native forms), so the check measures names the data was not built from.

For every country with held-out native forms of both fields: up to 20 positives (a native "given surname", or
surname first without a blank for Chinese and Japanese, with a blank for Korean, against its romanized "Given
Surname", surname first for the East Asian countries), each with a negative where the country allows one (the
same native name against another held-out romanized given name and surname of that country). For countries with
held-out native forms of one field only: each native name against its romanization (positive) and against
another held-out romanized name of that field and country (negative).
Columns: country, schema, name1, name2, is_match. Fixed seeds: the output is the same on every run for the same
held_out.csv.

--check writes nothing: it says whether cross_script_pairs.csv is what this script makes of held_out.csv,
and exits with 1 when it is not.
"""
import collections, csv, os, random, sys, unicodedata

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from csv_out import write_or_check  # noqa: E402
held_out = os.path.join(here, "..", "..", "..", "data", "names", "held_out.csv")


def latin(s):
    return all((not c.isalpha()) or "LATIN" in unicodedata.name(c, "") for c in s)


native_of = collections.defaultdict(list)  # (country, field): [(native, romanized)] with a native script
spelled = collections.defaultdict(list)  # (country, field): every romanized spelling, for negatives
with open(held_out, encoding="utf-8") as fh:
    for r in csv.DictReader(fh):
        loc, rom, key = r["native"].strip(), r["spelling"].strip(), (r["country"], r["field"])
        if not rom or not latin(rom):
            continue
        if rom not in spelled[key]:
            spelled[key].append(rom)
        if loc and not latin(loc) and (loc, rom) not in native_of[key]:
            native_of[key].append((loc, rom))


def native(c, given, surname):
    if c in ("CN", "TW", "HK", "JP"):
        return surname + given
    if c == "KR":
        return surname + " " + given
    return given + " " + surname


def roman(c, given, surname):
    return surname + " " + given if c in ("CN", "TW", "HK", "JP", "KR") else given + " " + surname


def other(rng, c, field, rom):
    choices = [x for x in spelled[(c, field)] if x.upper() != rom.upper()]
    return rng.choice(choices) if choices else None


rows = []
rng = random.Random(7)
countries = sorted({c for c, _ in native_of})
both = [c for c in countries if native_of[(c, "given")] and native_of[(c, "surname")]]
for c in both:
    pairs = [(f, s) for f in native_of[(c, "given")] for s in native_of[(c, "surname")]]
    rng.shuffle(pairs)
    for f, s in pairs[:20]:
        rows.append((c, "Person", native(c, f[0], s[0]), roman(c, f[1], s[1]), "true"))
        f2, s2 = other(rng, c, "given", f[1]), other(rng, c, "surname", s[1])
        if f2 and s2:
            rows.append((c, "Person", native(c, f[0], s[0]), roman(c, f2, s2), "false"))
rng = random.Random(11)
for c in countries:
    if c in both:
        continue
    for field in ("given", "surname"):
        for loc, rom in native_of[(c, field)]:
            rows.append((c, "Person", loc, rom, "true"))
            o = other(rng, c, field, rom)
            if o:
                rows.append((c, "Person", loc, o, "false"))
write_or_check(
    os.path.join(here, "cross_script_pairs.csv"),
    ["country", "schema", "name1", "name2", "is_match"],
    rows,
    "make_cross_script_pairs.py",
    "held_out.csv",
)
print(len(rows), "pairs")
