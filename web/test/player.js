// What a player does with the page, the same in every engine (engines.js): it starts, a
// level is played by clicks (and by touch where the engine's driver delivers touches), the
// keys play, the store outlasts a reload, the page reloads offline, and a new build on the
// host takes over. One engine's browser and one host serve all of a file's tests; every
// wait is for an event or for the page's own animation frames.
'use strict';
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers.js');
const { ENGINES, openEngine } = require('./engines.js');
const { startHost } = require('./host.js');
const builds = require('./builds.js');

// In the page: resolves once `check(arg)` is true, looked at once a frame, or fails after
// `frames` frames with `what`. (Sent as the driver's own script, not made in the page: the
// page's policy allows no code made from text.)
function inFrames(page, what, check, arg, frames = 1200) {
  const wait = (check, what, arg, frames) => new Promise((resolve, reject) => {
    let left = frames;
    const look = () => {
      let v;
      try { v = check(arg); } catch (e) { return reject(e); }
      if (v) return resolve(v);
      if (--left <= 0) return reject(new Error(`${what}: not seen within ${frames} frames`));
      requestAnimationFrame(look);
    };
    look();
  });
  return page.evaluate(`(${wait})(${check}, ${JSON.stringify(what)}, ${JSON.stringify(arg === undefined ? null : arg)}, ${frames})`);
}

const ready = (page) => inFrames(page, 'the game ready', () => window.quadflip && window.quadflip.ready);

// The centre of the mirror's control named `name`, in the window's CSS pixels, once it is
// there (and enabled, unless `disabled`).
const centre = (page, name) => inFrames(page, `the control "${name}"`, (n) => {
  const b = [...document.querySelectorAll('#m button, #am button')].find((e) => e.textContent === n);
  if (!b || b.disabled) return null;
  const r = b.getBoundingClientRect();
  return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
}, name);

// The game has come to rest (a screen's move over): it has asked for no frame of its own
// through the browser's last 5. A touch during a move is not taken.
const settled = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  let last = -1, still = 0, left = 1200;
  const look = () => {
    const now = window.quadflip.frames;
    still = now === last ? still + 1 : 0;
    last = now;
    if (still >= 5) return resolve(true);
    if (--left <= 0) return reject(new Error('the game never came to rest within 1200 frames'));
    requestAnimationFrame(look);
  };
  look();
}));

const hasControl = (page, name) => centre(page, name).then(() => true);

async function clickOn(page, name) {
  await settled(page);
  const p = await centre(page, name);
  await page.click(p.x, p.y);
}

async function tapOn(page, name) {
  await settled(page);
  const p = await centre(page, name);
  await page.tap(p.x, p.y);
}

const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

// The page's worker controls it, and this build's cache is whole.
const offlineReady = (page) => page.evaluate(() => navigator.serviceWorker.ready.then(() =>
  navigator.serviceWorker.controller || new Promise((resolve) =>
    navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true), { once: true })))
  .then(() => true));

