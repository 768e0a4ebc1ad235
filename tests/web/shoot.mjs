// Opens the browser build in the system's Chromium (headless) as a phone and writes screenshots.
//
//   node tests/web/shoot.mjs [--page build/web] [--out build/test/web-shots] [--query lang=ja]
//        [--viewport 390x844@3] [--mouse] [--browser-lang ja-JP] [--step NAME:ACTION ...]
//
// The page is served from its folder by a small static server of this script (or, with
// --url http://..., taken from a running server). After the first drawn frame it writes
// NAME.png for every step; an ACTION is one of
//   wait:MS            wait that many milliseconds
//   tap:X,Y            a tap (touch, or a click with --mouse) at X,Y in the game's units
//                      (origin at the bottom-left of its picture, y up: the game's canvas units)
//   key:CODE           a key press by KeyboardEvent.code ("ArrowUp", "Space", "Enter")
//   viewport:WxH@D     the window changes shape (a phone turned, a window dragged)
//   hide / show        the page goes out of sight and comes back (a phone locked and unlocked)
//   reload             the page loads again (its stored data stays)
// and "shot" (or any NAME without an action) just writes the picture. Prints one JSON line a
// step, with the page's frame count and what the page logged; exits 1 when the page showed an
// error line or never drew.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {serveFolder as serve} from './static-page.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const pageDir = path.resolve(option('--page', 'build/web'));
const outDir = path.resolve(option('--out', 'build/test/web-shots'));
const query = option('--query', '');
const [viewSize, viewScale] = option('--viewport', '390x844@3').split('@');
const [viewW, viewH] = viewSize.split('x').map(Number);
const dpr = Number(viewScale || 1);
const useMouse = args.includes('--mouse');
const steps = [];
for (let i = 0; i < args.length; ++i)
  if (args[i] === '--step' && i + 1 < args.length) steps.push(args[++i]);
if (!steps.length) steps.push('first:shot');


const server = option('--url', '') ? null : await serve(pageDir);
const base = option('--url', '') || `http://127.0.0.1:${server.address().port}/`;
const url = base + (query ? '?' + query : '');
fs.mkdirSync(outDir, {recursive: true});

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({width: viewW, height: viewH, deviceScaleFactor: dpr, isMobile: !useMouse,
                          hasTouch: !useMouse});
  const browserLang = option('--browser-lang', '');
  if (browserLang) {
    // the browser's language list, as a phone set to that language gives it
    await page.evaluateOnNewDocument((tag) => {
      Object.defineProperty(navigator, 'language', {get: () => tag});
      Object.defineProperty(navigator, 'languages', {get: () => [tag]});
    }, browserLang);
  }
  const logged = [];
  page.on('console', (m) => logged.push(m.text()));
  page.on('pageerror', (e) => logged.push('pageerror: ' + e.message));

  const frames = () => page.evaluate(() => (window.Module && Module.qfFrames) || 0);
  async function firstFrame() {
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(
        () => (window.Module && Module.qfFrames > 0) ||
              document.getElementById('message').style.display === 'block',
        {timeout: 20000});
    // from the navigation's start to the first frame on the canvas, as the page measured it
    return page.evaluate(() => Math.round(Module.qfFirstFrameMs || 0));
  }
  // game units -> page pixels, through the layout the game set on its canvas
  async function toPage(x, y) {
    return page.evaluate((gx, gy) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const logicalH = Module.qfLogicalHeight || c.height;
      return {x: r.left + (gx + 0.5) * r.width / c.width, y: r.top + (logicalH - gy - 0.5) * r.height / c.height};
    }, x, y);
  }
  async function hidden(on) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setFocusEmulationEnabled', {enabled: !on});
    await page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      document.dispatchEvent(new Event('visibilitychange'));
    }, on);
  }

  let loadMs = await firstFrame();
  for (const step of steps) {
    const colon = step.indexOf(':');
    const name = colon < 0 ? step : step.slice(0, colon);
    const action = colon < 0 ? 'shot' : step.slice(colon + 1);
    const [verb, arg = ''] = action.split(/:(.*)/s);
    if (verb === 'wait') await new Promise((r) => setTimeout(r, Number(arg)));
    else if (verb === 'tap') {
      const [gx, gy] = arg.split(',').map(Number);
      const p = await toPage(gx, gy);
      if (useMouse) await page.mouse.click(p.x, p.y);
      else await page.touchscreen.tap(p.x, p.y);
      await new Promise((r) => setTimeout(r, 100));
    } else if (verb === 'key') {
      await page.keyboard.press(arg);
      await new Promise((r) => setTimeout(r, 100));
    } else if (verb === 'viewport') {
      const [size, scale] = arg.split('@');
      const [w, h] = size.split('x').map(Number);
      await page.setViewport({width: w, height: h, deviceScaleFactor: Number(scale || dpr), isMobile: !useMouse,
                              hasTouch: !useMouse});
      await new Promise((r) => setTimeout(r, 300));
    } else if (verb === 'hide') await hidden(true);
    else if (verb === 'show') await hidden(false);
    else if (verb === 'reload') loadMs = await firstFrame();
    const file = path.join(outDir, name + '.png');
    await page.screenshot({path: file});
    const message = await page.evaluate(() => {
      const m = document.getElementById('message');
      return m.style.display === 'block' ? m.textContent : '';
    });
    const n = await frames();
    console.log(JSON.stringify({step: name, action, file, frames: n, loadMs, message, logged: logged.splice(0)}));
    if (message || n === 0) failed = true;
  }
} finally {
  await browser.close();
  if (server) server.close();
}
process.exit(failed ? 1 : 0);
