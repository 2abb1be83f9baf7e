#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless); builds a second tree with
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, meanwhile, and runs every
# test there too. Any formatting difference, failure, warning or sanitizer report fails the
# script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
# Most tests wait on the programs they start or on the database's lock timeout: twice as many
# at a time as there are cores.
test_jobs=$((jobs * 2))

# Build settings of both trees that only make the run shorter.
speed=()
# The compiler cache when installed, keyed on paths relative to this clone so that a run
# from another clone finds what an earlier one compiled.
if command -v ccache >/dev/null; then
  speed+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# The libraries and programs compiled in batches of sources (unity build): shorter.
speed+=(-DTOLKA_UNITY=ON)
# LLVM's linker when installed: every test is a program of its own, linked in both trees.
if command -v ld.lld >/dev/null; then
  speed+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi

# The first tree's programs and libraries are optimised as the README's build is, without its
# debug information, which no check reads (a failing test names its file and line itself)
# and which costs about a third of the compilation; the test code itself at -O1, which
# compiles a quarter faster. Each library and program is compiled as one batch of all its
# sources, so that two sources' file-local names that clash fail the build as soon as the
# second is written, whichever batches the sources would otherwise fall in.
"$here/scripts/setup.sh" "$here/build" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DTOLKA_TEST_OPTIONS=-O1 \
  "${speed[@]}" -DTOLKA_UNITY_BATCH=0
# Every C++ file follows .clang-format.
"$here/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
# The first tree's tests, which mostly wait, run while the second tree builds; their report
# is printed once the build has ended.
first_log="$here/build/Testing/ctest-output.txt"
mkdir -p "$(dirname "$first_log")"
ctest --test-dir "$here/build" --output-on-failure -j "$test_jobs" >"$first_log" 2>&1 &
first_tests=$!

# The benchmarks are built in the first tree only. Line tables only (-g1) instead of full debug
# information: enough for a sanitizer report to name files and lines.
sanitized="$here/build-sanitize"
built=true
"$here/scripts/setup.sh" "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DTOLKA_SANITIZE=ON -DTOLKA_WERROR=ON -DTOLKA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${speed[@]}" || built=false
first_status=0
wait "$first_tests" || first_status=$?
cat "$first_log"
if [ "$first_status" -ne 0 ]; then
  echo "Échec des tests de $here/build" >&2
  exit "$first_status"
fi
$built || exit 1

# A report stops the program with a failure status; leaks are reported too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$sanitized" --output-on-failure -j "$test_jobs"
