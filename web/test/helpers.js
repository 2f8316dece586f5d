// Shared by the browser tests: a plain static server for the built page, Debian's Chromium
// through playwright-core, and small helpers that reach the game through
// window.quadflip.run on the developer's page (dev.html: the same page and game with the
// script runner), or through the page's own controls on the player's page (index.html,
// which has no runner).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawn } = require('node:child_process');
const path = require('node:path');
const { chromium } = require('playwright-core');

const DIST = path.resolve(process.env.QF_WEB_DIST || path.join(__dirname, '..', 'dist'));
const CHROMIUM = process.env.QF_CHROMIUM || '/usr/bin/chromium';
const PYTHON = process.env.QF_PYTHON || 'python3';

// Serves DIR (default DIST) on 127.0.0.1 at a free port with a plain static server, as
// any host would: Python's http.server, which sends no cache headers of its own (the
// browser then guesses how long to keep a file). DIR may be a symbolic link that a test
// points elsewhere between visits. Resolves to { url, close() }.
function serve(dir = DIST) {
  if (!fs.existsSync(path.join(dir, 'index.html')) || !fs.existsSync(path.join(dir, 'sw.js')))
    throw new Error(`no built page in ${dir}: run scripts/build-web.sh first`);
  const server = spawn(PYTHON, ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', (e) => reject(new Error(`cannot start ${PYTHON} -m http.server: ${e.message}`)));
    server.on('exit', (code) => reject(new Error(`${PYTHON} -m http.server ended (${code}): ${said}`)));
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /port (\d+)/.exec(said);
      if (!m) return;
      server.stdout.removeAllListeners('data');
      server.stdout.resume();
      resolve({
        url: `http://127.0.0.1:${m[1]}/`,
        close: () => new Promise((done) => {
          if (server.exitCode !== null) return done();
          server.removeAllListeners('exit');
          server.on('exit', () => done());
          server.kill();
        }),
      });
    });
  });
}

// Debian's Chromium, headless, with nothing reaching out to the network by itself.
function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-default-apps', '--disable-domain-reliability', '--no-first-run',
           '--metrics-recording-only', '--no-default-browser-check', '--disable-breakpad',
           '--disable-features=Translate,OptimizationHints,MediaRouter',
           '--no-sandbox', '--disable-dev-shm-usage', ...extraArgs],
  });
}

// A phone: 390 x 844 CSS pixels, three device pixels to one, touch.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const DESKTOP = { viewport: { width: 800, height: 900 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false };

// Page errors and console errors, to be checked empty at the end of a test.
function watch(page) {
  const problems = [];
  const logs = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    logs.push(m.text());
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  return { problems, logs };
}

// The page at `url` (a folder's address, with any query) as the tests meet it: without
// the frequency cap of a player's page, which fills no interstitial in the game's first 90
// seconds (?adcap=0 unless the test sets it). `file` is the developer's page (dev.html),
// which runs scripts, unless a test asks for the player's (index.html).
async function open(page, url, file = 'dev.html') {
  const u = new URL(url);
  if (!u.searchParams.has('adcap')) u.searchParams.set('adcap', '0');
  u.pathname = u.pathname.replace(/\/$/, '/' + file);
  await page.goto(u.toString());
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
}

// The player's page, which has no runner: what a visit loads, kept by the service worker.
const openPlayer = (page, url) => open(page, url, 'index.html');

// The page's own control for an object, by the name a screen reader hears: a button of the
// mirror over the canvas, standing where the object is drawn. The player's page has no
// scripts; its tests find the game's objects by these.
const control = (page, name) => page.getByRole('button', { name, exact: true });

