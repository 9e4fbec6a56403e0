// The web page end to end in Debian's Chromium and Firefox ESR: served from 127.0.0.1 and
// opened from file://, read through its status, its canvas pixels and its elements, compared
// with the capture tool's PNGs and text screen.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {browsers, capturePath, fileAddress, pageAddress, servePage, status,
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

// Runs the capture tool, kind 4, from the page's start time; returns the PNGs by name, and as
// `text` the text screen the run ended on, if it ended. A run without keys that end it is cut
// off after the last retrace wanted.
function capture(startTime, pngs, keys = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-web-test-'));
  const args = ['--time', startTime, ...keys.flatMap((key) => ['--key', key]),
                '--text', `${dir}/text.txt`];
  for (const [name, when] of Object.entries(pngs)) args.push('--png', `${when}:${dir}/${name}.png`);
  const last = Math.max(...Object.values(pngs).filter(Number.isInteger));
  if (Number.isFinite(last)) args.push('--max-retraces', String(last + 1));
  spawnSync(capturePath, [...args, '--', '4'], {stdio: ['ignore', 'ignore', 'inherit']});
  const files = {};
  for (const name of Object.keys(pngs)) files[name] = fs.readFileSync(`${dir}/${name}.png`);
  if (fs.existsSync(`${dir}/text.txt`)) files.text = fs.readFileSync(`${dir}/text.txt`, 'utf8');
  fs.rmSync(dir, {recursive: true, force: true});
  return files;
}

async function openPage(browser, address, viewport = {width: 1400, height: 1100}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  page.errors = errors;
  return page;
}

// Where the screen, the bar under it and the page's own room lie, in CSS pixels.
function boxes(page) {
  return page.evaluate(async () => {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const room = document.documentElement;
    return {screen: box('screen'), bar: box('bar'), ratio: devicePixelRatio,
            room: {width: room.clientWidth, height: room.clientHeight}};
  });
}

// Whether an element is shown: not hidden itself nor by any element around it.
const shown = (page, selector) => page.$eval(selector, (e) => e.checkVisibility());

// Chromium's flags and Firefox's preferences for each way of drawing the screen. Firefox
// without a GPU offers no WebGL here, so it draws with the 2D canvas only.
const renderers = {
  chromium: {webgl: ['--enable-unsafe-swiftshader'], '2d': ['--disable-3d-apis']},
  firefox: {'2d': {'webgl.disabled': true}},
};

let server;
before(async () => {
  server = await servePage();
});
after(() => server.close());

