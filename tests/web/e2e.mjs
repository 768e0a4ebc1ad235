// The whole game in a real browser, as a new player on a phone meets it: Debian's Chromium
// (headless) as a 390x844 phone at 3x with touch opens the page from the ranking server itself,
// taps through the tutorial, plays a run by touch, sends the score to that server, watches the
// run it sent played back from the ranking board, shares, opens the options and drags a slider,
// visits the shop, starts a second run, locks the phone (the page hidden: the game saves) and
// reloads the page, and finds the progress and the sent score kept. It does so in English and in
// Japanese (the browser's language), each a new player, and writes a screenshot of every screen
// to the shots folder.
//
//   node tests/web/e2e.mjs --server build/test/quilbyfardon-server [--page build/web]
//        [--out build/test/web-shots] [--config server/quilbyfardon-server.json]
//
// Every wait is on the game's own status (scene, state, the buttons in reach, the boards, the
// record), each bounded; the whole test is bounded too. Exits 0 when all held, 1 with the reason.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {Game, launchBrowser, openPhone, option, root, sleep, startServer} from './harness.mjs';

const args = process.argv.slice(2);
const pageDir = path.resolve(option(args, '--page', path.join(root, 'build/web')));
const outDir = path.resolve(option(args, '--out', path.join(root, 'build/test/web-shots')));
const serverBin = path.resolve(option(args, '--server', path.join(root, 'build/test/quilbyfardon-server')));
const config = path.resolve(option(args, '--config', path.join(root, 'server/quilbyfardon-server.json')));
const LIMIT_MS = 240000;

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// The rows the server keeps, read from its SQLite file (the test's own temporary one).
function serverRows(db) {
  const py = 'import json,sqlite3,sys\n' +
             'c=sqlite3.connect("file:"+sys.argv[1]+"?mode=ro",uri=True)\n' +
             'n=[r[0] for r in c.execute("select name from sqlite_master where type=\'table\'")]\n' +
             'out=[]\n' +
             'for t in n:\n' +
             '  cols=[r[1] for r in c.execute("pragma table_info(\\""+t+"\\")")]\n' +
             '  if "score" in cols and "name" in cols:\n' +
             '    out+=[{"name":r[0],"score":r[1]} for r in c.execute("select name,score from \\""+t+"\\"")]\n' +
             'print(json.dumps(out))\n';
  const r = spawnSync('python3', ['-c', py, db], {encoding: 'utf8'});
  if (r.status !== 0) throw new Error('cannot read the server\'s database: ' + r.stderr);
  return JSON.parse(r.stdout);
}

