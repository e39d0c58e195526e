#!/usr/bin/env bash
# The optimised build as users make it (cmake -DCMAKE_BUILD_TYPE=Release):
# it builds, with g++ it is profile-guided (the training left its record
# and no source's record was refused), and its zavro writes byte for byte
# what the test build's zavro writes for every end-to-end fixture and
# example under the usual option sets.
#
#   release_test.sh SOURCE SCRATCH TEST_ZAVRO CXX_COMPILER CXX_COMPILER_ID
#
# The environment gives CMAKE (the build's own cmake) and PYTHON.
set -uo pipefail
source=$1 scratch=$2 test_zavro=$3 cxx=$4 cxx_id=$5

build=$scratch/build
rm -rf "$scratch"
mkdir -p "$scratch"
log=$scratch/build.log
jobs=$(nproc 2>/dev/null || echo 2)
if ! { "$CMAKE" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
         -DZAVRO_TESTS=OFF -DZAVRO_WINDOWS=OFF &&
       "$CMAKE" --build "$build" --target zavro -j "$jobs"; } >"$log" 2>&1; then
  tail -40 "$log"
  echo "FAIL: the Release build failed (log: $log)"
  exit 1
fi

failures=0
if [ "$cxx_id" = GNU ]; then
  records=$(find "$build/profile" -name '*.gcda' 2>/dev/null | wc -l)
  if [ "$records" -eq 0 ]; then
    echo "FAIL: the profile-guided build left no profile in $build/profile"
    failures=$((failures + 1))
  fi
  if grep -Ei 'coverage.mismatch|profile.*(mismatch|not found|corrupt)' "$log"; then
    echo "FAIL: the compiler refused a profile record (log: $log)"
    failures=$((failures + 1))
  fi
fi

mapfile -t sources < <(find "$source/tests/e2e/cases" "$source/examples" -name '*.a85' | sort)
if ! "$PYTHON" "$source/bench/same_output.py" "$test_zavro" "$build/zavro" "${sources[@]}"; then
  echo "FAIL: the Release zavro writes other bytes than the test build's"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the Release build is profile-guided where it can be and writes the same bytes"
exit $((failures != 0))
