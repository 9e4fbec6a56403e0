// The page's size as README.md and bench/README.md give it, against the page the build made
// (raw, and gzipped with zlib at level 9 as bench's measure.mjs counts it). An ordinary change
// of the program moves the page by a few hundred bytes; a figure more than 2% off the built
// page is stale and fails here, so the documents are brought up to date with the build.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {pagePath} from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const kTolerance = 0.02;

// Each document's sentence or table row with the two figures, and the unit it counts in.
const kFigures = [
  {
    file: 'README.md',
    pattern: /one\s+file\s+of\s+([\d,]+)\s+KB\s+\(([\d,]+)\s+KB\s+gzipped\)/,
    unit: 1000
  },
  {
    file: 'bench/README.md',
    pattern: /\| web page, raw \/ gzipped, bytes \| ([\d,]+) \/ ([\d,]+) /,
    unit: 1,
  },
];

test('the page sizes that the READMEs give are those of the built page', () => {
  const html = fs.readFileSync(pagePath);
  const built = {raw: html.length, gzipped: zlib.gzipSync(html, {level: 9}).length};
  for (const {file, pattern, unit} of kFigures) {
    const text = fs.readFileSync(path.join(root, file), 'utf8');
    const found = text.match(pattern);
    assert.ok(found, `${file}: no line matches ${pattern}`);
    const given = {
      raw: Number(found[1].replaceAll(',', '')) * unit,
      gzipped: Number(found[2].replaceAll(',', '')) * unit,
    };
    for (const kind of ['raw', 'gzipped']) {
      const off = Math.abs(given[kind] - built[kind]) / built[kind];
      assert.ok(
          off <= kTolerance,
          `${file} gives the page ${given[kind]} bytes ${kind}, the build made ` +
              `${built[kind]} (${(off * 100).toFixed(1)}% off)`);
    }
  }
});
