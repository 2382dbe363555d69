"""Writes a check set's CSV, or with --check only says whether the file
holds what its generator makes now (exit 1 when it does not)."""

import csv, io, os, sys


def write_or_check(target, header, rows, generator, source):
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    w.writerow(header)
    w.writerows(rows)
    name = os.path.basename(target)
    if "--check" in sys.argv[1:]:
        with open(target, encoding="utf-8", newline="") as fh:
            if fh.read() != out.getvalue():
                sys.exit(f"{name} is not what {generator} makes of {source}; run it again")
        print("up to date: " + os.path.relpath(target))
        sys.exit(0)
    with open(target, "w", newline="", encoding="utf-8") as fh:
        fh.write(out.getvalue())
