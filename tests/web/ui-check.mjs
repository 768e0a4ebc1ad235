// Checks the page's name entry, share and install pieces in the system's Chromium (headless), as a
// phone (390x844 at 3x, touch):
//   - name: a scripted run reaches the ranking's send form; a tap on the name field focuses the
//     page's hidden text field inside the touch's end, laid over the game's field (16 px, unseen);
//     a Japanese composition shows in the game's field, the committed text reaches it, the game's
//     10-character cut comes back to the page's field, Backspace and Enter work.
//   - share-overlay: no share sheet (headless has none): the game's overlay opens, its copy
//     button puts the text and the link on the clipboard (a stand-in records it), and its save
//     button downloads the picture (a real download into a folder of the test's).
//   - share-sheet: a stand-in navigator.share records what the game passes (text, link, the
//     screenshot as a PNG file); no overlay opens.
//   - share-refused: a share sheet that refuses (no gesture, say) leaves it to the overlay.
//   - install: index.html links the manifest, which names the portrait, full-screen page, its
//     colours and its 192 and 512 px icons, which are PNGs of those sizes.
//
//   node tests/web/ui-check.mjs [--page build/web] [--url http://HOST:PORT/] [--out DIR] [CASE...]
//
// Prints one JSON line a case and exits 1 when any fails. Screenshots go to
// build/test/web-shots/ui-*.png.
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
const optionNames = new Set(['--page', '--url', '--out']);
const chosen = args.filter((a, i) => !a.startsWith('--') && !optionNames.has(args[i - 1]));
const CASES = ['name', 'share-overlay', 'share-sheet', 'share-refused', 'install'];
const cases = chosen.length ? chosen : CASES;
for (const c of cases)
  if (!CASES.includes(c)) {
    console.error(`ui-check: no case ${c} (cases: ${CASES.join(', ')})`);
    process.exit(2);
  }


const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A run that walks into the first floor's wall needle (dead at about 4 s, the result open at
// about 6.3 s), then presses a result button; the last line keeps the run going.
function scriptTo(button) {
  const lines = [];
  for (let i = 1; i <= 12; ++i) lines.push(`${(0.5 + i * 0.4).toFixed(1)} right`);
  lines.push(`8 click ${button}`, '600 screenshot keep-going');
  return lines.join('\n') + '\n';
}

const server = option('--url', '') ? null : await serve(pageDir);
const base = option('--url', '') || `http://127.0.0.1:${server.address().port}/`;
fs.mkdirSync(outDir, {recursive: true});
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});

// A fresh phone (its own storage) running the main scene with a script; `stand` sets up the
// page's stand-ins before any of its scripts run.
async function openPhone(script, stand, contextOptions = {}) {
  const context = await browser.createBrowserContext(contextOptions);
  const page = await context.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const logged = [];
  lastLogged = logged;
  page.on('console', (m) => logged.push(m.text()));
  page.on('pageerror', (e) => logged.push('pageerror: ' + e.message));
  await page.evaluateOnNewDocument((script) => {
    // the program's options and its script, given to the Module the page makes
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        // the page's scripts each say `var Module = ... Module ...`: the same object again
        if (m === module) return;
        module = m;
        m.arguments = ['--scene', 'MainScene', '--seed', '7', '--script', '/qf-ui-check.txt'];
        m.preRun = [(M) => M.FS_createDataFile('/', 'qf-ui-check.txt', script, true, true)];
      },
    });
    // every focus, with the event being handled when it was asked for
    window.qfFocused = [];
    const focus = HTMLElement.prototype.focus;
    HTMLElement.prototype.focus = function(...a) {
      window.qfFocused.push({id: this.id, during: window.event ? window.event.type : ''});
      return focus.apply(this, a);
    };
    // the clipboard, recorded
    window.qfCopied = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {writeText: (t) => (window.qfCopied.push(t), Promise.resolve())},
    });
  }, script);
  if (stand) await page.evaluateOnNewDocument(stand);
  await page.goto(base, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.qfFrames > 0, {timeout: 20000});
  return {page, context, logged};
}

