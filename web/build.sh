#!/usr/bin/env bash
# Builds the page: the assembler compiled to WebAssembly with emscripten,
# into a folder of static files.
#   web/build.sh [build folder]     (default: build-web)
# The page is then <build folder>/site; serve that folder with any static
# file server, for example: python3 -m http.server -d build-web/site
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-build-web}"
# Debian's emscripten runs its tools on the system's node, which finds their
# modules (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
if ! command -v emcmake >/dev/null; then
  echo "emscripten (emcmake) not found: apt-get install emscripten" >&2
  exit 2
fi
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=OFF >/dev/null
cmake --build "$out" --target zavro_web -j4
echo "page in $out/site"
