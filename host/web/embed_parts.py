#!/usr/bin/env python3
"""Makes the one self-contained page: embed_parts.py PAGE.html PAGE.js PAGE.wasm ICON.png OUT.html.

Emscripten's page loads PAGE.js by a script tag, and PAGE.js loads PAGE.wasm, which file://
does not allow; the page's icon link names ICON.png. OUT.html holds all three instead: the
icon as a data: address (so that no request for an icon fails), the script inline, after a
script that hands the runtime the WebAssembly as Module.wasmBinary. The WebAssembly is a
string literal, one character per byte: byte b is the character b + shift (mod 256), shift
chosen for the shortest file; characters from 128 up and the few that a string literal or an
HTML script cannot hold are escaped. The page stays ASCII, so that no declared character set
can change it, and unlike base64 the string keeps the bytes' repeats: it gzips about as well
as the WebAssembly itself. The icon is small and already compressed, so base64 costs little.
"""
import base64
import os
import sys

# NUL (HTML replaces it), line ends (HTML turns CR into LF; a literal holds neither), the
# quote, the backslash, and < (no "</script" or "<!--" inside the script).
ESCAPES = {0: "\\x00", 10: "\\n", 13: "\\r", 39: "\\'", 60: "\\x3c", 92: "\\\\"}
DECODER = """<script>
Module.wasmBinary = (function(text) {
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) - %d;
  return bytes;
})('%s');
</script>
<script>
%s</script>"""


def encode(data, shift):
    table = [ESCAPES.get(c, chr(c) if c < 128 else "\\x%02x" % c) for c in range(256)]
    return "".join(table[(b + shift) & 255] for b in data)


def main():
    page_path, script_path, wasm_path, icon_path, out_path = sys.argv[1:]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    with open(icon_path, "rb") as f:
        icon = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
    link = 'rel="icon" href="%s"' % os.path.basename(icon_path)
    tag = '<script async type="text/javascript" src="%s"></script>' % os.path.basename(
        script_path)
    if page.count(tag) != 1 or page.count(link) != 1 or "</script" in script:
        sys.exit("embed_parts.py: %s does not name %s and %s as expected" %
                 (page_path, script_path, icon_path))
    shift = min(range(256), key=lambda s: len(encode(wasm, s)))
    page = page.replace(link, 'rel="icon" href="%s"' % icon)
    page = page.replace(tag, DECODER % (shift, encode(wasm, shift), script))
    with open(out_path, "w", encoding="ascii", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
