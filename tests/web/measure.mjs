// Measures the web page in Debian's Chromium (a benchmark: it reports figures and fails on
// nothing): the page's size raw and gzipped, the time from navigation to the first frame, and
// over 30 s of animation (kind 4, the fades cut short by a key, at scale 2) the main thread's
// busy time per second (CDP's Performance metrics, TaskDuration), the whole browser's CPU
// share (all its processes, from /proc) and the frame pacing: the animation frames that
// brought no new retrace, one, or two and more. For comparison, a bare page that only puts a
// 640 x 480 image on a 2D canvas at each animation frame. Run: node tests/web/measure.mjs.
import fs from 'node:fs';
import zlib from 'node:zlib';

import {launchBrowser, pagePath, pageAddress, servePage, status, waitForStatus} from './browser.mjs';

const kSeconds = 30;
const ticksPerSecond = 100;  // USER_HZ of /proc/<pid>/stat

// CPU seconds of a process and all its descendants.
function cpuSeconds(rootPid) {
  const parents = new Map(), times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // the process ended meanwhile
    }
  }
  let ticks = 0;
  for (const [pid, t] of times) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === rootPid) {
        ticks += t;
        break;
      }
    }
  }
  return ticks / ticksPerSecond;
}

// Records, at every animation frame, the retrace the page shows. Installed before the page's
// own script, this callback runs first in each frame, so it sees what the frame before showed.
function recordPacing() {
  window.pacing = [];
  const record = () => {
    if (window.adintro) window.pacing.push(window.adintro.status().retrace);
    requestAnimationFrame(record);
  };
  requestAnimationFrame(record);
}

const bare = `data:text/html,<canvas id=c width=640 height=480 style="width:1280px"></canvas><script>
  const x = c.getContext('2d'), image = x.createImageData(640, 480), p = new Uint32Array(image.data.buffer);
  let n = 0;
  (function frame() { p.fill(0xFF000000 | n++ & 0xFF); x.putImageData(image, 0, 0); requestAnimationFrame(frame); })();
</script>`;

async function measure(flags, address, animate) {
  const browser = await launchBrowser(flags);
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1100});
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await page.evaluateOnNewDocument(recordPacing);
  await page.goto(address);
  const result = {};
  if (animate) {
    const first = await waitForStatus(page, (s) => s.firstFrameMs !== null);
    result.renderer = first.renderer;
    result.firstFrameMs = first.firstFrameMs;
    await waitForStatus(page, (s) => s.retrace >= 30);
    await page.keyboard.press('Space');
  }
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const taskDuration = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  const start = {wall: performance.now(), task: await taskDuration(), cpu: cpuSeconds(pid),
                 frame: await page.evaluate(() => window.pacing.length)};
  await new Promise((resolve) => setTimeout(resolve, kSeconds * 1000));
  const end = {wall: performance.now(), task: await taskDuration(), cpu: cpuSeconds(pid),
               pacing: await page.evaluate(() => window.pacing)};
  const seconds = (end.wall - start.wall) / 1000;
  result.mainThreadMsPerSecond = (end.task - start.task) * 1000 / seconds;
  result.browserCpuPercent = (end.cpu - start.cpu) * 100 / seconds;
  if (animate) {
    const counts = [0, 0, 0];
    const shown = end.pacing.slice(start.frame);
    for (let i = 1; i < shown.length; ++i) counts[Math.min(2, shown[i] - shown[i - 1])]++;
    result.frames = shown.length - 1;
    result.framesWithNoNewRetrace = counts[0];
    result.framesWithOne = counts[1];
    result.framesWithTwoOrMore = counts[2];
    result.stillRunning = (await status(page)).exitCode === null;
  }
  await browser.close();
  return result;
}

const html = fs.readFileSync(pagePath);
console.log(JSON.stringify({
  pageBytes: html.length,
  pageBytesGzipped: zlib.gzipSync(html, {level: 9}).length,
}));
// The arguments choose among webgl, 2d and bare; all three by default.
const chosen = process.argv.slice(2);
const server = await servePage();
for (const [name, flags] of [['webgl', ['--enable-unsafe-swiftshader']],
                             ['2d', ['--disable-3d-apis']]]) {
  if (chosen.length && !chosen.includes(name)) continue;
  const address = pageAddress(server, name === 'webgl' ? '?4#webgl' : '?4');
  console.log(JSON.stringify({page: name, ...await measure(flags, address, true)}));
}
if (!chosen.length || chosen.includes('bare')) {
  console.log(JSON.stringify({page: 'bare 640 x 480 putImageData', ...await measure([], bare, false)}));
}
server.close();
