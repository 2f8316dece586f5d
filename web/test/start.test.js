// Where the game cannot start, the page says why and what to do (a wrong type for the
// wasm, a file:// address, a lost connection, a browser without WebAssembly, without
// JavaScript), in the player's language where its catalogue came in; and two
// copies of the game in two folders of one host each play offline, neither clearing
// the other's cache.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// What the page shows a player: its text, once it is not the game.
const message = (page) => page.waitForFunction(() => {
  const msg = document.querySelector('.msg[role=alert]');
  return msg && msg.innerText;
}, null, { timeout: 20000 }).then((handle) => handle.jsonValue());

const cases = [
  {
    name: 'the host sends the wasm as application/octet-stream',
    prepare: (page) => page.route('**/*.wasm', async (route) => {
      const res = await route.fetch();
      await route.fulfill({ response: res, headers: { ...res.headers(), 'content-type': 'application/octet-stream' } });
    }),
    says: [/wrong type/, /serve \.wasm files as application\/wasm/],
  },
  {
    name: 'the connection is lost while the wasm loads',
    prepare: (page) => page.route('**/*.wasm', (route) => route.abort('internetdisconnected')),
    says: [/could not be loaded/, /Check the connection and reload/],
  },
  {
    name: 'the connection is lost before the code loads',
    prepare: (page) => page.route('**/quadflip.*.js', (route) => route.abort('internetdisconnected')),
    says: [/could not be loaded/, /Check the connection and reload/],
  },
  {
    // In the player's language once its catalogue is in.
    name: 'the connection is lost before the code loads, in German',
    query: '?lang=de',
    prepare: (page) => page.route('**/quadflip.*.js', (route) => route.abort('internetdisconnected')),
    says: [/konnte nicht geladen werden/, /Prüfe die Verbindung/],
  },
  {
    name: 'the connection is lost before the code loads, in Arabic, read right to left',
    query: '?lang=ar',
    prepare: (page) => page.route('**/quadflip.*.js', (route) => route.abort('internetdisconnected')),
    says: [/تعذّر تحميل اللعبة/],
    dir: 'rtl',
  },
  {
    name: 'the browser has no WebAssembly',
    prepare: (page) => page.addInitScript(() => { delete window.WebAssembly; }),
    says: [/no WebAssembly/, /current browser/],
  },
  {
    name: 'the page is opened from a file',
    url: () => `file://${path.join(h.DIST, 'index.html')}`,
    says: [/opened as a file/, /python3 -m http\.server/],
  },
];

for (const c of cases) {
  test(`the page says why it cannot start: ${c.name}`, async () => {
    const context = await browser.newContext(h.PHONE);
    const page = await context.newPage();
    if (c.prepare) await c.prepare(page);
    await page.goto(c.url ? c.url() : server.url + (c.query || ''));
    const text = await message(page);
    for (const want of c.says) assert.match(text, want, text);
    if (c.dir) assert.equal(await page.locator('.msg').getAttribute('dir'), c.dir);
    assert.equal(await page.evaluate(() => !!(window.quadflip && window.quadflip.ready)), false);
    await context.close();
  });
}

// Without JavaScript the page says what it needs, in English and in each of its languages.
test('without JavaScript the page says it needs it, in every language it has', async () => {
  const context = await browser.newContext({ ...h.PHONE, javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(server.url);
  assert.match(await page.locator('.msg').innerText(), /The game needs JavaScript/);
  assert.equal(await page.locator('p[lang=de]').innerText(), 'Das Spiel braucht JavaScript.');
  assert.equal(await page.locator('p[lang=ar][dir=rtl]').innerText(), 'تحتاج اللعبة إلى JavaScript.');
  await context.close();
});

test('two copies on one host, /a/quadflip/ and /b/quadflip/, both play offline', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-two-'));
  for (const folder of ['a', 'b']) {
    fs.mkdirSync(path.join(root, folder));
    fs.symlinkSync(h.DIST, path.join(root, folder, 'quadflip'));
  }
  // Any file at the top, so that the server takes the folder for a site.
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>two games</title>');
  fs.writeFileSync(path.join(root, 'sw.js'), '');
  const host = await h.serve(root);
  let hostUp = true;
  const context = await browser.newContext(h.PHONE);
  try {
    const pages = {};
    for (const folder of ['a', 'b']) {
      const page = await context.newPage();
      await h.openPlayer(page, `${host.url}${folder}/quadflip/`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      pages[folder] = page;
    }
    // A cache for each folder, both kept once the second worker took over its own.
    const names = await pages.a.evaluate(() => caches.keys());
    assert.equal(names.length, 2, JSON.stringify(names));
    for (const folder of ['a', 'b'])
      assert.ok(names.some((n) => n.startsWith(`quadflip-${host.url}${folder}/quadflip/-`)), JSON.stringify(names));

    await host.close();
    hostUp = false;
    await context.setOffline(true);
    for (const folder of ['a', 'b']) {
      const page = pages[folder];
      await page.reload();
      await page.waitForFunction(() => window.quadflip && window.quadflip.ready, null, { timeout: 20000 });
      // The game plays: Play leads on to the level select.
      await h.touchControl(page, 'Play');
      await h.eventually(page, `${folder}: the level select offline`,
        async () => (await h.control(page, 'Level 1').count()) === 1);
    }
  } finally {
    await context.close();
    if (hostUp) await host.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});

// The engine's log is the developer's: the player's page writes none of it to the console
// (not the ads' loads, their "No fill" or "not ready", not the level's number), through a
// start and a level won; the developer's page writes it as ever.
test("a player's page writes nothing of the engine's log to the console; the developer's page does", async () => {
  for (const file of ['index.html', 'dev.html']) {
    const context = await browser.newContext(h.PHONE);
    try {
      const page = await context.newPage();
      const seen = h.watch(page);
      await h.open(page, server.url, file);
      const heard = (words) => page.locator('#said p', { hasText: words }).waitFor({ state: 'attached' });
      await heard('quadflip. Play');
      // Played by the keys, which wait for each screen to arrive.
      for (const k of ['Tab', 'Enter', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'Space'])
        await page.keyboard.press(k);
      await heard('Level 2 is open.');
      if (file === 'index.html') {
        assert.deepEqual(seen.logs, [], "the player's console");
        assert.deepEqual(seen.problems, []);
      } else {
        assert.ok(seen.logs.includes('Loading banner ad.'), JSON.stringify(seen.logs));
      }
    } finally {
      await context.close();
    }
  }
});
