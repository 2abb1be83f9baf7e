#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tolka. Extra arguments go to the application
# (for instance --dir DOSSIER).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/bin/tolka" "$@"