for (const [browserName, launch] of Object.entries(browsers)) {
  for (const [renderer, extra] of Object.entries(renderers[browserName])) {
    describe(`the page in ${browserName} drawn with ${renderer}`, () => {
      let browser;
      before(async () => {
        browser = await launch(extra);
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

  describe(`the page in ${browserName}`, () => {
    let browser;
    before(async () => {
      browser = await launch();
    });
    after(() => browser.close());

    test('from file://, M then a key: the text screen holds the picture and the credits line, ' +
             'exit code 0, and it is on the page as text; then it plays again',
         async () => {
           const page = await openPage(browser, fileAddress('?4'));
           await waitForStatus(page, (s) => s.retrace >= 30);
           assert.ok(await shown(page, '#keys'));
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

           // The same text screen as text: the capture tool's rows (without their trailing
           // blanks), and the standard output's line where the page's screen shows it.
           const text = await page.$eval('#text', (e) => e.textContent);
           const expected = pngs.text.split('\n').map((row) => row.trimEnd());
           const differing = text.split('\n').filter((row, i) => row !== (expected[i] ?? ''));
           assert.deepEqual(differing, [kClosingText.trim()]);
           assert.ok(text.includes('Lumen · Grotto · Online'), text);
           // Shown to screen readers, and what selecting it copies; laid over the canvas.
           assert.ok(await shown(page, '#text'));
           assert.equal(await page.$eval('#text', (e) => e.closest('[aria-hidden="true"]')), null);
           const selected = await page.evaluate(() => {
             getSelection().selectAllChildren(document.getElementById('text'));
             return getSelection().toString();
           });
           assert.ok(selected.includes(kClosingText.trim()), selected);
           const layer = await page.evaluate(() => [
             document.getElementById('text').getBoundingClientRect().toJSON(),
             document.getElementById('screen').getBoundingClientRect().toJSON()]);
           for (const side of ['left', 'top', 'right', 'bottom']) {
             assert.ok(Math.abs(layer[0][side] - layer[1][side]) < 0.5, `${side}: ${JSON.stringify(layer)}`);
           }
           assert.equal(await shown(page, '#keys'), false);

           await page.click('#replay');
           const again = await waitForStatus(page, (s) => s.retrace >= 10);
           assert.equal(again.exitCode, null);
           assert.equal(again.output, '');
           assert.equal(await shown(page, '#text'), false);
           assert.ok(await shown(page, '#keys'));
           assert.deepEqual(page.errors, []);
           await page.close();
         });

    test('Ctrl+Pause is Ctrl-Break: the program ends with 255 as it writes, without the credits ' +
             'and without the closing text',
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
           // Ended in text mode, before the closing text: the text screen is the picture alone.
           const text = await page.$eval('#text', (e) => e.textContent);
           assert.ok(text.includes('Lumen · Grotto · Online'), text);
           assert.ok(!text.includes(kClosingText.trim()), text);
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

    test('says what it is and asks for nothing but the page: a title, an icon of its own ' +
             'inside it, and no request that fails',
         async () => {
           const requestsBefore = server.requests.length;
           const failures = [];
           const page = await browser.newPage();
           page.on('requestfailed', (request) => failures.push(`${request.url()} failed`));
           page.on('response', (response) => {
             if (response.status() >= 400) failures.push(`${response.url()}: ${response.status()}`);
           });
           await page.goto(pageAddress(server, '?4'));
           await waitForStatus(page, (s) => s.retrace >= 30);
           // Esc cuts the fades short, and the animation's first frame reads it and ends.
           await page.keyboard.press('Escape');
           await waitForStatus(page, (s) => s.exitCode === 0);
           await new Promise((resolve) => setTimeout(resolve, 500));  // a late icon request
           assert.deepEqual(failures, []);
           assert.deepEqual(server.requests.slice(requestsBefore), ['/adintro.html']);
           assert.match(await page.title(), /^adintro: .*DOS advertisement intro/);
           const icon = await page.evaluate(async () => {
             const link = document.querySelector('link[rel~="icon"]');
             const image = new Image();
             image.src = link.href;
             await image.decode();
             return {scheme: link.href.slice(0, 15), width: image.width, height: image.height};
           });
           assert.deepEqual(icon, {scheme: 'data:image/png;', width: 32, height: 32});
           await page.close();
         });

    if (browserName === 'chromium') {
      test('on a phone (390 x 844, touch, device pixel ratio 3) a tap is Space and the buttons ' +
               'under the screen are M and Esc; after the end they are gone, and back for the next run',
           async () => {
             const page = await browser.newPage();
             await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                                     isMobile: true});
             await page.goto(pageAddress(server, '?4'));
             await waitForStatus(page, (s) => s.retrace >= 30);
             assert.ok(await shown(page, '#touch-keys'));
             assert.match(await page.$eval('#touch-help', (e) => e.textContent), /tap = Space/);
             assert.equal(await shown(page, '#keys'), false);
             await page.tap('#screen');  // cuts the fades short
             const animating = await waitForStatus(page, (s) => s.retrace >= 60);
             await page.tap('#key-m');
             await waitForStatus(page, (s) => s.retrace >= animating.retrace + 30);
             assert.equal((await status(page)).exitCode, null);  // the credits line waits for a key
             await page.tap('#key-esc');
             const end = await waitForStatus(page, (s) => s.exitCode !== null, 5);
             assert.equal(end.exitCode, 0);
             assert.equal(end.output, kClosingText);
             // Fades cut short at retrace 30 or so: the text screen came long before the fades end.
             assert.ok(end.retrace < kFirstAnimationFrame, `ended at retrace ${end.retrace}`);
             assert.equal(await shown(page, '#touch-keys'), false);
             assert.equal(await shown(page, '#touch-help'), false);
             assert.ok(await shown(page, '#replay'));
             await page.tap('#replay');
             await waitForStatus(page, (s) => s.exitCode === null && s.retrace >= 10);
             assert.ok(await shown(page, '#touch-keys'));
             await page.close();
           });
    }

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

    test('where a whole scale in device pixels fills at least 80% of the room, the screen ' +
             'keeps the largest; elsewhere it takes all the room it has, and only that',
         async () => {
           const page = await openPage(browser, pageAddress(server));
           // Width, height, device pixel ratio, and the whole scale expected, or 0 where the
           // room leaves none: 1.56 fits at 1000 x 800, 1.9 at 1220 x 1000, 0.6 at 400 x 300.
           // The width alone limits it at 800 x 2000 (1.25: scale 1 fills exactly 80%) and at
           // 810 x 2000 (1.27: 79%).
           for (const [width, height, ratio, scale] of [
                    [700, 560, 1, 1], [1400, 1100, 1, 2], [700, 560, 2, 2], [1000, 800, 1.5, 2],
                    [2000, 1500, 1, 3], [800, 2000, 1, 1], [810, 2000, 1, 0], [1000, 800, 1, 0],
                    [1220, 1000, 1, 0], [400, 300, 1, 0], [300, 200, 1, 0]]) {
             await page.setViewport({width, height, deviceScaleFactor: ratio});
             const {screen, bar, room} = await boxes(page);
             const what = `${width} x ${height} at ${ratio}: ${JSON.stringify({screen, bar})}`;
             // Whole, under the bar and never under it, inside the room.
             assert.ok(screen.left >= 0 && screen.top >= 0, what);
             assert.ok(screen.right <= room.width && bar.bottom <= room.height, what);
             assert.ok(screen.bottom <= bar.top, what);
             // Aspect kept, to a device pixel.
             assert.ok(Math.abs(screen.width * 3 - screen.height * 4) * ratio < 4 + 0.01, what);
             if (scale) {
               assert.ok(Math.abs(screen.width * ratio - 640 * scale) < 0.01, what);
               assert.ok(Math.abs(screen.height * ratio - 480 * scale) < 0.01, what);
             } else {
               // All the width, or all the height that the bar leaves, to a device pixel.
               const spare = Math.min(room.width - screen.width,
                                      room.height - bar.height - screen.height);
               assert.ok(spare * ratio < 1 + 0.01, what);
             }
           }
           await page.close();
         });

    test('scaled by other than a whole number, the screen is drawn nearest-neighbour: the ' +
             'browser shows no colour that the canvas does not hold',
         async () => {
           const page = await openPage(browser, pageAddress(server, '?4'));
           await waitForStatus(page, (s) => s.retrace >= 10);
           // Esc cuts the fades short, and the animation's first frame reads it and ends.
           await page.keyboard.press('Escape');
           await waitForStatus(page, (s) => s.exitCode === 0);
           // About 1.56 and 0.56 times the text screen's 640 x 400.
           for (const viewport of [{width: 1000, height: 800}, {width: 400, height: 300}]) {
             await page.setViewport(viewport);
             await boxes(page);
             const shot = await page.screenshot({encoding: 'base64'});
             const colours = await page.evaluate(async (png) => {
               const pixels = (source, x, y, width, height) => {
                 const canvas = document.createElement('canvas');
                 canvas.width = source.width;
                 canvas.height = source.height;
                 const context = canvas.getContext('2d');
                 context.drawImage(source, 0, 0);
                 const data = context.getImageData(x, y, width, height).data;
                 const seen = new Set();
                 for (let i = 0; i < data.length; i += 4) {
                   seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
                 }
                 return seen;
               };
               const screen = document.getElementById('screen');
               const own = pixels(screen, 0, 0, screen.width, screen.height);
               const image = new Image();
               image.src = 'data:image/png;base64,' + png;
               await image.decode();
               // The screen's pixels in the screenshot, a device pixel in from every edge.
               const box = screen.getBoundingClientRect(), ratio = devicePixelRatio;
               const left = Math.ceil(box.left * ratio) + 1, top = Math.ceil(box.top * ratio) + 1;
               const shown = pixels(image, left, top, Math.floor(box.right * ratio) - 1 - left,
                                    Math.floor(box.bottom * ratio) - 1 - top);
               return {own: own.size, foreign: [...shown].filter((c) => !own.has(c)).length};
             }, shot);
             assert.ok(colours.own >= 2, JSON.stringify(colours));
             assert.equal(colours.foreign, 0, `${viewport.width} x ${viewport.height}`);
           }
           await page.close();
         });

    const smallRooms = [{width: 400, height: 300}];
    if (browserName === 'chromium') {
      smallRooms.push({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                       isMobile: true});
    }
    for (const viewport of smallRooms) {
      test(`at ${viewport.width} x ${viewport.height}${viewport.hasTouch ? ' (a phone)' : ''} the ` +
               'screen lies wholly in the window and fills at least 80% of its width or height',
           async () => {
             const page = await openPage(browser, pageAddress(server, '?4'), viewport);
             await waitForStatus(page, (s) => s.retrace >= 10);
             const {screen, bar, room} = await boxes(page);
             const what = JSON.stringify({screen, bar, room});
             assert.ok(screen.left >= 0 && screen.top >= 0, what);
             assert.ok(screen.right <= room.width && screen.bottom <= bar.top, what);
             assert.ok(bar.bottom <= room.height, what);
             assert.ok(screen.width >= 0.8 * room.width || screen.height >= 0.8 * room.height, what);
             // On a phone in portrait the screen spans the width.
             if (viewport.hasTouch) assert.ok(screen.width >= room.width - 1 / 3, what);
             await page.close();
           });
    }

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
}
