// The web page end to end in Debian's Chromium: served from 127.0.0.1 and opened from file://,
// read through its status and its canvas pixels, compared with the capture tool's PNGs.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {capturePath, fileAddress, launchBrowser, pageAddress, servePage, status,
        waitForStatus} from './browser.mjs';

const kClosingText = '\r\nCoded by : Riri, Rezovudav\r\n';
const kFirstAnimationFrame = 757;

// Copies the canvas's pixels, as the page shows them now, into the page's window, and returns
// the status at that moment (the retrace whose frame the canvas holds).
function snapshot(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    window.testSnapshot = context.getImageData(0, 0, copy.width, copy.height);
    return window.adintro.status();
  });
}

// The pixels of the last snapshot that differ from a PNG (their RGB), or -1 for another size;
// with `byCell`, the 8 x 16 cells in which they lie instead, as "row,column".
function differingPixels(page, png, byCell = false) {
  return page.evaluate(async (base64, byCell) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const shot = window.testSnapshot;
    if (image.width !== shot.width || image.height !== shot.height) return -1;
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const expected = context.getImageData(0, 0, image.width, image.height).data;
    let differing = 0;
    const cells = new Set();
    for (let i = 0; i < expected.length; i += 4) {
      if (expected[i] !== shot.data[i] || expected[i + 1] !== shot.data[i + 1] ||
          expected[i + 2] !== shot.data[i + 2]) {
        ++differing;
        const pixel = i / 4;
        cells.add(`${Math.floor(pixel / image.width / 16)},${Math.floor(pixel % image.width / 8)}`);
      }
    }
    return byCell ? [...cells] : differing;
  }, png.toString('base64'), byCell);
}

// Runs the capture tool, kind 4, from the page's start time; returns the PNGs by name. A run
// without keys that end it is cut off after the last retrace wanted.
function capture(startTime, pngs, keys = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-web-test-'));
  const args = ['--time', startTime, ...keys.flatMap((key) => ['--key', key])];
  for (const [name, when] of Object.entries(pngs)) args.push('--png', `${when}:${dir}/${name}.png`);
  const last = Math.max(...Object.values(pngs).filter(Number.isInteger));
  if (Number.isFinite(last)) args.push('--max-retraces', String(last + 1));
  spawnSync(capturePath, [...args, '--', '4'], {stdio: ['ignore', 'ignore', 'inherit']});
  const files = {};
  for (const name of Object.keys(pngs)) files[name] = fs.readFileSync(`${dir}/${name}.png`);
  fs.rmSync(dir, {recursive: true, force: true});
  return files;
}

async function openPage(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1100});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  page.errors = errors;
  return page;
}

let server;
before(async () => {
  server = await servePage();
});
after(() => server.close());

for (const renderer of ['webgl', '2d']) {
  describe(`the page drawn with ${renderer}`, () => {
    let browser;
    before(async () => {
      browser = await launchBrowser(renderer === 'webgl' ? ['--enable-unsafe-swiftshader'] :
                                                           ['--disable-3d-apis']);
    });
    after(() => browser.close());

    test('?4 plays kind 4, and the canvas at a retrace is the capture tool\'s PNG of it',
         async () => {
           const page = await openPage(browser, pageAddress(server, renderer === 'webgl' ? '?4#webgl' : '?4'));
           const fade = await waitForStatus(page, (s) => s.retrace >= 100).then(() => snapshot(page));
           assert.equal(fade.renderer, renderer);
           const fadePngs = capture(fade.startTime, {fade: fade.retrace});
           assert.equal(await differingPixels(page, fadePngs.fade), 0, `retrace ${fade.retrace}`);
           await waitForStatus(page, (s) => s.retrace >= kFirstAnimationFrame + 60);
           const animation = await snapshot(page);
           const pngs = capture(animation.startTime, {animation: animation.retrace});
           assert.equal(await differingPixels(page, pngs.animation), 0,
                        `retrace ${animation.retrace}`);
           assert.deepEqual(page.errors, []);
           await page.close();
         });
  });
}

