#!/usr/bin/env bash
# The installed program and the Debian package, tried as a user would.
#
#   package_test.sh install BUILD SOURCE SCRATCH BUILT_ZAVRO PROGRAM...
#       cmake --install into a scratch prefix; the files are where they
#       belong and the installed zavro assembles an example from a folder of
#       its own, finding its instruction set in share/zavro/.
#   package_test.sh deb BUILD SOURCE SCRATCH BUILT_ZAVRO PROGRAM...
#       cpack -G DEB; the control fields and the file list of the package;
#       the unpacked usr/bin/zavro assembles the example and prints its usage.
#       Leaves the package in SCRATCH/out for the lintian test.
#   package_test.sh lintian BUILD SOURCE SCRATCH
#       lintian on that package: no error (warnings are shown).
#
# BUILT_ZAVRO is the build tree's zavro, whose object file the installed
# copy must reproduce; PROGRAM... are the programs the build ships (empty
# arguments are left out).  The environment gives CMAKE
# and CPACK (the build's own cmake and cpack) and VERSION (the project's).
# A missing tool makes the test report itself skipped (exit code 77).
set -uo pipefail

mode=$1 build=$2 source=$3 scratch=$4 built_zavro=${5:-}
shift 5 || shift $#
programs=()
for p in "$@"; do
  [ -n "$p" ] && programs+=("$p")
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool not found"
  done
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# The manual pages the repository has, as installed: NAME.1.gz.
man_pages() {
  local page
  for page in "$source"/docs/*.1; do
    [ -e "$page" ] && echo "$(basename "$page").gz"
  done
}

# run_example ZAVRO NAME: assembles a copy of the example programs in a fresh
# folder SCRATCH/NAME with the given program and compares its object file
# with the one BUILT_ZAVRO makes.
run_example() {
  local zavro=$1 work=$scratch/$2 ref=$scratch/$2-reference
  rm -rf "$work" "$ref"
  mkdir -p "$work" "$ref"
  cp "$source"/examples/* "$work"/
  cp "$source"/examples/* "$ref"/
  (cd "$ref" && "$built_zavro" monitor </dev/null >/dev/null)
  local code=0
  (cd "$work" && "$zavro" monitor </dev/null >console.txt 2>errors.txt) || code=$?
  if [ "$code" -ne 0 ]; then
    fail "$zavro monitor exits with $code: $(cat "$work"/errors.txt)"
  elif [ ! -s "$work"/monitor.hex ]; then
    fail "$zavro monitor writes no monitor.hex"
  elif ! cmp -s "$work"/monitor.hex "$ref"/monitor.hex; then
    fail "$zavro monitor: monitor.hex differs from the build tree's"
  else
    echo "ok: $zavro assembles the example (exit 0, monitor.hex as from the build tree)"
  fi
}

# check_port BIN NAME: when the build ships zavro-port, BIN/zavro-port
# converts a small source in a fresh folder SCRATCH/NAME (it reads the
# instruction set too) and BIN/zavro assembles the result.
check_port() {
  local bin=$1 work=$scratch/$2
  has_program zavro-port || return 0
  rm -rf "$work"
  mkdir -p "$work"
  printf '        ORG     100H\nSTART:  MVI     A,1\n        JMP     START\n        END\n' >"$work"/start.asm
  local code=0
  (cd "$work" && "$bin"/zavro-port start.asm </dev/null >console.txt 2>errors.txt) || code=$?
  if [ "$code" -ne 0 ] || [ ! -s "$work"/start.a85 ]; then
    fail "$bin/zavro-port start.asm exits with $code: $(cat "$work"/errors.txt)"
    return
  fi
  (cd "$work" && "$bin"/zavro start </dev/null >/dev/null 2>&1) || code=$?
  if [ "$code" -ne 0 ] || [ ! -s "$work"/start.hex ]; then
    fail "$bin/zavro does not assemble what zavro-port wrote (exit $code)"
  else
    echo "ok: $bin/zavro-port converts a source that $bin/zavro assembles"
  fi
}

has_program() {
  local p
  for p in "${programs[@]}"; do
    [ "$p" = "$1" ] && return 0
  done
  return 1
}

# check_usage ZAVRO: zavro -? prints the usage text and exits with 0 without
# waiting, its standard input not being a terminal.
check_usage() {
  local zavro=$1 out code=0
  out=$(timeout 20 "$zavro" -? </dev/null) || code=$?
  if [ "$code" -ne 0 ]; then
    fail "$zavro -? exits with $code"
  elif [ "$(printf '%s\n' "$out" | head -n 1)" != "Usage : zavro <filename> [-<flags>]" ]; then
    fail "$zavro -? does not start with the usage line: $(printf '%s\n' "$out" | head -n 1)"
  else
    echo "ok: $zavro -? prints the usage text"
  fi
}

# expect_same FILE REFERENCE
expect_same() {
  if [ ! -f "$1" ]; then
    fail "missing: $1"
  elif ! cmp -s "$1" "$2"; then
    fail "$1 differs from $2"
  fi
}

install_test() {
  local prefix=$scratch/prefix
  rm -rf "$scratch"
  mkdir -p "$prefix"
  prefix=$(cd "$prefix" && pwd -P)
  if ! "$CMAKE" --install "$build" --prefix "$prefix" >"$scratch"/install.log 2>&1; then
    cat "$scratch"/install.log
    fail "cmake --install failed"
    finish
  fi
  local p page
  for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is missing or not executable"
  done
  expect_same "$prefix"/share/zavro/8085.defs "$source"/data/8085.defs
  expect_same "$prefix"/share/doc/zavro/README.md "$source"/README.md
  expect_same "$prefix"/share/doc/zavro/copyright "$source"/LICENSE
  for page in $(man_pages); do
    [ -f "$prefix/share/man/man1/$page" ] || fail "share/man/man1/$page is missing"
  done
  [ -e "$prefix"/bin/8085.defs ] && fail "bin/ holds 8085.defs: bin/ is for programs only"
  echo "ok: installed files: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"

  run_example "$prefix"/bin/zavro installed
  check_usage "$prefix"/bin/zavro
  check_port "$prefix"/bin installed-port

  # Without the instruction set the open failure names the file beside the
  # program, the first place it looks.
  rm "$prefix"/share/zavro/8085.defs
  local err code=0
  err=$(cd "$scratch" && "$prefix"/bin/zavro installed/monitor 2>&1 >/dev/null) || code=$?
  if [ "$code" -ne 1 ] || [ "$err" != "open failure on data file $prefix/bin/8085.defs" ]; then
    fail "without share/zavro/8085.defs: exit $code, message '$err'"
  else
    echo "ok: without its instruction set the installed zavro says: $err"
  fi
  finish
}

deb_test() {
  # A package of an earlier run must not reach the lintian test.
  rm -rf "$scratch"
  need dpkg-deb dpkg-shlibdeps dpkg file gzip
  mkdir -p "$scratch"/out
  if ! (cd "$build" && "$CPACK" -G DEB -B "$scratch"/out) >"$scratch"/cpack.log 2>&1; then
    cat "$scratch"/cpack.log
    fail "cpack -G DEB failed"
    finish
  fi
  local debs=("$scratch"/out/*.deb)
  if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single .deb: ${debs[*]}"
    finish
  fi
  local deb=${debs[0]}
  echo "ok: $(basename "$deb")"

  # Control fields.
  local version=$VERSION arch
  arch=$(dpkg --print-architecture)
  local field expected
  while IFS='=' read -r field expected; do
    local value
    value=$(dpkg-deb -f "$deb" "$field")
    [ "$value" = "$expected" ] || fail "control field $field is '$value', expected '$expected'"
  done <<EOF
Package=zavro
Version=$version
Architecture=$arch
Section=devel
EOF
  [ "$(basename "$deb")" = "zavro_${version}_${arch}.deb" ] || fail "package file name $(basename "$deb")"
  dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^>@]+@[^>]+>$' ||
    fail "Maintainer field is not 'name <address>': $(dpkg-deb -f "$deb" Maintainer)"
  [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || fail "Description has no extended paragraph"
  # The changelog's latest entry is the package's version.
  local changelog
  changelog=$(head -n 1 "$source"/cmake/changelog)
  [[ "$changelog" == "zavro ($version) "* ]] ||
    fail "cmake/changelog starts with '$changelog', not version $version"

  # File list: everything below usr/, owned by root, the expected files with
  # the expected modes.
  local listing=$scratch/contents.txt
  dpkg-deb -c "$deb" >"$listing"
  cat "$listing"
  awk '$2 != "root/root" { print "FAIL: not owned by root: " $NF }' "$listing" | grep . && fail "ownership"
  awk '$NF !~ /^\.\/(usr\/.*)?$/ { print "FAIL: outside usr/: " $NF }' "$listing" | grep . && fail "layout"
  local want=()
  local p page
  for p in "${programs[@]}"; do want+=("-rwxr-xr-x ./usr/bin/$p"); done
  want+=("-rw-r--r-- ./usr/share/zavro/8085.defs"
         "-rw-r--r-- ./usr/share/doc/zavro/copyright"
         "-rw-r--r-- ./usr/share/doc/zavro/changelog.gz"
         "-rw-r--r-- ./usr/share/doc/zavro/README.md"
         "-rw-r--r-- ./usr/share/doc/zavro/docs/manual.md"
         "-rw-r--r-- ./usr/share/doc/zavro/docs/manual/01-getting-started.md"
         "-rw-r--r-- ./usr/share/doc/zavro/examples/README.md"
         "-rw-r--r-- ./usr/share/doc/zavro/examples/monitor.a85")
  for page in $(man_pages); do want+=("-rw-r--r-- ./usr/share/man/man1/$page"); done
  local entry
  for entry in "${want[@]}"; do
    awk -v mode="${entry%% *}" -v path="${entry#* }" '$1 == mode && $NF == path { found = 1 } END { exit !found }' \
        "$listing" || fail "the package lacks $entry"
  done
  grep -q '\./usr/bin/8085\.defs$' "$listing" && fail "usr/bin/ holds 8085.defs"

  # The unpacked program.
  local root=$scratch/root
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  # The C library is a dependency unless every program is linked statically.
  local dynamic=0
  for p in "${programs[@]}"; do
    file "$root/usr/bin/$p" | grep -q 'statically linked' || dynamic=1
  done
  if [ "$dynamic" -eq 1 ]; then
    dpkg-deb -f "$deb" Depends | grep -q '^libc6' ||
      fail "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"
  fi
  expect_same "$root"/usr/share/doc/zavro/copyright "$source"/LICENSE
  expect_same "$root"/usr/share/zavro/8085.defs "$source"/data/8085.defs
  gzip -dc "$root"/usr/share/doc/zavro/changelog.gz | cmp -s - "$source"/cmake/changelog ||
    fail "changelog.gz is not cmake/changelog"
  run_example "$root"/usr/bin/zavro unpacked
  check_usage "$root"/usr/bin/zavro
  check_port "$root"/usr/bin unpacked-port
  finish
}

lintian_test() {
  need lintian
  local debs=("$scratch"/out/*.deb)
  [ -f "${debs[0]}" ] || skip "no package was built (see the package.deb test)"
  echo "lintian ${debs[0]}:"
  # Tags of every level are shown; only errors fail the test.
  lintian --display-level '>=pedantic' --fail-on error "${debs[0]}" 2>&1 | grep -v 'running with root privileges'
  local code=${PIPESTATUS[0]}
  [ "$code" -eq 0 ] || fail "lintian reports errors (exit $code)"
  finish
}

case $mode in
  install) install_test ;;
  deb) deb_test ;;
  lintian) lintian_test ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
