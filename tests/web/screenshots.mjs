// Screenshots of the web page to look at (not a test: it checks nothing): in Chromium and
// Firefox, at 400 x 300, at a desktop size, and (Chromium's emulation) on a phone in portrait,
// 390 x 844 at device pixel ratio 3 with touch; each during the animation and after the end.
// Run: node tests/web/screenshots.mjs [DIR] (build-web/screenshots by default).
import fs from 'node:fs';
import path from 'node:path';

import {browsers, pageAddress, pagePath, servePage, waitForStatus} from './browser.mjs';

const dir = process.argv[2] || path.join(path.dirname(pagePath), 'screenshots');
const sizes = [
  {name: '400x300', viewport: {width: 400, height: 300}},
  {name: '1280x800', viewport: {width: 1280, height: 800}},
  {name: 'phone-390x844', viewport: {width: 390, height: 844, deviceScaleFactor: 3,
                                     hasTouch: true, isMobile: true},
   only: 'chromium'},
];

fs.mkdirSync(dir, {recursive: true});
const server = await servePage();
for (const [name, launch] of Object.entries(browsers)) {
  const browser = await launch();
  for (const size of sizes) {
    if (size.only && size.only !== name) continue;
    const page = await browser.newPage();
    await page.setViewport(size.viewport);
    await page.goto(pageAddress(server, '?4'));
    await waitForStatus(page, (s) => s.retrace >= 30);
    await page.keyboard.press('KeyX');  // the fades cut short
    await waitForStatus(page, (s) => s.retrace >= 200);
    const shot = (when) => path.join(dir, `${name}-${size.name}-${when}.png`);
    await page.screenshot({path: shot('animation')});
    await page.keyboard.press('Escape');
    await waitForStatus(page, (s) => s.exitCode !== null);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    await page.screenshot({path: shot('end')});
    console.log(shot('animation'));
    console.log(shot('end'));
    await page.close();
  }
  await browser.close();
}
server.close();
