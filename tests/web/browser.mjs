// What the page's tests and measurements share: Debian's Chromium and Firefox ESR driven by
// puppeteer-core (Chromium over its DevTools protocol, Firefox over WebDriver BiDi), the page
// served from 127.0.0.1 by a small server of their own that notes every request, and the
// page's status.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.ADINTRO_PAGE || path.join(root, 'build-web/adintro.html');
export const capturePath =
    process.env.ADINTRO_CAPTURE || path.join(root, 'build/adintro-capture');

// A fresh headless Chromium with a profile of its own, removed on close. `extra` adds flags.
export async function launchBrowser(extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, ...extra,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.ADINTRO_CHROMIUM || '/usr/bin/chromium',
    ignoreDefaultArgs: true,
    args,
    pipe: true,
  });
  return removingProfileOnClose(browser, profile);
}

function removingProfileOnClose(browser, profile) {
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// A fresh headless Firefox with a profile of its own, removed on close. Besides puppeteer's own
// preferences (no updates, reports or safe browsing), every connection that is not to this
// machine goes to a proxy that isn't there, so nothing reaches the network. `prefs` adds
// preferences.
export async function launchFirefox(prefs = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'adintro-firefox-'));
  const nowhere = {host: '127.0.0.1', port: 9};
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.ADINTRO_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      'network.proxy.type': 1,
      'network.proxy.http': nowhere.host, 'network.proxy.http_port': nowhere.port,
      'network.proxy.ssl': nowhere.host, 'network.proxy.ssl_port': nowhere.port,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'browser.region.network.url': '',
      ...prefs,
    },
  });
  return removingProfileOnClose(browser, profile);
}

// The browsers the page is tested in, by name; each launcher takes what it adds to a fresh
// browser (Chromium's flags, Firefox's preferences).
export const browsers = {chromium: launchBrowser, firefox: launchFirefox};

// Serves the page (and nothing else) on 127.0.0.1 on a free port; resolves to the server,
// whose `requests` lists the path of every request it was sent.
export function servePage() {
  const requests = [];
  const server = http.createServer((request, response) => {
    const where = new URL(request.url, 'http://127.0.0.1').pathname;
    requests.push(where);
    if (where !== '/adintro.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    fs.createReadStream(pagePath).pipe(response);
  });
  server.requests = requests;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function pageAddress(server, query = '') {
  return `http://127.0.0.1:${server.address().port}/adintro.html${query}`;
}

export function fileAddress(query = '') {
  return `file://${pagePath}${query}`;
}

export const status = (page) => page.evaluate(() => window.adintro.status());

// Polls the page's status until `done(status)` holds; rejects after `seconds`.
export async function waitForStatus(page, done, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const s = await status(page);
    if (done(s)) return s;
    if (Date.now() > until) throw new Error(`status still ${JSON.stringify(s)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
