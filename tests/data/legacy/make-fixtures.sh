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
# Texts to come in whole and exact (a character outside the 16-bit range, a NUL, memos of every
# length: 70 000 characters, 1 500, a few), and numbers that the tests change at run time into
# values that cannot be kept: charge's recsubs_smur 4242.25 on the first row, ssi_repuo's nssi2
# 777 (a Double column) on its last, effnonmed's annee 2003 (a Double column) on every row.
def exact(d):
    si = table(d, "si")
    si["columns"][2] = {"name": "liblong", "type": "MEMO"}
    motif = "Clinique à l'été, 25 € ; "
    si["rows"][0][2] = (motif * (70000 // len(motif) + 1))[:70000]
    si["rows"][3][2] = (motif * 100)[:1500]
    table(d, "SSI")["rows"][7][5] = "Hémodialyse - nuit \U0001F691"
    table(d, "tableaux")["rows"].append([1, 0, 3, "avant\u0000après", "750000001", 2003])
    table(d, "charge")["rows"][0][10] = 4242.25
    repuo = table(d, "ssi_repuo")
    repuo["columns"][3]["type"] = "DOUBLE"
    repuo["rows"].append(["750000001", 2003, 20, 777, 1])
    table(d, "effnonmed")["columns"][1]["type"] = "DOUBLE"
write("exact.json", exact)
PY
for json in scenario-double scenario-long scenario-money scenario-old edge bad-number unknown-type missing-table bad-reference exact; do
  "$tools/make-jet-fixture" "$json.json" "$json.mdb"
done
