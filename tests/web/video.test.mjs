// The capture tool's videos for the web in Debian's Chromium: the .mp4 (H.264) and the .webm
// (VP9) each play in a <video> element to their end, at their full size, served from
// 127.0.0.1 as a web server serves a file, ranges included.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {capturePath, launchBrowser} from './browser.mjs';

// Two seconds of the animation: retraces 757 to 876, a frame each.
const kFrom = 757;
const kTo = 876;
const kFrames = kTo - kFrom + 1;
const kTypes = {'.mp4': 'video/mp4', '.webm': 'video/webm'};

// Serves the files of `dir` on 127.0.0.1, with byte ranges as a player asks for them.
function serveFolder(dir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, name);
    if (name === 'index.html') {
      response.writeHead(200, {'Content-Type': 'text/html'}).end('<!doctype html><body></body>');
      return;
    }
    if (!kTypes[path.extname(name)] || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const size = fs.statSync(file).size;
    const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range || '');
    const start = range ? Number(range[1]) : 0;
    const end = range && range[2] ? Number(range[2]) : size - 1;
    response.writeHead(range ? 206 : 200, {
      'Content-Type': kTypes[path.extname(name)],
      'Content-Length': end - start + 1,
      'Accept-Ranges': 'bytes',
      ...(range ? {'Content-Range': `bytes ${start}-${end}/${size}`} : {}),
    });
    fs.createReadStream(file, {start, end}).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('the videos in Chromium', () => {
  let browser;
  let server;
  let dir;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-video-test-'));
    for (const extension of Object.keys(kTypes)) {
      const run = spawnSync(capturePath, [
        '--time', '12:00:00.00', '--video', path.join(dir, `clip${extension}`), '--from',
        String(kFrom), '--to', String(kTo), '--max-retraces', String(kTo), '--', '4',
      ], {encoding: 'utf8'});
      assert.equal(run.status, 124, run.stderr);  // cut by --max-retraces, as asked
    }
    server = await serveFolder(dir);
    browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    fs.rmSync(dir, {recursive: true, force: true});
  });

  for (const extension of Object.keys(kTypes)) {
    test(`the ${extension} plays to its end at 1280 x 960`, async () => {
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
      const played = await page.evaluate((source) => new Promise((resolve) => {
        const video = document.createElement('video');
        video.muted = true;
        let frames = 0;
        const count = () => {
          ++frames;
          video.requestVideoFrameCallback(count);
        };
        video.requestVideoFrameCallback(count);
        const report = (event) => resolve({
          event,
          error: video.error && video.error.message,
          width: video.videoWidth,
          height: video.videoHeight,
          duration: video.duration,
          frames,
        });
        video.addEventListener('ended', () => report('ended'));
        video.addEventListener('error', () => report('error'));
        setTimeout(() => report('timeout'), 30000);
        video.src = source;
        document.body.append(video);
        video.play().catch((error) => resolve({event: 'play refused', error: error.message}));
      }), `clip${extension}`);
      await page.close();
      assert.equal(played.event, 'ended', JSON.stringify(played));
      assert.equal(played.width, 1280);
      assert.equal(played.height, 960);
      assert.ok(Math.abs(played.duration - kFrames * 1001 / 60000) < 0.002,
                `duration ${played.duration}`);
      assert.ok(played.frames > 0, 'no frame was presented');
    });
  }
});
