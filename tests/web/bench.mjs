// The browser bench: the page in Debian's Chromium (headless) as a phone, served by the ranking
// server on loopback. Prints what it measures, one JSON line a figure, and a summary:
//   - the download: each file of the page, raw and gzip-compressed (level 9), and what the
//     server sends to a browser that takes gzip (goal: under 1 MB compressed in all);
//   - navigation to the first drawn frame, in new browser contexts (goal: under 0.5 s);
//   - the frame's cost over 600 frames of runs (the page's main loop, from the start of an
//     iteration to the end of its present; goal: 0.6 ms for the main scene's frame), and its
//     parts as the game measures them (Module.qfFrameCost(): the game's frame, the page's sound,
//     the present, the storage push). That page is made cross-origin isolated (the bench adds
//     the two headers to its document), so that its clock reads 5 µs rather than 0.1 ms;
//     --plain-clock leaves it as the server sends it;
//   - touch handling: from a touch event's time stamp to the end of the first present after
//     it, and whether that frame already shows the touch (the touched area lit).
//
//   node tests/web/bench.mjs --server build/release/quilbyfardon-server [--page build/web]
//        [--loads 7] [--frames 600] [--touches 20] [--plain-clock]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {launchBrowser, openPhone, option, root, sleep, startServer} from './harness.mjs';

const args = process.argv.slice(2);
const pageDir = path.resolve(option(args, '--page', path.join(root, 'build/web')));
const serverBin = path.resolve(option(args, '--server', path.join(root, 'build/release/quilbyfardon-server')));
const config = path.resolve(option(args, '--config', path.join(root, 'server/quilbyfardon-server.json')));
const LOADS = Number(option(args, '--loads', '7'));
const FRAMES = Number(option(args, '--frames', '600'));
const TOUCHES = Number(option(args, '--touches', '20'));
const PLAIN_CLOCK = args.includes('--plain-clock');

const results = {};
const say = (what, figures) => {
  results[what] = figures;
  console.log(JSON.stringify({what, ...figures}));
};
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const round = (x, d = 3) => Math.round(x * 10 ** d) / 10 ** d;
const stats = (xs) => ({n: xs.length, mean: round(xs.reduce((a, b) => a + b, 0) / xs.length), p50: round(quantile(xs, 0.5)),
                        p95: round(quantile(xs, 0.95)), max: round(Math.max(...xs))});

// What the server sends for a path to a client that takes gzip: the bytes on the wire.
function wireBytes(url) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers: {'Accept-Encoding': 'gzip'}}, (res) => {
      let n = 0;
      res.on('data', (c) => { n += c.length; });
      res.on('end', () => resolve({bytes: n, encoding: res.headers['content-encoding'] || 'identity'}));
    }).on('error', reject);
  });
}

async function download(server) {
  const files = fs.readdirSync(pageDir).filter((f) => fs.statSync(path.join(pageDir, f)).isFile() &&
                                                      !f.endsWith('.gz') && !f.startsWith('.'));
  let raw = 0, gz = 0, wire = 0;
  const each = {};
  for (const f of files.sort()) {
    const data = fs.readFileSync(path.join(pageDir, f));
    const g = zlib.gzipSync(data, {level: 9}).length;
    const w = await wireBytes(server.url + f);
    each[f] = {raw: data.length, gzip: g, sent: w.bytes, encoding: w.encoding};
    raw += data.length;
    gz += g;
    wire += w.bytes;
  }
  say('download', {files: each, rawBytes: raw, gzipBytes: gz, sentBytes: wire, goalGzipBytes: 1000000});
}

async function firstFrames(browser, server) {
  const cold = [];
  const reload = [];
  for (let i = 0; i < LOADS; ++i) {
    const {context, game} = await openPhone(browser);
    cold.push(await game.load(server.url + '?scene=MainScene'));
    reload.push(await game.load());
    await context.close();
  }
  say('first frame, new context (ms)', stats(cold));
  say('first frame, reload (ms)', stats(reload));
}

// Times every iteration of the page's main loop (the game's frame and its present).
async function timeFrames(page) {
  await page.evaluate(() => {
    const t = (window.qfBench = {frames: [], start: 0, touches: [], pending: []});
    Module.preMainLoop = () => { t.start = performance.now(); };
    Module.postMainLoop = () => {
      const end = performance.now();
      t.frames.push({ms: end - t.start, end, parts: Module.qfFrameCost ? Module.qfFrameCost() : null});
      // a touch that came before this frame began is shown by it (or is late)
      if (t.pending.length && t.pending[0].stamp < t.start) {
        const touch = t.pending.shift();
        const area = Module.qfStatus().areas.find((a) => a.name === touch.area);
        t.touches.push({latency: end - touch.stamp, lit: area ? area.lit : 0});
      }
    };
    window.addEventListener('touchstart', (e) => {
      if (t.want) t.pending.push({stamp: e.timeStamp, area: t.want});
    }, {capture: true});
  });
}

// Chromium reads a page's clock (performance.now()) to 0.1 ms unless the page is cross-origin
// isolated, then to 5 µs: the page's document is given the two headers that isolate it. The page
// loads nothing from other origins, so it runs as served otherwise.
async function isolate(page) {
  const cdp = await page.createCDPSession();
  cdp.on('Fetch.requestPaused', async (ev) => {
    try {
      const {body, base64Encoded} = await cdp.send('Fetch.getResponseBody', {requestId: ev.requestId});
      const headers = (ev.responseHeaders || []).filter(
          (h) => !/^(cross-origin-(opener|embedder)-policy|content-encoding|content-length)$/i.test(h.name));
      headers.push({name: 'Cross-Origin-Opener-Policy', value: 'same-origin'},
                   {name: 'Cross-Origin-Embedder-Policy', value: 'require-corp'});
      await cdp.send('Fetch.fulfillRequest', {requestId: ev.requestId, responseCode: ev.responseStatusCode,
                                              responseHeaders: headers,
                                              body: base64Encoded ? body : Buffer.from(body).toString('base64')});
    } catch (e) {
      console.error('web bench: the page could not be isolated: ' + e.message);
      await cdp.send('Fetch.continueRequest', {requestId: ev.requestId}).catch(() => {});
    }
  });
  await cdp.send('Fetch.enable', {patterns: [{urlPattern: '*', resourceType: 'Document', requestStage: 'Response'}]});
}