// game units (origin bottom-left of the picture, y up) -> page pixels
async function toPage(page, x, y) {
  return page.evaluate((gx, gy) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const logicalH = Module.qfLogicalHeight || c.height;
    return {x: r.left + gx * r.width / c.width, y: r.top + (logicalH - gy) * r.height / c.height};
  }, x, y);
}
const logicalHeight = (page) => page.evaluate(() => Module.qfLogicalHeight);

async function waitForLine(logged, text, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (logged.some((l) => l.includes(text))) return true;
    await sleep(50);
  }
  return false;
}

// A touch held for `holdMs` (0: start and end at once, quicker than a frame).
async function touch(page, p, holdMs) {
  const session = await page.createCDPSession();
  const point = [{x: p.x, y: p.y, id: 1}];
  await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
  if (holdMs) await sleep(holdMs);
  await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await session.detach();
}

async function canvasShot(page, name) {
  const file = path.join(outDir, `ui-${name}.png`);
  await page.screenshot({path: file});
  return file;
}

// The pixels of the page in a rectangle of CSS pixels, as a string to compare.
async function pixelsIn(page, box) {
  const shot = await page.screenshot({clip: box, encoding: 'base64'});
  return shot;
}

function check(failures, ok, what) {
  if (!ok) failures.push(what);
}

const results = {};
let lastLogged = [];

results['name'] = async () => {
  const failures = [];
  const {page, context, logged} = await openPhone(scriptTo('ranking'));
  check(failures, await waitForLine(logged, '"RESULT_MAIN"', 20000), 'the run reached its result');
  await sleep(2500);  // the ranking opens at 8 s
  const h = await logicalHeight(page);
  const centre = await toPage(page, 100, h / 2 + 10);  // the name field, centre of the form
  const corner = await toPage(page, 100 - 60, h / 2 + 10 + 8);
  const fieldBox = {x: corner.x, y: corner.y, width: 2 * (centre.x - corner.x), height: 2 * (centre.y - corner.y)};
  await canvasShot(page, 'name-form');
  const before = await pixelsIn(page, fieldBox);

  // a tap quicker than a frame: the page's field is focused in the touch's end, ahead of the game
  await touch(page, centre, 0);
  await sleep(200);
  const state = await page.evaluate(() => {
    const el = document.getElementById('text-field');
    if (!el) return null;
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    return {focused: document.activeElement === el, left: r.left, top: r.top, width: r.width,
            height: r.height, opacity: s.opacity, fontSize: s.fontSize, focusedDuring: window.qfFocused};
  });
  check(failures, state && state.focused, 'the page\'s text field has the focus after the tap');
  check(failures, state && state.focusedDuring.some((f) => f.id === 'text-field' && f.during === 'touchend'),
        'it was focused inside the touch\'s end (' + JSON.stringify(state && state.focusedDuring) + ')');
  check(failures, state && state.opacity === '0' && state.fontSize === '16px', 'it is unseen and 16 px');
  check(failures, state && Math.abs(state.left - fieldBox.x) < 2 && Math.abs(state.top - fieldBox.y) < 2 &&
        Math.abs(state.width - fieldBox.width) < 2 && Math.abs(state.height - fieldBox.height) < 2,
        'it lies over the game\'s field (' + JSON.stringify({state, fieldBox}) + ')');

  const session = await page.createCDPSession();
  await session.send('Input.imeSetComposition', {text: 'くいる', selectionStart: 3, selectionEnd: 3});
  await sleep(200);
  await canvasShot(page, 'name-composing');
  const composing = await pixelsIn(page, fieldBox);
  check(failures, composing !== before, 'the composition shows in the game\'s field');
  await session.send('Input.insertText', {text: 'クイル'});
  await sleep(200);
  await session.send('Input.insertText', {text: 'ABCDEFGHIJ'});
  await sleep(300);
  const value = () => page.evaluate(() => document.getElementById('text-field').value);
  const cut = await value();
  check(failures, cut === 'クイルABCDEFG', `the game's 10-character cut comes back to the page ("${cut}")`);
  await canvasShot(page, 'name-typed');
  await page.keyboard.press('Backspace');
  await sleep(200);
  const less = await value();
  check(failures, less === 'クイルABCDEF', `Backspace takes one character off ("${less}")`);
  await page.keyboard.press('Enter');
  await sleep(300);
  const ended = await page.evaluate(() => {
    const el = document.getElementById('text-field');
    return {focused: document.activeElement === el, shown: getComputedStyle(el).display !== 'none'};
  });
  check(failures, !ended.focused && !ended.shown, 'Enter ends the editing: the page\'s field goes');
  await canvasShot(page, 'name-entered');

  // a tap held over a frame: the game focuses its field first, the page's follows at the end
  await page.evaluate(() => { window.qfFocused = []; });
  await touch(page, centre, 120);
  await sleep(200);
  const again = await page.evaluate(() => ({
    focused: document.activeElement === document.getElementById('text-field'),
    value: document.getElementById('text-field').value, during: window.qfFocused}));
  check(failures, again.focused && again.during.some((f) => f.id === 'text-field' && f.during === 'touchend'),
        'a held tap focuses the page\'s field at its end (' + JSON.stringify(again.during) + ')');
  check(failures, again.value === 'クイルABCDEF', `the page's field holds the game's text again ("${again.value}")`);
  await session.detach();
  await context.close();
  return {failures, logged: logged.filter((l) => /error|warn/i.test(l))};
};

