// The capture tool's asciicast in asciinema's web player (npm's asciinema-player) in Debian's
// Chromium: at a time stamp in the animation the player shows the picture centred in the
// cast's terminal and, below it, the dots of that retrace as braille, in their colour.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {capturePath, launchBrowser} from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const playerFiles = path.join(root, 'node_modules/asciinema-player/dist/bundle');
const kRetrace = 850;  // 93 frames into the animation
const kColumns = 100, kRows = 40;
const kTop = (kRows - 30) / 2, kLeft = (kColumns - 80) / 2;

// One run, kind 4, ended by Esc: its cast, the PNG of kRetrace and the closing text screen.
function capture(dir) {
  const files = {cast: `${dir}/run.cast`, png: `${dir}/run.png`, text: `${dir}/run.txt`};
  const run = spawnSync(capturePath, [
    '--time', '12:00:00.00', '--key', '900:Esc', '--cast', files.cast, '--cast-size',
    `${kColumns}x${kRows}`, '--png', `${kRetrace}:${files.png}`, '--text', files.text, '--', '4',
  ], {stdio: ['ignore', 'ignore', 'inherit']});
  assert.equal(run.status, 0);
  return {
    cast: fs.readFileSync(files.cast, 'utf8'),
    png: fs.readFileSync(files.png),
    text: fs.readFileSync(files.text, 'utf8').split('\n'),
  };
}

// What each of the strip's cells (grid rows 21 to 29) shows in the PNG, as the braille
// pattern of Unicode whose dots stand for its 4 x 4 pixel blocks (dots 1 to 3 and 7 down the
// left, 4 to 6 and 8 down the right), a blank for a cell of background; and the colour of
// the lit pixels.
function brailleOfPng(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const at = (x, y) => (y * image.width + x) * 4;
    const lit = (x, y) => pixels[at(x, y)] + pixels[at(x, y) + 1] + pixels[at(x, y) + 2] > 0;
    const bits = [[0x01, 0x08], [0x02, 0x10], [0x04, 0x20], [0x40, 0x80]];
    const rows = [];
    const colours = new Set();
    for (let row = 21; row < 30; ++row) {
      let line = '';
      for (let column = 0; column < 80; ++column) {
        let pattern = 0;
        for (let y = 0; y < 16; ++y) {
          for (let x = 0; x < 8; ++x) {
            const px = column * 8 + x, py = row * 16 + y;
            if (!lit(px, py)) continue;
            pattern |= bits[y >> 2][x >> 2];
            colours.add(`rgb(${pixels[at(px, py)]}, ${pixels[at(px, py) + 1]}, ` +
                        `${pixels[at(px, py) + 2]})`);
          }
        }
        line += pattern ? String.fromCodePoint(0x2800 + pattern) : ' ';
      }
      rows.push(line);
    }
    return {rows, colours: [...colours]};
  }, png.toString('base64'));
}

// The player's screen as lines of characters, each span put at its column, and the colours
// of the spans that hold braille.
function playerScreen(page) {
  return page.evaluate((columns) => {
    const lines = [...document.querySelectorAll('.ap-term-text .ap-line')].map((line) => {
      const cells = Array(columns).fill(' ');
      for (const span of line.children) {
        const offset = Number(span.style.getPropertyValue('--offset'));
        [...span.textContent].forEach((character, i) => {
          cells[offset + i] = character;
        });
      }
      return cells.join('');
    });
    const braille = [...document.querySelectorAll('.ap-term-text .ap-line span')].filter(
        (span) => /[\u2801-\u28ff]/u.test(span.textContent));
    return {lines, colours: [...new Set(braille.map((span) => getComputedStyle(span).color))]};
  }, kColumns);
}

let dir, browser;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-cast-test-'));
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

test('asciinema-player shows the picture and the braille dots of a retrace at its time',
     async () => {
       const run = capture(dir);
       const page = await browser.newPage();
       const errors = [];
       page.on('pageerror', (error) => errors.push(error.message));
       await page.setContent(
           '<!doctype html><meta charset="utf-8"><body><div id="player"></div></body>');
       await page.addStyleTag({path: `${playerFiles}/asciinema-player.css`});
       await page.addScriptTag({path: `${playerFiles}/asciinema-player.min.js`});
       // Half a frame after the retrace's time: its frame, and nothing of the next.
       const time = (kRetrace + 0.5) * 1001 / 60000;
       const duration = await page.evaluate(async (cast, time) => {
         const player = window.AsciinemaPlayer.create(
             {data: cast}, document.getElementById('player'), {preload: true});
         await player.seek(time);
         await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
         return player.getDuration();
       }, run.cast, time);
       assert.equal(duration, 900 * 1001 / 60000);  // the time of the last event, Esc's retrace

       const expected = await brailleOfPng(page, run.png);
       assert.ok(expected.rows.join('').trim().length > 10, 'the PNG shows dots');
       assert.ok(expected.colours.length > 0);
       const screen = await playerScreen(page);
       assert.equal(screen.lines.length, kRows);
       const margin = ' '.repeat(kLeft);
       for (let row = 0; row < kTop; ++row) assert.equal(screen.lines[row].trim(), '', `row ${row}`);
       for (let row = 0; row < 21; ++row) {
         assert.equal(screen.lines[kTop + row].trimEnd(), (margin + run.text[row]).trimEnd(),
                      `picture row ${row}`);
       }
       for (let row = 21; row < 30; ++row) {
         assert.equal(screen.lines[kTop + row].trimEnd(),
                      (margin + expected.rows[row - 21]).trimEnd(), `strip row ${row}`);
       }
       assert.deepEqual(screen.colours, expected.colours);
       assert.deepEqual(errors, []);
       await page.close();
     });