// The page clock's step: the smallest change of performance.now() seen.
const clockStep = (page) => page.evaluate(() => {
  let step = Infinity;
  for (let i = 0; i < 200; ++i) {
    const a = performance.now();
    let b = a;
    while (b === a) b = performance.now();
    step = Math.min(step, b - a);
  }
  return {crossOriginIsolated: self.crossOriginIsolated, clockStepMs: Math.round(step * 1e4) / 1e4};
});

async function runFrames(browser, server) {
  const {context, page, game} = await openPhone(browser);
  if (!PLAIN_CLOCK) await isolate(page);
  await game.load(server.url + '?scene=MainScene&seed=7');
  say('the frame page\'s clock', await clockStep(page));
  await timeFrames(page);
  let s = await game.until('the title', (st) => st.state === 'TITLE_MAIN', 10000);
  const inRun = [];
  const other = [];
  const deadline = Date.now() + 120000;
  while (inRun.length < FRAMES && Date.now() < deadline) {
    if (s.state === 'TITLE_MAIN') {
      const right = s.areas.find((a) => a.name === 'Area3');
      await game.tapAt(right.x, right.y);
    } else if (s.state === 'RESULT_MAIN') {
      await game.tap('retry');
    }
    await page.evaluate(() => { qfBench.frames.length = 0; });
    await sleep(100);
    const after = await game.status();
    const got = await page.evaluate(() => qfBench.frames.splice(0));
    // frames count as the run's when the run was on both before and after them
    if (s.state === 'GAME_MAIN' && after.state === 'GAME_MAIN') inRun.push(...got);
    else other.push(...got.map((f) => f.ms));
    s = after;
  }
  const counted = inRun.slice(0, FRAMES);
  say(`frame in a run (ms, ${inRun.length} frames)`, {...stats(counted.map((f) => f.ms)), goalMs: 0.6});
  // the same frames in the parts the game measured (the page's main loop around them is the rest)
  const withParts = counted.filter((f) => f.parts);
  if (withParts.length) {
    const part = (name) => { const st = stats(withParts.map((f) => f.parts[name])); return {mean: st.mean, p50: st.p50, p95: st.p95}; };
    const loop = stats(withParts.map((f) => f.ms - f.parts.frame));
    say('frame in a run, its parts (ms)', {game: part('game'), sound: part('sound'), present: part('present'),
                                           storage: part('storage'), mainLoop: {mean: loop.mean, p50: loop.p50, p95: loop.p95}});
  }
  if (other.length) say('frame elsewhere: title, result, curtains (ms)', stats(other));

  // Touches during runs: a tap on the hop area, the next present, is the area lit there?
  const latencies = [];
  let lit = 0;
  for (let tries = 0; latencies.length < TOUCHES && tries < TOUCHES * 6; ++tries) {
    s = await game.status();
    if (s.share) {
      await game.tap('BtnClose');
      continue;
    }
    if (s.state === 'RESULT_MAIN') {
      await game.tap('retry');
      await game.until('the title', (st) => st.state === 'TITLE_MAIN', 10000);
      continue;
    }
    if (s.state === 'TITLE_MAIN') {
      const right = s.areas.find((a) => a.name === 'Area3');
      await game.tapAt(right.x, right.y);
      await game.until('a run', (st) => st.state === 'GAME_MAIN', 5000);
      continue;
    }
    // in a run: wait until the hop area rests (its last flash has faded), then touch it
    s = await game.until('the hop area at rest', (st) => st.state !== 'GAME_MAIN' ||
                         (st.areas.find((a) => a.name === 'Area1') || {}).lit === 0, 3000).catch(() => null);
    if (!s || s.state !== 'GAME_MAIN') continue;
    const area = s.areas.find((a) => a.name === 'Area1');
    await page.evaluate(() => { qfBench.want = 'Area1'; qfBench.touches.length = 0; });
    await game.tapAt(area.x, area.y);
    await page.waitForFunction(() => qfBench.touches.length > 0, {timeout: 2000}).catch(() => {});
    const t = await page.evaluate(() => { qfBench.want = null; qfBench.pending.length = 0; return qfBench.touches[0]; });
    if (t) {
      latencies.push(t.latency);
      if (t.lit > 0) ++lit;
    }
    await sleep(150);
  }
  say('touch to the next present (ms)', {...stats(latencies), shownInThatFrame: `${lit} of ${latencies.length}`});
  await context.close();
}

async function main() {
  if (!fs.existsSync(path.join(pageDir, 'index.html'))) throw new Error(`no page in ${pageDir} (make web)`);
  const server = await startServer({server: serverBin, page: pageDir, config});
  let browser;
  try {
    browser = await launchBrowser();
    console.log(JSON.stringify({what: 'browser', version: await browser.version()}));
    await download(server);
    await firstFrames(browser, server);
    await runFrames(browser, server);
  } finally {
    if (browser) await browser.close();
    await server.stop();
  }
}

try {
  await main();
} catch (e) {
  console.error('web bench: ' + e.message);
  process.exit(1);
}
