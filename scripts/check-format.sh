#!/usr/bin/env bash
# Checks that every C++ file of the tree follows .clang-format; prints each difference and
# fails when there is one. Nothing is rewritten: `clang-format -i FILE` does that.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
if ! command -v clang-format >/dev/null; then
  echo "clang-format manquant : scripts/setup.sh l'installe." >&2
  exit 1
fi
files=()
while IFS= read -r -d '' f; do
  files+=("$f")
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run -Werror "${files[@]}"
