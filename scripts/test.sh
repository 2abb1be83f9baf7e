#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless); then builds a second tree
# with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, and runs every test
# there too. Any formatting difference, failure, warning or sanitizer report fails the script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
# Every C++ file follows .clang-format.
"$here/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"

sanitized="$here/build-sanitize"
cmake -S "$here" -B "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DTOLKA_SANITIZE=ON -DTOLKA_WERROR=ON
cmake --build "$sanitized" -j "$jobs"
# A report stops the program with a failure status; leaks are reported too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$sanitized" --output-on-failure -j "$jobs"