// The page out of sight and back, as a phone locked and unlocked does to it.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function playAsNewPlayer(browser, server, lang) {
  const tag = lang === 'ja' ? 'ja-JP' : 'en-US';
  const {context, page, problems, game} = await openPhone(browser, {lang: tag});
  const shots = [];
  const shot = async (screen) => {
    const file = path.join(outDir, `${screen}_${lang}.png`);
    await game.frames(2);
    // The page puts only what each frame drew again on the canvas: it must show the game's
    // whole picture as the last frame left it, byte for byte.
    const differs = await page.evaluate(() => {
      const p = Module.qfPresent;
      if (!p || !p.image) return 'nothing was put on the canvas';
      const shown = Module.canvas.getContext('2d').getImageData(0, 0, p.w, p.h).data;
      const drawn = new Uint8Array(Module.HEAPU8.buffer, p.ptr, p.w * p.h * 4);
      for (let i = 0; i < drawn.length; ++i)
        if (shown[i] !== drawn[i]) return `pixel (${(i >> 2) % p.w}, ${Math.floor((i >> 2) / p.w)}) differs`;
      return '';
    });
    check(differs === '', `on the ${screen} screen the canvas is not the game's picture: ${differs}`);
    await page.screenshot({path: file});
    shots.push(path.basename(file));
  };
  try {
    const firstFrameMs = await game.load(server.url);
    let s = await game.until('the tutorial', (st) => st.scene === 'TutorialScene', 10000);
    check(s.lang === lang, `the browser's language ${tag} gave the game "${s.lang}"`);
    check(s.record.totalPlayNum === 0, 'a new player has runs on record');

    // The tutorial: its three moves, then its start button.
    await game.until('the tutorial\'s moves', (st) => st.buttons.some((b) => b.name === 'right'));
    await shot('tutorial');
    for (const move of ['right', 'left', 'hop', 'right']) {
      await game.tap(move);
      await sleep(400);  // the hero's step on the tutorial floor
    }
    await game.tap('start');
    s = await game.until('the title', (st) => st.scene === 'MainScene' && st.state === 'TITLE_MAIN', 15000);
    await shot('title');

    // A run by touch: a step to the right, then the magma catches the hero.
    const right = s.areas.find((a) => a.name === 'Area3');
    check(right, 'the title shows no touch areas');
    await game.tapAt(right.x, right.y);
    s = await game.until('the run', (st) => st.state === 'GAME_MAIN', 5000);
    await shot('run');
    s = await game.until('the result', (st) => st.state === 'RESULT_MAIN', 120000);
    const score = s.score;
    check(s.record.totalPlayNum === 1 && s.record.bestScore === score,
          `after one run the record says ${JSON.stringify(s.record)} (score ${score})`);
    await shot('result');

    // The ranking: the form, a name, the score sent to the server the page came from.
    await game.tap('ranking');
    s = await game.until('the score form', (st) => st.ranking && st.ranking.open && st.ranking.form);
    check(s.fields.length > 0, 'the score form shows no name field');
    const name = lang === 'ja' ? 'Kurumi' : 'Quilby';
    await game.tapAt(s.fields[0].x, s.fields[0].y);
    await game.frames(2);
    const pageField = await page.evaluate(() => !!(Module.qfTextInput && Module.qfTextInput.start));
    if (pageField) {
      // the page's own text field takes the phone's keyboard (and its IME)
      const cdp = await page.createCDPSession();
      await cdp.send('Input.insertText', {text: lang === 'ja' ? 'くるみ' : name});
    } else {
      await page.keyboard.type(name);
    }
    const typed = pageField && lang === 'ja' ? 'くるみ' : name;
    s = await game.until(`the name "${typed}" in the field`, (st) => st.fields.some((f) => f.text === typed), 5000);
    await shot('ranking_form');
    await game.tap('send');
    s = await game.until('the ranking from the server',
                         (st) => st.ranking && !st.ranking.form && st.ranking.topRows >= 1, 20000);
    check(s.record.sentScore === score && s.record.playerName === typed,
          `after sending, the record says ${JSON.stringify(s.record)}`);
    await shot('ranking');
    const rows = serverRows(server.db);
    check(rows.some((r) => r.name === typed && r.score === score),
          `the server keeps no row "${typed}" with ${score}: ${JSON.stringify(rows)}`);
    if (lang === 'en') {
      // The first player's row is the board's only one: a tap plays back the run just sent, as
      // the server re-played and keeps it, fast, to the run's own result; the close comes back
      // to the board.
      check(s.ranking.topRows === 1, `the first player's board shows ${s.ranking.topRows} rows`);
      await game.tap('RankingRecordPanel');
      s = await game.until('the replay', (st) => st.replay && st.replay.open, 15000);
      for (let i = 0; i < 2; ++i) await game.tap('replayspeed');
      s = await game.until('the replay at four times', (st) => st.replay.speed === 4, 3000);
      await shot('replay');
      s = await game.until('the replay\'s end', (st) => st.replay.over, 60000);
      check(s.replay.score === score, `the replay ended at score ${s.replay.score}, the run at ${score}`);
      await shot('replay_result');
      await game.tap('replayclose');
      s = await game.until('the replay closed', (st) => !st.replay.open && st.ranking.open, 5000);
      check(s.state === 'RESULT_MAIN' && s.score === score && s.record.sentScore === score,
            `after the replay the world is ${s.state} at ${s.score}, the record ${JSON.stringify(s.record)}`);
    }
    await game.tap('rankingclose');
    await game.until('the ranking closed', (st) => !st.ranking.open);

    // Sharing: without a share sheet in the browser, the game's own overlay.
    await game.tap('share');
    await game.until('the share overlay', (st) => st.share, 8000);
    await shot('share');
    await game.tap('BtnClose');
    await game.until('the share overlay closed', (st) => !st.share);

    // The options: scroll the list by touch until a volume slider is in reach, drag it.
    await game.tap('option');
    s = await game.until('the options', (st) => st.option);
    await shot('option');
    const list = s.lists[0];
    check(list, 'the options show no list');
    const wanted = 'SliderVolumeBgm';
    for (let i = 0; i < 10 && !s.sliders.some((x) => x.name === wanted); ++i) {
      const from = {x: list.x, y: list.y - list.h * 0.3};
      await game.drag(from, {x: from.x, y: from.y + 60});
      await sleep(500);  // the list glides to rest
      s = await game.status();
    }
    const slider = s.sliders.find((x) => x.name === wanted);
    check(slider, `no slider ${wanted} came into reach: ${JSON.stringify(s.sliders.map((x) => x.name))}`);
    const volumeBefore = s.record.bgmVolume;
    const knobX = slider.x - slider.w / 2 + slider.value * slider.w;
    const targetX = slider.x + (slider.value > 0.5 ? -0.35 : 0.35) * slider.w;
    await game.drag({x: knobX, y: slider.y}, {x: targetX, y: slider.y});
    s = await game.until('the slider moved', (st) => {
      const now = st.sliders.find((x) => x.name === wanted);
      return now && Math.abs(now.value - slider.value) > 0.1;
    }, 3000);
    await shot('option_volume');
    await game.tap('optionclose');
    s = await game.until('the options closed', (st) => !st.option);
    const volume = s.record.bgmVolume;
    check(volume !== volumeBefore, `the BGM volume stayed ${volume} after the drag`);

    // Retry, and the shop on the title.
    await game.tap('retry');
    await game.until('the title again', (st) => st.state === 'TITLE_MAIN', 10000);
    await game.tap('shop');
    await game.until('the shop', (st) => st.shop);
    await shot('shop');
    await game.tap('shop_close');
    await game.until('the shop closed', (st) => !st.shop);

    // A second run starts; then the phone is locked (the page hidden: the game pauses and saves
    // into the browser's storage) and the page is loaded again. A player with two runs comes
    // back to the title, not the tutorial, with the record kept.
    s = await game.status();
    await game.tapAt(s.areas.find((a) => a.name === 'Area3').x, s.areas.find((a) => a.name === 'Area3').y);
    await game.until('the second run', (st) => st.state === 'GAME_MAIN' && st.record.totalPlayNum === 2, 5000);
    const before = (await game.status()).record;
    const pushed = await page.evaluate(() => Module.qfPushed || 0);
    await setHidden(page, true);
    await page.waitForFunction((n) => (Module.qfPushed || 0) > n && !Module.qfPushing, {timeout: 5000}, pushed);
    await game.load();
    s = await game.until('the title after the reload', (st) => st.scene === 'MainScene' && st.state === 'TITLE_MAIN',
                         15000);
    for (const key of ['bestScore', 'sentScore', 'playerName', 'totalPlayNum', 'bgmVolume', 'coins'])
      check(s.record[key] === before[key],
            `after the reload ${key} is ${JSON.stringify(s.record[key])}, was ${JSON.stringify(before[key])}`);
    check(s.record.sentScore === score, 'the sent score is not kept after the reload');
    await shot('title_reloaded');

    check(problems.length === 0, 'the page reported: ' + problems.join('; '));
    return {lang, firstFrameMs: Math.round(firstFrameMs), score, name: typed, volume, shots};
  } catch (e) {
    await page.screenshot({path: path.join(outDir, `failed_${lang}.png`)}).catch(() => {});
    if (problems.length) e.message += '\n(the page reported: ' + problems.join('; ') + ')';
    throw e;
  } finally {
    await context.close();
  }
}

