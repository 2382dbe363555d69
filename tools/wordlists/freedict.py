"""FreeDict's dictionaries from English into the languages the sample reads,
as make_org_words.py and kin_words.py read them: the translations of a
word, the abbreviations given beside a headword, and words folded to the
filter's spelling (lower case, no accents, Russian romanized).

FreeDict's dictionaries come with the Debian packages dict-freedict-eng-spa,
-fra, -ita, -por, -nld, -deu, -rus and -tur (/usr/share/dictd), under the
GNU GPL (only the fact that a word translates or abbreviates another is
taken from them).
"""

import functools
import gzip
import os
import re
import sys
import unicodedata

FREEDICT = ["spa", "fra", "ita", "por", "nld", "deu", "rus", "tur"]
ABBREVIATIONS = "deu"
# Russian as BGN/PCGN romanizes it, with E for both its E forms and the
# soft and hard signs left out (the spelling of
# org_words_other_languages.txt).
RUSSIAN = dict(zip("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                   ["a", "b", "v", "g", "d", "e", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p", "r",
                    "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"]))


def missing(path, package):
    if not os.path.exists(path):
        print("make_org_words: %s is missing (Debian package %s)" % (path, package), file=sys.stderr)
        sys.exit(2)


def folded(text):
    text = unicodedata.normalize("NFKD", text.lower().replace("ı", "i"))
    text = "".join(RUSSIAN.get(c, c) for c in text)
    return "".join(c for c in text if not unicodedata.combining(c))


HEAD = re.compile(r"^(\S[^/]*?) /[^/]*/(.*)$")


@functools.lru_cache(maxsize=None)
def dictionary(dictd, lang):
    """FreeDict's entries from English into LANG: (headword, the text after
    its pronunciation, the lines of its body)."""
    path = os.path.join(dictd, "freedict-eng-%s.dict.dz" % lang)
    missing(path, "dict-freedict-eng-%s" % lang)
    with gzip.open(path, "rt", encoding="utf-8") as f:
        lines = f.read().split("\n")
    entries, head = [], None
    for line in lines:
        m = HEAD.match(line)
        if m:
            head = (m.group(1), m.group(2), [])
            entries.append(head)
        elif head and line and not line[0].isspace():
            head[2].append(line)
    return entries


def translations(english, dictd, languages=FREEDICT, common=False):
    """The one-word translations FreeDict gives for the English words (with
    COMMON, for headwords written in lower case only: ODER translates the
    river)."""
    out = set()
    for lang in languages:
        for word, _, body in dictionary(dictd, lang):
            if (word if common else word.lower()) not in english:
                continue
            for line in body:
                line = re.sub(r"^\d+\.\s*", "", line)
                for t in line.split(","):
                    w = folded(re.sub(r"<.*?>|\(.*?\)|\[.*?\]|/.*?/", "", t).strip())
                    if re.fullmatch(r"[a-z]+", w):
                        out.add(w)
                        if lang == "tur":
                            # The head of a Turkish compound takes -(s)I
                            # (TURKIYE IS BANKASI).
                            out.add(w + ("si" if w[-1] in "aeiou" else "i"))
    return out


def abbreviations(words, dictd):
    """The abbreviations FreeDict gives beside a headword that is one of the
    words or a phrase of common nouns (written in lower case) ending in one,
    as the filter reads them: lower case, full stops as blanks."""
    out = set()
    for word, rest, _ in dictionary(dictd, ABBREVIATIONS):
        if word != word.lower() or word.split()[-1] not in words:
            continue
        for abbreviation in re.findall(r"\(([^()/]+?) /", rest):
            text = " ".join(re.findall(r"[a-z]+", abbreviation.lower()))
            if re.fullmatch(r"[a-z]+( [a-z]+)*", text) and len(text.replace(" ", "")) > 2:
                out.add(text)
    return out