function playerSuite(engine) {
  describe(`the player's page in ${engine}`, { skip: !ENGINES.includes(engine) && 'not in QF_ENGINES' }, () => {
    let browser, host, tmp, A, B;
    before(async () => {
      tmp = fs.mkdtempSync(path.join(os.tmpdir(), `qf-${engine}-`));
      // Two builds of the page: this one (A), and another with a mark in its wasm (B).
      const compiled = builds.compiled();
      const wasm = fs.readFileSync(path.join(compiled, 'quadflip.wasm'));
      A = builds.bundle(path.join(tmp, 'A'), wasm, 7200);
      B = builds.bundle(path.join(tmp, 'B'), builds.marked(wasm, 'B'), 3600);
      host = await startHost(A.dir);
      browser = await openEngine(engine);
    });
    after(async () => {
      if (browser) await browser.close();
      if (host) await host.close();
      if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
    });

    // A fresh page (its own store and worker) on the player's page of the build served now,
    // closed when the test ends, whatever happened.
    async function fresh(t) {
      const page = await browser.newPage();
      t.after(() => page.close());
      await page.goto(`${host.url}index.html?adcap=0`);
      await ready(page);
      return page;
    }

    const noProblems = (page) => assert.deepEqual(page.problems, [], `${engine}: the page reported errors`);

    test(`${engine}: clicks win level 1, and the store keeps it across a reload`, async (t) => {
      host.root = A.dir;
      const page = await fresh(t);
      // Played under the page's own policy (and the host's headers from _headers): any
      // violation is counted.
      const policy = await page.evaluate(() => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
        return document.querySelector('meta[http-equiv=Content-Security-Policy]').content;
      });
      assert.match(policy, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+ 'wasm-unsafe-eval'; style-src 'self' 'sha256-[A-Za-z0-9+/]{43}='; object-src 'none'; base-uri 'none'/);
      await clickOn(page, 'Play');
      await hasControl(page, 'Level 1');
      await clickOn(page, 'Level 1');
      // The one winning move of level 1.
      await clickOn(page, 'Tile, row 3, column 2, blue');
      await inFrames(page, 'Save stored as 1', () => localStorage.getItem('Save') === '1');
      assert.deepEqual(await page.evaluate(() => window.violations), [], 'the policy was violated');
      await page.reload();
      await ready(page);
      assert.equal(await stored(page, 'Save'), '1');
      await clickOn(page, 'Play');
      await hasControl(page, 'Level 2');
      noProblems(page);
          });

    test(`${engine}: the keys play: Down to Play, Enter opens the levels, Escape goes back`, async (t) => {
      host.root = A.dir;
      const page = await fresh(t);
      await hasControl(page, 'Play');
      await page.press('ArrowDown');
      await page.press('Enter');
      await hasControl(page, 'Level 1');
      await page.press('Escape');
      await hasControl(page, 'How to play');
      noProblems(page);
          });

    test(`${engine}: a touch plays, where the engine's driver delivers touches`, async (t) => {
      if (!browser.touch) return t.skip(`${engine}'s driver delivers no touch events`);
      host.root = A.dir;
      const page = await fresh(t);
      await page.evaluate(() => {
        window.touched = 0;
        addEventListener('touchstart', () => ++window.touched, true);
      });
      await tapOn(page, 'Play');
      await hasControl(page, 'Level 1');
      await tapOn(page, 'Level 1');
      await tapOn(page, 'Tile, row 3, column 2, blue');
      await inFrames(page, 'Save stored as 1', () => localStorage.getItem('Save') === '1');
      assert.equal(await page.evaluate(() => window.touched), 3, 'the taps were not touch events');
      noProblems(page);
          });

    test(`${engine}: a first visit asks the host for each file once`, async (t) => {
      host.root = A.dir;
      host.requests.length = 0;
      const page = await browser.newPage();
      t.after(() => page.close());
      // As a player comes: to the site's address.
      await page.goto(host.url);
      await ready(page);
      await offlineReady(page);
      const asked = host.requests.map((r) => r.replace(/^\//, '') || 'index.html');
      t.diagnostic(`${engine}, a first visit asked for: ${asked.join(', ')}`);
      // (WebKitGTK's session under its driver keeps no HTTP cache at all: what the worker
      // installs of what the page fetched is what the page handed over.)
      assert.deepEqual(asked.filter((r, i) => asked.indexOf(r) !== i), [], `asked for more than once: ${asked.join(', ')}`);
      for (const f of ['index.html', A.code, A.wasm, 'manifest.webmanifest', 'sw.js', 'favicon.svg', 'icon-192.png'])
        assert.ok(asked.includes(f), `${f} was not asked for: ${asked.join(', ')}`);
      assert.ok(!asked.includes('favicon.ico'), asked.join(', '));
      noProblems(page);
    });

    test(`${engine}: once loaded, it reloads and plays offline; a new build then takes over`, async (t) => {
      host.root = A.dir;
      const page = await fresh(t);
      await offlineReady(page);
      host.setOffline(true);
      try {
        await page.reload();
        await ready(page);
        await clickOn(page, 'Play');
        await hasControl(page, 'Level 1');
      } finally {
        host.setOffline(false);
      }
      // The code the page runs, by its name: the last the page fetched.
      const code = () => page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
        .filter((n) => /\/quadflip\.\w+\.js$/.test(n)).pop().replace(/.*\//, ''));
      assert.equal(await code(), A.code);

      // The host has the new build: the worker's update check finds it, it installs and
      // takes over (the page that runs goes on with its own build), and the next start is it.
      host.root = B.dir;
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((reg) => new Promise((resolve) => {
        navigator.serviceWorker.addEventListener('controllerchange', () => resolve(), { once: true });
        reg.update();
      })));
      assert.equal(await code(), A.code);
      await page.reload();
      await ready(page);
      assert.equal(await code(), B.code);
      await clickOn(page, 'Play');
      await hasControl(page, 'Level 1');
      noProblems(page);
          });
  });
}

module.exports = { playerSuite, inFrames, centre, clickOn, ready };