// A real touch (touchstart + touchend) on the centre of the object whose control has that
// name, once the control is there.
async function touchControl(page, name) {
  const c = control(page, name);
  await c.waitFor({ state: 'attached' });
  const box = await c.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Runs a script against the live game and returns its output; a failing script fails the test.
async function run(page, script) {
  const r = await page.evaluate((text) => ({ out: window.quadflip.run(text), code: window.quadflip.exitCode }), script);
  assert.equal(r.code, 0, `script failed:\n${script}\n--- output:\n${r.out}`);
  return r.out;
}

// The "= ..." answer of one print command, without the "= ".
async function print(page, what) {
  const out = await run(page, `print ${what}`);
  const line = out.split('\n').filter((l) => l.startsWith('= ')).pop();
  return line ? line.slice(2) : '';
}

async function screenpoint(page, name) {
  const [, , x, y] = (await print(page, `screenpoint ${name}`)).split(' ');
  return { x: Number(x), y: Number(y) };
}

// The centre of the named object in the window's CSS pixels: where the canvas stands,
// the page first scrolled to show it (a frame taller than the window scrolls).
async function windowpoint(page, name) {
  const p = await screenpoint(page, name);
  const scrolled = await page.evaluate(([x, y]) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    if (r.top + y >= 0 && r.top + y < innerHeight) return false;
    scrollTo(0, scrollY + r.top + y - innerHeight / 2);
    return true;
  }, [p.x, p.y]);
  if (scrolled) await frames(page, 2); // the scroll reaches the compositor
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top };
  });
  return { x: r.left + p.x, y: r.top + p.y };
}

// A real touch (touchstart + touchend) on the centre of the named object.
async function tap(page, name) {
  const p = await windowpoint(page, name);
  await page.touchscreen.tap(p.x, p.y);
}

async function click(page, name) {
  const p = await windowpoint(page, name);
  await page.mouse.click(p.x, p.y);
}

// Waits until `print WHAT` answers with a line that matches, asking again after each of
// the page's animation frames (at most `limit` of them): a busy machine has fewer frames a
// second, and the wait is as long in frames.
async function until(page, what, pattern, limit = 1200) {
  let last = '';
  for (let n = 0; n < limit; ++n) {
    last = await print(page, what);
    if (pattern.test(last)) return last;
    await frames(page, 1);
  }
  throw new Error(`'print ${what}' never matched ${pattern} within ${limit} frames; last: ${last}`);
}

// Waits until `check()` (run in the test, not the page) is true, looked at after each of
// the page's animation frames, at most `limit` of them.
async function eventually(page, what, check, limit = 900) {
  for (let n = 0; n < limit; ++n) {
    if (await check()) return;
    await frames(page, 1);
  }
  throw new Error(`${what}: not seen within ${limit} frames`);
}

// Lets the browser run `n` animation frames: "nothing happened for a while", in frames
// the page really had, however busy the machine is.
const frames = (page, n) =>
  page.evaluate((count) => new Promise((done) => {
    let left = count;
    const next = () => (--left <= 0 ? done() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), n);

// The touch on a button has been taken (the change number is `changeNo`) and the
// view has come to rest on its screen.
const settled = (page, changeNo) =>
  until(page, 'state', new RegExp(`changeNo=${changeNo} .*LvlChangerEnabler=0`));

// One static server and one browser for a test file, started before its tests and
// closed after them; `take(server, browser)` hands them over.
function useBrowser(take) {
  const { before, after } = require('node:test');
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
    take(server, browser);
  });
  after(async () => {
    await browser.close();
    await server.close();
  });
}

// How many fixed levels the game has: the rows of its level table (Game/Rules/Levels.h), so
// that the tests count what the game counts. The level select shows one button for each,
// then the random level's.
function levelCount() {
  const source = fs.readFileSync(path.join(__dirname, '..', '..', 'Game', 'Rules', 'Levels.h'), 'utf8');
  const table = /kTable\[\] = \{\n([\s\S]*?)\n\};/.exec(source);
  if (!table) throw new Error('Game/Rules/Levels.h: no level table (kTable) found');
  const rows = table[1].split('\n').filter((line) => /^\s*\{T::/.test(line)).length;
  if (rows < 1) throw new Error('Game/Rules/Levels.h: the level table has no rows');
  return rows;
}
const LEVELS = levelCount();

module.exports = {
  DIST, LEVELS, serve, launch, PHONE, DESKTOP, watch, open, openPlayer, control, touchControl, run, print,
  screenpoint, windowpoint, tap, click, until, settled, eventually, frames, useBrowser,
};
