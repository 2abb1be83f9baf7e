#!/usr/bin/env bash
# Remakes the Access files of this folder from their JSON descriptions (each .mdb from the
# .json of its name). Not run by the build or the tests, which use the committed .mdb files.
# Needs default-jre-headless, libcommons-lang3-java and libcommons-logging-java.
# Usage: tests/data/legacy/make-fixtures.sh [JET_FIXTURE_TOOLS]   (default: ../shared/tools/jet-fixture
# next to the repository)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tools="${1:-$here/../../../../shared/tools/jet-fixture}"
cd "$here"

# Databases of the former program, one per way of storing numbers.
"$tools/legacy_scenario.py" scenario-double.json --seed 11 --variant double --years 2 --ssi 15
"$tools/legacy_scenario.py" scenario-long.json --seed 12 --variant long --years 2 --ssi 15
"$tools/legacy_scenario.py" scenario-money.json --seed 13 --variant money --years 2 --ssi 15
"$tools/legacy_scenario.py" scenario-old.json --seed 14 --variant old --years 2 --ssi 15

# edge.json (hand-written): every Jet number type, empty values, texts holding numbers, a label
# twice under one type, rows of missing sub-sections, a cell without FINESS, an unknown table
# and column. The others are edge.json with one change each.
python3 - <<'PY'
import json, copy
edge = json.load(open("edge.json"))
def table(d, name): return next(t for t in d["tables"] if t["name"] == name)
def write(name, change):
    d = copy.deepcopy(edge)
    change(d)
    with open(name, "w") as f:
        json.dump(d, f, ensure_ascii=False)
        f.write("\n")
# the second charge row's groupe2 is "douze"
write("bad-number.json", lambda d: table(d, "charge")["rows"][1].__setitem__(5, "douze"))
# a sub-section of section 4, type 7
write("unknown-type.json", lambda d: table(d, "SSI")["rows"].append([40, "750000001", 2003, 4, 7, "Type inconnu"]))
# no effmed and no recollement table
write("missing-table.json", lambda d: d.__setitem__("tables", [t for t in d["tables"] if t["name"] not in ("effmed", "recollement")]))
# section 3 labelled "Structure"
write("bad-reference.json", lambda d: table(d, "si")["rows"][2].__setitem__(1, "Structure"))
PY
for json in scenario-double scenario-long scenario-money scenario-old edge bad-number unknown-type missing-table bad-reference; do
  "$tools/make-jet-fixture" "$json.json" "$json.mdb"
done