describe('the page in a browser', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser.close());

  test('from file://, M then a key: the text screen holds the picture and the credits line, ' +
           'exit code 0; then it plays again',
       async () => {
         const page = await openPage(browser, fileAddress('?4'));
         await waitForStatus(page, (s) => s.retrace >= 30);
         await page.keyboard.down('Shift');
         await page.keyboard.press('KeyM');
         await page.keyboard.up('Shift');
         await waitForStatus(page, (s) => s.retrace >= 60);  // the credits line is shown
         await page.keyboard.press('KeyX');
         const end = await waitForStatus(page, (s) => s.exitCode !== null);
         assert.equal(end.exitCode, 0);
         assert.equal(end.output, kClosingText);
         // The capture tool's standard output is no console: its text screen is the picture
         // alone. The page's differs from it in one row only, the credits line's 26 cells.
         await snapshot(page);
         const pngs = capture(end.startTime, {end: 'end'}, ['100:M', '200:x']);
         const cells = (await differingPixels(page, pngs.end, true)).map((c) => c.split(',').map(Number));
         const rows = new Set(cells.map(([row]) => row));
         assert.equal(rows.size, 1, `cells ${cells}`);
         assert.ok(cells.every(([, column]) => column < 26), `cells ${cells}`);
         assert.ok(cells.length >= 20, `cells ${cells}`);
         assert.match(await page.$eval('#status', (e) => e.textContent), /exit code 0/);

         await page.click('#replay');
         const again = await waitForStatus(page, (s) => s.retrace >= 10);
         assert.equal(again.exitCode, null);
         assert.equal(again.output, '');
         assert.deepEqual(page.errors, []);
         await page.close();
       });

  test('Ctrl+Pause is Ctrl-Break: the program ends with 255 as it writes, without the credits',
       async () => {
         const page = await openPage(browser, pageAddress(server, '?4'));
         await waitForStatus(page, (s) => s.retrace >= 30);
         await page.keyboard.down('Control');
         await page.keyboard.press('Pause');
         await page.keyboard.up('Control');
         await page.keyboard.press('Escape');
         const end = await waitForStatus(page, (s) => s.exitCode !== null);
         assert.equal(end.exitCode, 255);
         assert.equal(end.output, '');
         await page.close();
       });

  test('Ctrl+C is the intro\'s key, and a second one within two seconds ends it with 255',
       async () => {
         const ctrlC = async () => {
           await page.keyboard.down('Control');
           await page.keyboard.press('KeyC');
           await page.keyboard.up('Control');
         };
         const page = await openPage(browser, pageAddress(server, '?4'));
         const start = await waitForStatus(page, (s) => s.retrace >= 30);
         await ctrlC();
         // 2.5 s later: the intro went on, and this Ctrl-C is a first one again.
         const later = await waitForStatus(page, (s) => s.retrace >= start.retrace + 150);
         assert.equal(later.exitCode, null);
         await ctrlC();
         await ctrlC();
         const end = await waitForStatus(page, (s) => s.exitCode !== null);
         assert.equal(end.exitCode, 255);
         assert.equal(end.output, '');
         assert.deepEqual(page.errors, []);
         await page.close();
       });

  test('on a touch screen a tap is Space and the buttons under the screen are M and Esc',
       async () => {
         const page = await browser.newPage();
         await page.setViewport({width: 800, height: 600, hasTouch: true, isMobile: true});
         await page.goto(pageAddress(server, '?4'));
         await waitForStatus(page, (s) => s.retrace >= 30);
         await page.tap('#screen');  // cuts the fades short
         const animating = await waitForStatus(page, (s) => s.retrace >= 60);
         assert.equal(await page.$eval('#touch-keys', (e) => e.hidden), false);
         await page.tap('#key-m');
         await waitForStatus(page, (s) => s.retrace >= animating.retrace + 30);
         assert.equal((await status(page)).exitCode, null);  // the credits line waits for a key
         await page.tap('#key-esc');
         const end = await waitForStatus(page, (s) => s.exitCode !== null, 5);
         assert.equal(end.exitCode, 0);
         assert.equal(end.output, kClosingText);
         // Fades cut short at retrace 30 or so: the text screen came long before the fades end.
         assert.ok(end.retrace < kFirstAnimationFrame, `ended at retrace ${end.retrace}`);
         await page.close();
       });

  test('WebGL drawn in software gives way to the 2D canvas, and is taken where a GPU draws it',
       async () => {
         const page = await openPage(browser, pageAddress(server, '?4'));
         await waitForStatus(page, (s) => s.retrace >= 10);
         const software = await page.evaluate(() => {
           const gl = document.createElement('canvas').getContext('webgl');
           if (!gl) return true;
           const info = gl.getExtension('WEBGL_debug_renderer_info');
           const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
           return /swiftshader|llvmpipe|softpipe|software/i.test(name);
         });
         assert.equal((await page.evaluate(() => window.adintro.status())).renderer,
                      software ? '2d' : 'webgl');
         await page.close();
       });

  test('Alt+Enter and the button under the screen toggle fullscreen', async () => {
    const page = await openPage(browser, pageAddress(server, '?4'));
    await waitForStatus(page, (s) => s.retrace >= 10);
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
    await page.close();
  });

  test('a resized viewport keeps a whole scale, the largest that fits, in device pixels',
       async () => {
         const page = await openPage(browser, pageAddress(server));
         for (const [width, height, ratio, scale] of [
                  [700, 560, 1, 1], [1400, 1100, 1, 2], [700, 560, 2, 2], [1000, 800, 1.5, 2],
                  [2000, 1500, 1, 3], [300, 200, 1, 1]]) {
           await page.setViewport({width, height, deviceScaleFactor: ratio});
           const shown = await page.evaluate(async () => {
             await new Promise((resolve) => requestAnimationFrame(resolve));
             const box = document.getElementById('screen').getBoundingClientRect();
             return [box.width * devicePixelRatio, box.height * devicePixelRatio];
           });
           const what = `${width} x ${height} at ${ratio}`;
           assert.ok(Math.abs(shown[0] - 640 * scale) < 0.01, `${what}: ${shown}`);
           assert.ok(Math.abs(shown[1] - 480 * scale) < 0.01, `${what}: ${shown}`);
         }
         await page.close();
       });

  test('a hidden page stands still and goes on where it was', async () => {
    const page = await openPage(browser, pageAddress(server, '?4'));
    await waitForStatus(page, (s) => s.retrace >= 30);
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await status(page);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.ok((await status(page)).retrace <= hidden.retrace + 1);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await page.bringToFront();
    const shown = await waitForStatus(page, (s) => s.retrace > hidden.retrace + 1);
    // It goes on from its own time, not the wall clock's (which would be 120 retraces on).
    assert.ok(shown.retrace < hidden.retrace + 60, `${hidden.retrace} -> ${shown.retrace}`);
    await other.close();
    await page.close();
  });
});