async function shareCase(name, stand, expectSheet) {
  const failures = [];
  // what the page downloads lands here
  const downloads = fs.mkdtempSync(path.join(outDir, `${name}-downloads-`));
  const {page, context, logged} = await openPhone(scriptTo('share'), stand,
                                                  {downloadBehavior: {policy: 'allow', downloadPath: downloads}});
  check(failures, await waitForLine(logged, '"event":"share"', 25000), 'the result\'s share button shared');
  await sleep(600);
  await canvasShot(page, name);
  const shared = await page.evaluate(async () => {
    const calls = window.qfShared || [];
    return calls;
  });
  if (expectSheet) {
    check(failures, shared.length === 1, `the share sheet was called once (${shared.length})`);
    const s = shared[0] || {};
    check(failures, s.text === '#QuilbyFardon\r\n\r\n[DL]', `the text: ${JSON.stringify(s.text)}`);
    check(failures, typeof s.url === 'string' && /^https?:\/\//.test(s.url), `the link: ${JSON.stringify(s.url)}`);
    const f = (s.files || [])[0] || {};
    check(failures, (s.files || []).length === 1 && f.name === 'quilbyfardon_ss.png' && f.type === 'image/png' &&
          f.png === true && f.size > 1000, `the screenshot as a PNG file: ${JSON.stringify(s.files)}`);
  }
  // the overlay's copy button (the panel is centred; the button's middle is 68 below the centre)
  const h = await logicalHeight(page);
  await touch(page, await toPage(page, 100, h / 2 - 118 + 42 + 8), 60);
  await sleep(300);
  const copied = await page.evaluate(() => window.qfCopied);
  if (expectSheet) {
    check(failures, copied.length === 0, 'no overlay over the share sheet (nothing copied)');
  } else {
    check(failures, copied.length === 1 && copied[0].startsWith('#QuilbyFardon\r\n\r\n[DL]\r\nhttp'),
          `the overlay's copy button copied the text and the link: ${JSON.stringify(copied)}`);
    await canvasShot(page, name + '-copied');
    // a page cannot open a folder: the overlay's second button saves the picture as a download
    await touch(page, await toPage(page, 100, h / 2 - 118 + 24 + 8), 60);
    const saved = path.join(downloads, 'quilbyfardon_ss.png');
    for (let i = 0; i < 50 && !fs.existsSync(saved); ++i) await sleep(100);
    const head = fs.existsSync(saved) ? fs.readFileSync(saved).subarray(0, 8) : Buffer.alloc(0);
    check(failures, head.length === 8 && head[0] === 0x89 && head.toString('latin1', 1, 4) === 'PNG',
          `the overlay's save button downloaded the picture (${fs.readdirSync(downloads).join(', ') || 'nothing'})`);
    await canvasShot(page, name + '-saved');
  }
  await context.close();
  fs.rmSync(downloads, {recursive: true, force: true});
  return {failures, logged: logged.filter((l) => /error|warn|share/i.test(l))};
}

// headless Chromium has no share sheet of its own
results['share-overlay'] = () => shareCase('share-overlay', () => {
  if (navigator.share) Object.defineProperty(navigator, 'share', {configurable: true, value: undefined});
}, false);

function recorder(answer) {
  return `(() => {
    window.qfShared = [];
    Object.defineProperty(navigator, 'canShare', {configurable: true, value: (d) => !!d});
    Object.defineProperty(navigator, 'share', {configurable: true, value: (data) => {
      const entry = {text: data.text, url: data.url, files: []};
      window.qfShared.push(entry);
      const reads = (data.files || []).map(async (f) => {
        const head = new Uint8Array(await f.slice(0, 8).arrayBuffer());
        entry.files.push({name: f.name, type: f.type, size: f.size,
                          png: head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47});
      });
      return Promise.all(reads).then(() => ${answer});
    }});
  })()`;
}
results['share-sheet'] = () => shareCase('share-sheet', recorder('undefined'), true);
results['share-refused'] = () =>
  shareCase('share-refused', recorder(`Promise.reject(new DOMException('no gesture', 'NotAllowedError'))`), false);

results['install'] = async () => {
  const failures = [];
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base, {waitUntil: 'load'});
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    if (!link) return {link: false};
    const answer = await fetch(link.href);
    const manifest = await answer.json();
    const icons = [];
    for (const icon of manifest.icons || []) {
      const img = new Image();
      img.src = new URL(icon.src, link.href).href;
      try {
        await img.decode();
        icons.push({sizes: icon.sizes, type: icon.type, width: img.naturalWidth, height: img.naturalHeight});
      } catch (e) {
        icons.push({sizes: icon.sizes, broken: String(e)});
      }
    }
    return {link: true, type: answer.headers.get('content-type'), manifest, icons,
            theme: (document.querySelector('meta[name="theme-color"]') || {}).content};
  });
  check(failures, found.link, 'index.html links a manifest');
  if (found.link) {
    const m = found.manifest;
    check(failures, /^application\/manifest\+json/.test(found.type || ''), `served as a manifest: ${found.type}`);
    check(failures, m.name === 'Quilby Fardon' && m.orientation === 'portrait' &&
          ['fullscreen', 'standalone'].includes(m.display), 'named, portrait, full screen');
    check(failures, /^#[0-9a-f]{6}$/i.test(m.theme_color) && m.theme_color === found.theme,
          'its theme colour is the page\'s');
    for (const side of [192, 512])
      check(failures, found.icons.some((i) => i.sizes === `${side}x${side}` && i.width === side && i.height === side),
            `a ${side} px icon: ${JSON.stringify(found.icons)}`);
  }
  await context.close();
  return {failures};
};

let failed = false;
try {
  for (const name of cases) {
    let outcome;
    try {
      outcome = await results[name]();
    } catch (e) {
      outcome = {failures: ["threw: " + (e && e.message || e)], logged: lastLogged};
    }
    const ok = outcome.failures.length === 0;
    if (!ok) failed = true;
    console.log(JSON.stringify({case: name, ok, ...outcome}));
  }
} finally {
  await browser.close();
  if (server) server.close();
}
process.exit(failed ? 1 : 0);