async function main() {
  for (const [what, file] of [['the page (make web)', path.join(pageDir, 'index.html')], ['the server', serverBin]])
    if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
  fs.mkdirSync(outDir, {recursive: true});
  for (const f of fs.readdirSync(outDir)) if (f.endsWith(".png")) fs.rmSync(path.join(outDir, f));
  const server = await startServer({server: serverBin, page: pageDir, config});
  let browser;
  try {
    browser = await launchBrowser();
    for (const lang of ['en', 'ja']) {
      const result = await playAsNewPlayer(browser, server, lang);
      console.log(JSON.stringify(result));
    }
  } catch (e) {
    const log = path.join(server.dir, 'server.log');
    if (fs.existsSync(log)) e.message += '\n(server log)\n' + fs.readFileSync(log, 'utf8').split('\n').slice(-10).join('\n');
    throw e;
  } finally {
    if (browser) await browser.close();
    await server.stop();
  }
}

const timer = setTimeout(() => {
  console.error(`web end-to-end: not done within ${LIMIT_MS / 1000} s`);
  process.exit(1);
}, LIMIT_MS);
try {
  await main();
  console.log(`web end-to-end: passed; screenshots in ${outDir}`);
  clearTimeout(timer);
} catch (e) {
  console.error('web end-to-end: ' + e.message);
  process.exit(1);
}
