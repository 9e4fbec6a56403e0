#!/usr/bin/env bash
# Builds the web page, build-web/adintro.html: one self-contained file that plays from a web
# server, from file:// and as a downloaded attachment. Then serves it on 127.0.0.1 only, on
# port 8000 or the next free one, and prints its address; Ctrl-C stops the server. Installs
# what is missing first (Debian's emscripten besides the build's packages) and builds the
# native tree into build/, whose generators the page's build runs. --build-only stops after
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh web build
# Debian's emscripten finds its JavaScript modules (acorn) only there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -C host/web/emscripten_settings.cmake -S . -B build-web \
  -DADINTRO_NATIVE_TOOLS="$PWD/build/adintro_tools.cmake" > /dev/null
cmake --build build-web -j "$(nproc)" > /dev/null
[ "${1:-}" = --build-only ] && exit 0

exec python3 - build-web <<'PYTHON'
import functools, http.server, sys

handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
for port in range(8000, 8100):
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError:
        continue
    print(f"adintro: serving on http://127.0.0.1:{port}/adintro.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    break
else:
    sys.exit("adintro: no free port from 8000 to 8099 on 127.0.0.1")
PYTHON
