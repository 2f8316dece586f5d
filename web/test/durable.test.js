// No fault loses a win on the page: a browser that is killed right after a win keeps it
// (the durable copy, committed to disk before it says so), a win's unlock and its best
// land together, and two tabs never lower each other's progress or raise a best. The
// browser here is Debian's Chromium started by the test with a profile folder of its own,
// so that the test can kill it as a crash would and start it again on the same profile.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const h = require('./helpers.js');

const CHROMIUM = process.env.QF_CHROMIUM || '/usr/bin/chromium';

let server, tmp;
before(async () => {
  server = await h.serve();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-durable-'));
});
after(async () => {
  if (server) await server.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// Debian's Chromium on the profile in `dir`, driven over its DevTools port; kill() ends
// it at once, as a crash or a phone that runs out of battery does.
async function start(dir) {
  const args = ['--headless', `--user-data-dir=${dir}`, '--remote-debugging-port=0', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-default-apps', '--disable-domain-reliability', '--no-default-browser-check',
                '--disable-breakpad', '--disable-dev-shm-usage', '--disable-features=Translate,OptimizationHints,MediaRouter',
                'about:blank'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const proc = spawn(CHROMIUM, args, { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  const ws = await new Promise((resolve, reject) => {
    let said = '';
    proc.on('exit', (code) => reject(new Error(`chromium ended (${code}) before it listened: ${said}`)));
    proc.stderr.on('data', (chunk) => {
      said += chunk;
      const m = /DevTools listening on (ws:\S+)/.exec(said);
      if (m) {
        proc.stderr.removeAllListeners('data');
        proc.stderr.resume();
        resolve(m[1]);
      }
    });
  });
  const browser = await chromium.connectOverCDP(ws);
  const context = browser.contexts()[0];
  return {
    context,
    kill: () => new Promise((done) => {
      proc.removeAllListeners('exit');
      proc.on('exit', () => done());
      process.kill(-proc.pid, 'SIGKILL');
    }),
    close: async () => {
      await browser.close().catch(() => {});
      if (proc.exitCode === null) await new Promise((done) => { proc.on('exit', done); process.kill(-proc.pid, 'SIGKILL'); });
    },
  };
}

// A tab of its own, in front (a tab behind others gets no animation frames).
async function page(context) {
  const p = await context.newPage();
  await p.setViewportSize({ width: 390, height: 844 });
  await h.open(p, server.url + '?ads=off');
  return p;
}

// The durable copy's commits so far (each transaction the page has seen complete).
const commits = (p) => p.evaluate(() => window.quadflip.stored || 0);

// Opens level 1 from the title, by mouse (a profile of its own has no touch screen).
async function toLevel1(p) {
  await h.click(p, 'Play');
  await h.settled(p, 777);
  await h.click(p, 'Level1');
  await h.settled(p, 1);
}

// Wins level 1 in one move (quad9), from the title.
async function winLevel1(p) {
  await toLevel1(p);
  await h.click(p, 'quad9');
  await h.until(p, 'state', /won=1/);
}

test('a browser killed right after a win keeps the win and its best, both or neither', async () => {
  const dir = path.join(tmp, 'killed');
  let b = await start(dir);
  let p = await page(b.context);
  const before = await commits(p);
  await winLevel1(p);
  assert.match(await h.print(p, 'prefs Save'), /^prefs Save 1$/);
  // The moment the page knows the win is on disk, the browser dies.
  await h.eventually(p, 'the win committed', async () => (await commits(p)) > before);
  await b.kill();

  b = await start(dir);
  p = await page(b.context);
  assert.equal(await h.print(p, 'prefs Save'), 'prefs Save 1', 'the unlock');
  assert.equal(await h.print(p, 'prefs Best1'), 'prefs Best1 1', 'its best');
  assert.match(await h.print(p, 'object Level2'), /collider=1/);
  await b.close();
});

test('two tabs: neither lowers the other\'s progress nor raises its best', async () => {
  const b = await start(path.join(tmp, 'tabs'));
  const A = await page(b.context);
  const B = await page(b.context);
  // Tab B gets to level 11 and a best of 1 on level 1, while tab A sits on the title.
  await h.run(B, 'prefs Save 10\nprefs Best1 1');
  await h.eventually(B, 'B committed', async () => (await commits(B)) > 0);
  // localStorage is no lock: a tab's read, merge and write can cross another's, and
  // what A then sees of the shared store is behind (as a tab that read it before B wrote).
  await A.bringToFront();
  await A.evaluate(() => { localStorage.setItem('Save', '0'); localStorage.removeItem('Best1'); });
  // Tab A wins level 1 with more moves than B's best (quad0 twice, then quad9).
  const before = await commits(A);
  await toLevel1(A);
  await h.run(A, 'tap quad0\ntap quad0\ntap quad9');
  await h.until(A, 'state', /won=1/);
  await h.eventually(A, 'A committed', async () => (await commits(A)) > before);
  // A third tab reads what both left: B's progress and B's best.
  const C = await page(b.context);
  assert.equal(await h.print(C, 'prefs Save'), 'prefs Save 10');
  assert.equal(await h.print(C, 'prefs Best1'), 'prefs Best1 1');
  assert.match(await h.print(C, 'object Level11'), /collider=1/);
  await b.close();
});
