#!/usr/bin/env bash
# Re-creates data/names/ from the dataset in data/names/popular-names-by-country,
# lists/ and the pinned faker release (package-lock.json). Builds the ICU
# romanizer in build-import/ first. The generated files are committed; CI
# runs --check (scripts/check-generated --all), so a stale file fails it.
#
#   tools/corpus/import.sh              rewrite data/names/
#   tools/corpus/import.sh --out DIR    write elsewhere
#   tools/corpus/import.sh --check      re-create in a scratch folder and
#                                       compare with data/names/ byte for byte
set -euo pipefail
# An --out folder is taken relative to where the script was called from.
args=()
while (($#)); do
  if [[ "$1" == "--out" && $# -ge 2 ]]; then
    args+=(--out "$(realpath -m -- "$2")")
    shift 2
  else
    args+=("$1")
    shift
  fi
done
set -- "${args[@]+"${args[@]}"}"
cd "$(dirname "$0")/../.."
root=$PWD

cmake -S . -B build-import -DONOMIX_TESTS=OFF >/dev/null
cmake --build build-import --target romanize -j "$(nproc)" >/dev/null
(cd tools/corpus && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)

if [[ "${1:-}" == "--check" ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  (cd tools/corpus && node import.mjs --romanize "$root/build-import/bin/romanize" --out "$scratch" >/dev/null)
  status=0
  for f in "$scratch"/*; do
    if cmp -s "$f" "data/names/$(basename "$f")"; then
      echo "same: data/names/$(basename "$f")"
    else
      echo "DIFFERS: data/names/$(basename "$f")"
      status=1
    fi
  done
  exit $status
fi

cd tools/corpus
node import.mjs --romanize "$root/build-import/bin/romanize" "$@"
