// What the browser test and the browser bench share: the ranking server serving the page from a
// temporary data folder on a free loopback port, the system's Chromium kept off the network, a
// page opened as a phone, and a finger that taps what the game's own status says is on screen.
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

export function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// quilbyfardon-server --web PAGE on 127.0.0.1 and a free port, its database, keys and log in a
// fresh temporary folder (removed by stop()).
export async function startServer({server, page, config}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-web-'));
  const portFile = path.join(dir, 'port');
  const log = fs.openSync(path.join(dir, 'server.log'), 'a');
  const key = () => crypto.randomBytes(24).toString('base64url');
  const child = spawn(server, ['--listen', '127.0.0.1:0', '--db', `sqlite:${dir}/ranking.db`, '--config', config,
                               '--port-file', portFile, '--web', page],
                      {env: {...process.env, QF_APP_KEY: key(), QF_CLIENT_KEY: key()}, stdio: ['ignore', log, log]});
  let exited = null;
  child.on('exit', (code, signal) => { exited = signal || code; });
  const deadline = Date.now() + 20000;
  while (!(fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').trim())) {
    if (exited !== null || Date.now() > deadline) {
      const tail = fs.readFileSync(path.join(dir, 'server.log'), 'utf8').split('\n').slice(-8).join('\n');
      throw new Error(`the ranking server did not start (${exited ?? 'timed out'}):\n${tail}`);
    }
    await sleep(50);
  }
  const port = Number(fs.readFileSync(portFile, 'utf8').trim());
  return {
    dir,
    url: `http://127.0.0.1:${port}/`,
    db: path.join(dir, 'ranking.db'),
    async stop() {
      if (exited === null) {
        child.kill('SIGTERM');
        await Promise.race([new Promise((r) => child.on('exit', r)), sleep(5000)]);
        if (exited === null) child.kill('SIGKILL');
      }
      fs.closeSync(log);
      fs.rmSync(dir, {recursive: true, force: true});
    },
  };
}

// Chromium, headless, with nothing of its own going to the network: no updates, sync, metrics
// or lookups, and every host name but the loopback left unresolved.
export async function launchBrowser() {
  const args = [
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--disable-domain-reliability',
    '--disable-client-side-phishing-detection', '--metrics-recording-only', '--disable-breakpad',
    '--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  ];
  // Chromium's sandbox refuses to start as root
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args});
}

// A new page in a fresh browser context (its own storage: a new player) as a phone: 390x844 CSS
// pixels at 3 device pixels each, with touch, the browser's language set to `lang`.
export async function openPhone(browser, {lang = 'en-US'} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await page.evaluateOnNewDocument((tag) => {
    Object.defineProperty(navigator, 'language', {get: () => tag});
    Object.defineProperty(navigator, 'languages', {get: () => [tag]});
  }, lang);
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => {
    // (Chromium's note on a touch it would not let the page cancel is about the test's finger)
    if (m.type() === 'error' && !m.text().startsWith('Ignored attempt to cancel')) problems.push('console: ' + m.text());
  });
  return {context, page, problems, game: new Game(page)};
}

// The game in a page, seen through its read-only status (Module.qfStatus()) and played by touch.
export class Game {
  constructor(page) {
    this.page = page;
  }

  // Navigates (or reloads) and waits for the first drawn frame; fails on the page's error line.
  async load(url) {
    if (url) await this.page.goto(url, {waitUntil: 'load'});
    else await this.page.reload({waitUntil: 'load'});
    await this.page.waitForFunction(
        () => (window.Module && Module.qfFrames > 0 && Module.qfStatus) ||
              document.getElementById('message').style.display === 'block',
        {timeout: 20000});
    const error = await this.page.evaluate(() => {
      const m = document.getElementById('message');
      return m.style.display === 'block' ? m.textContent : '';
    });
    if (error) throw new Error('the page shows: ' + error);
    return this.page.evaluate(() => Module.qfFirstFrameMs);
  }

  status() {
    return this.page.evaluate(() => Module.qfStatus());
  }

  // Waits until `test(status)` holds; the error says what was awaited and what the game showed.
  async until(what, test, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    let s;
    for (;;) {
      s = await this.status();
      if (test(s)) return s;
      if (Date.now() > deadline) break;
      await sleep(30);
    }
    const shown = {scene: s.scene, state: s.state, buttons: s.buttons.map((b) => b.name), ranking: s.ranking,
                   option: s.option, shop: s.shop, share: s.share};
    throw new Error(`waited ${timeoutMs} ms for ${what}; the game shows ${JSON.stringify(shown)}`);
  }

  // Canvas units (origin bottom-left of the game's picture, y up) -> page CSS pixels.
  toPage(x, y) {
    return this.page.evaluate((gx, gy) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const logicalH = Module.qfLogicalHeight || c.height;
      return {x: r.left + gx * r.width / c.width, y: r.top + (logicalH - gy) * r.height / c.height};
    }, x, y);
  }

  async tapAt(x, y) {
    const p = await this.toPage(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  // Taps the shown button of that name once it is in reach.
  async tap(name, timeoutMs = 10000) {
    const s = await this.until(`the button "${name}"`, (st) => st.buttons.some((b) => b.name === name), timeoutMs);
    const b = s.buttons.find((x) => x.name === name);
    await this.tapAt(b.x, b.y);
    return s;
  }

  // One finger put down at `from`, moved to `to` in `steps` animation frames, held a frame, lifted.
  async drag(from, to, steps = 12) {
    const a = await this.toPage(from.x, from.y);
    const b = await this.toPage(to.x, to.y);
    const frame = () => this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    await this.page.touchscreen.touchStart(a.x, a.y);
    await frame();
    for (let i = 1; i <= steps; ++i) {
      await this.page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
      await frame();
    }
    await frame();
    await this.page.touchscreen.touchEnd();
    await frame();
  }

  frames(n = 1) {
    return this.page.evaluate((count) => new Promise((resolve) => {
      let left = count;
      const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), n);
  }
}
