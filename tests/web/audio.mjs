// Checks the page's sound in the system's Chromium (headless), as a phone (390x844 at 3x, touch):
//
//   node tests/web/audio.mjs [--page build/web] [--wav-dir build/release/assets/Sounds]
//
// - the page has an audio context, and a tap resumes it when it is suspended (phone browsers
//   hold it until the first tap; headless Chromium may start it at once, so the check suspends
//   it itself first);
// - the title music starts by itself once the page has played its source into samples, loops,
//   and its samples are the desktop's WAV file's, sample for sample (a hash of both);
// - effects play after taps once the run starts;
// - a hidden page suspends the audio (its clock stands still) and coming back resumes it with
//   the music still there.
// Prints one JSON line a check and exits 1 when one fails.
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
const wavDir = path.resolve(option('--wav-dir', 'build/release/assets/Sounds'));


// FNV-1a over the 16-bit samples, as the page computes it over its buffer
function fnv16(samples) {
  let h = 0x811c9dc5;
  for (const s of samples) {
    const u = s & 0xffff;
    h = Math.imul(h ^ (u & 0xff), 0x01000193) >>> 0;
    h = Math.imul(h ^ (u >> 8), 0x01000193) >>> 0;
  }
  return h;
}

function wavSamples(file) {
  const b = fs.readFileSync(file);
  let at = 12;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4);
    const size = b.readUInt32LE(at + 4);
    if (id === 'data') {
      const out = new Int16Array(size / 2);
      for (let i = 0; i < out.length; ++i) out[i] = b.readInt16LE(at + 8 + 2 * i);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(file + ': no data chunk');
}

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
let failed = false;
function report(check, ok, details) {
  console.log(JSON.stringify({check, ok, ...details}));
  if (!ok) failed = true;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

try {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const logged = [];
  page.on('console', (m) => logged.push(m.text()));
  page.on('pageerror', (e) => logged.push('pageerror: ' + e.message));
  const started = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.qfFrames > 0, {timeout: 20000});
  const firstFrameMs = Date.now() - started;
  const firstFrameInPageMs = await page.evaluate(() => Math.round(Module.qfFirstFrameMs || 0));
  // the context comes a frame after the first
  const audio = await page.waitForFunction(() => !!(Module.qfAudio && Module.qfAudio.ctx), {timeout: 5000})
      .then(() => true, () => false);
  report('context', audio, {firstFrameMs, firstFrameInPageMs, logged: logged.splice(0)});
  if (!audio) throw new Error('the page has no audio context');

  // the frames while the page makes its sounds (a figure, not a check: this machine may be busy)
  const pace = await page.evaluate(() => new Promise((resolve) => {
    const gaps = [];
    let last = performance.now();
    const until = last + 1500;
    const tick = (t) => {
      gaps.push(t - last);
      last = t;
      if (t < until) requestAnimationFrame(tick);
      else resolve({frames: gaps.length, longestMs: Math.max(...gaps), over20ms: gaps.filter((g) => g > 20).length});
    };
    requestAnimationFrame(tick);
  }));
  report('frames while the sounds are made', true, pace);

  // a phone's browser holds the audio until a tap
  await page.evaluate(() => Module.qfAudio.ctx.suspend());
  const held = await page.evaluate(() => Module.qfAudio.ctx.state);
  const canvas = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height, top: r.top, left: r.left};
  });

  // the title music starts by itself once its samples are made
  await page.waitForFunction(() => Module.qfAudio.log.some((e) => e.name.includes('bgm_title')), {timeout: 20000});
  const title = await page.evaluate(() => {
    const a = Module.qfAudio;
    const entry = a.log.find((e) => e.name.includes('bgm_title'));
    const i = a.names.findIndex((n) => n.includes('bgm_title'));
    const ch = a.buffers[i].getChannelData(0);
    let h = 0x811c9dc5;
    for (let k = 0; k < ch.length; ++k) {
      const u = Math.round(ch[k] * 32768) & 0xffff;
      h = Math.imul(h ^ (u & 0xff), 0x01000193) >>> 0;
      h = Math.imul(h ^ (u >> 8), 0x01000193) >>> 0;
    }
    let looping = false;
    a.voices.forEach((v) => { if (v.src.buffer === a.buffers[i] && v.src.loop) looping = true; });
    return {entry, samples: ch.length, hash: h, looping, rate: a.buffers[i].sampleRate};
  });
  const wavFile = path.join(wavDir, 'bgm_title.wav');
  let sameAsDesktop = null;
  if (fs.existsSync(wavFile)) {
    const wav = wavSamples(wavFile);
    sameAsDesktop = wav.length === title.samples && fnv16(wav) === title.hash;
  }
  report('title music', title.entry.loop && title.looping && sameAsDesktop !== false,
         {startsMsAfterNavigation: Math.round(title.entry.wall), samples: title.samples, rate: title.rate,
          looping: title.looping, sameAsDesktopWav: sameAsDesktop});

  // a tap resumes the audio
  await page.touchscreen.tap(canvas.x, canvas.y);
  await sleep(300);
  const afterTap = await page.evaluate(() => Module.qfAudio.ctx.state);
  report('tap resumes', held === 'suspended' && afterTap === 'running', {before: held, after: afterTap});

  // effects: to the title (the back key leaves the tutorial), then taps on the touch areas
  await page.keyboard.press('Escape');
  await sleep(1500);
  const before = await page.evaluate(() => Module.qfAudio.log.length);
  for (const fy of [0.85, 0.75, 0.85, 0.75, 0.85]) {
    await page.touchscreen.tap(canvas.left + canvas.w * 0.5, canvas.top + canvas.h * fy);
    await sleep(400);
  }
  const plays = await page.evaluate((n) => Module.qfAudio.log.slice(n).map((e) => e.name.replace(/^.*\//, '')), before);
  report('effects after taps', plays.some((n) => n.startsWith('se_')), {plays});

  // out of sight: the audio stands still; back: it goes on, with the music
  const hide = async (on) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, on);
  await hide(true);
  await sleep(300);
  const hidden = await page.evaluate(() => ({state: Module.qfAudio.ctx.state, t: Module.qfAudio.ctx.currentTime}));
  await sleep(500);
  const stillHidden = await page.evaluate(() => Module.qfAudio.ctx.currentTime);
  await hide(false);
  await sleep(500);
  const shown = await page.evaluate(() => {
    const a = Module.qfAudio;
    let music = 0;
    a.voices.forEach((v) => { if (v.src.loop) ++music; });
    return {state: a.ctx.state, music};
  });
  report('hidden and back', hidden.state === 'suspended' && stillHidden === hidden.t &&
         shown.state === 'running' && shown.music === 1,
         {hidden: hidden.state, clockMovedWhileHidden: stillHidden - hidden.t, shown: shown.state, music: shown.music,
          logged: logged.splice(0)});
} catch (e) {
  report('run', false, {error: String(e)});
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
