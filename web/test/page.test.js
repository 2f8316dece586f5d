// The page in Debian's Chromium: played with real touches in a phone-sized touch
// viewport, with the mouse where there is no touch, reloaded, offline, and with bad
// stored values. Every test also checks that the page raised no error.
'use strict';
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// A fresh phone with an empty store; `expectErrors` lists console errors a test causes on purpose.
async function phone(options = {}) {
  const context = await browser.newContext({ ...h.PHONE, ...(options.context || {}) });
  const page = await context.newPage();
  const seen = h.watch(page);
  return { context, page, seen };
}

// A phone that loaded the page from a server of its own, then lost it and went offline,
// and started the page again: what the service worker kept is all there is.
async function offlineAfterLoad() {
  const own = await h.serve();
  const session = await phone();
  const { context, page } = session;
  await h.openPlayer(page, own.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await own.close();
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  return session;
}

function noProblems(seen, expected = []) {
  const left = seen.problems.filter((p) => !expected.some((e) => e.test(p)));
  assert.deepEqual(left, [], 'the page reported errors');
}

// The interstitial's close box, top right, 44 dp with a 12 dp margin (360 dp across).
function adClosePoint(viewport) {
  const dp = Math.min(viewport.width, viewport.height) / 360;
  return { x: viewport.width - (12 + 22) * dp, y: (12 + 22) * dp };
}

describe('a phone, played by touch', () => {
  let phoneSession;
  before(async () => {
    phoneSession = await phone();
    await h.open(phoneSession.page, server.url);
  });
  after(async () => phoneSession.context.close());

  test('touches play Play, Level1, the winning move, the win and the return', async () => {
    const { page, seen } = phoneSession;
    assert.match(await h.print(page, 'state'), /changeNo=0 .*GameStopper=0/);

    await h.tap(page, 'Play');
    assert.match(await h.settled(page, 777), /GameStopper=1/);

    await h.tap(page, 'Level1');
    await h.settled(page, 1);
    assert.equal(await h.print(page, 'board'), 'board SSSS dddS dddS dddS');

    // quad9 flips itself and its eight neighbours: every tile shows one colour.
    await h.tap(page, 'quad9');
    await h.until(page, 'prefs Save', /^prefs Save 1$/);
    assert.match(await h.print(page, 'sounds'), /\bwin\b/);
    // The interstitial after the win covers the game until the player closes it.
    await h.until(page, 'ads', /interstitial=shown/);
    const close = adClosePoint(page.viewportSize());
    await page.touchscreen.tap(close.x, close.y);
    await h.until(page, 'ads', /interstitial=(loading|ready)/);

    // The return: back on the level menu, the board reset, level 2 open.
    assert.match(await h.until(page, 'state', /changeNo=0 .*LvlChangerEnabler=0 .*won=0/),
                 // The glide ends within a float's step of the level select's place; where
                 // exactly depends on the page's real frame times.
                 /mover=-8.0(?:399\d*|4),-(?:1\.9999\d*|2),0$/);
    assert.match(await h.print(page, 'object Level2'), /collider=1$/);
    assert.ok(seen.logs.includes('Showing interstitial ad.'));
    // The first touch let the page make sound; the taps and the win were played.
    assert.equal(await page.evaluate(() => window.quadflip.audio()), 'running');
    noProblems(seen);
  });

  test('a reload keeps level 2 unlocked and the chosen dark mode', async () => {
    const { page, seen } = phoneSession;
    await h.tap(page, 'Back');
    await h.settled(page, 888);
    await h.until(page, 'object ModeSwitchDark', /visible=1/);
    await h.tap(page, 'ModeSwitch');
    await h.until(page, 'prefs mode', /^prefs mode 1$/);
    const dark = await h.print(page, 'camera');
    assert.doesNotMatch(dark, /background=1,1,1,1/);

    await page.reload();
    await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
    assert.equal(await h.print(page, 'prefs Save'), 'prefs Save 1');
    assert.equal(await h.print(page, 'camera'), dark);
    await h.tap(page, 'Play');
    await h.settled(page, 777);
    assert.match(await h.print(page, 'object Level2'), /collider=1$/);
    assert.match(await h.print(page, 'object Level3'), /collider=0$/);
    await h.tap(page, 'Level2');
    await h.settled(page, 2);
    noProblems(seen);
  });
});

test('Exit ends the game; a touch then starts it again', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  assert.equal(await page.evaluate(() => window.quadflip.audio()), 'none');
  // The finger on Exit is still down when the game closes (as on a slow phone): its
  // lift is no new touch, and the closing screen stays.
  const cdp = await context.newCDPSession(page);
  const exit = await h.screenpoint(page, 'Exit');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [exit] });
  await page.waitForFunction(() => window.quadflip.ended === true, null, { timeout: 15000 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const frozen = await h.print(page, 'redraws');
  await h.frames(page, 30);
  assert.equal(await h.print(page, 'redraws'), frozen);
  assert.equal(await page.evaluate(() => window.quadflip.ended), true, 'the lift started the game again');
  const reloaded = page.waitForEvent('load');
  await page.touchscreen.tap(195, 422);
  await reloaded;
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  assert.match(await h.print(page, 'state'), /changeNo=0 /);
  noProblems(seen);
  await context.close();
});

test('a mouse click plays where there is no touch', async () => {
  const context = await browser.newContext(h.DESKTOP);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url);
  assert.equal(await page.evaluate(() => 'ontouchstart' in window), false);
  await h.click(page, 'Play');
  await h.settled(page, 777);
  await h.click(page, 'Level1');
  await h.settled(page, 1);
  await h.click(page, 'quad9');
  await h.until(page, 'prefs Save', /^prefs Save 1$/);
  noProblems(seen);
  await context.close();
});

test('two fingers at once each flip their own tile', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.tap(page, 'Level1');
  await h.settled(page, 1);
  const a = await h.screenpoint(page, 'quad0');
  const b = await h.screenpoint(page, 'quad3');
  const cdp = await context.newCDPSession(page);
  const points = [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // From SSSS dddS dddS dddS: quad0 flips 0 1 4 5, quad3 flips 2 3 6 7.
  await h.until(page, 'board', /^board dddd SSSd dddS dddS$/);
  noProblems(seen);
  await context.close();
});

test('the sound switch silences every sound of the page, is named to screen readers and kept across a restart', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  const sounds = () => page.evaluate(() => window.quadflip.sounds || 0);
  const mirrored = () => page.evaluate(() => [...document.querySelectorAll('#m button')].map((b) => b.textContent));
  await h.tap(page, 'How');
  await h.settled(page, 666);
  assert.equal(await sounds(), 1, 'a touch on a button played no sound');
  await h.tap(page, 'Back');
  await h.settled(page, 888);
  assert.ok((await mirrored()).includes('Sound, on'));
  await h.tap(page, 'SoundSwitch');
  await h.frames(page, 3);
  assert.ok((await mirrored()).includes('Sound, off'));
  assert.equal(await h.print(page, 'prefs sound'), 'prefs sound 0');
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.tap(page, 'Level1');
  await h.settled(page, 1);
  await h.tap(page, 'quad9'); // the win
  await h.until(page, 'ads', /interstitial=shown/);
  assert.equal(await sounds(), 2, 'a sound played with the sound off'); // How and Back only
  await h.open(page, server.url); // a restart, on the same store
  assert.equal(await h.print(page, 'text SoundSwitch'), 'text SoundSwitch Sound: off');
  await h.tap(page, 'How');
  await h.settled(page, 666);
  assert.equal(await sounds(), 0, 'after a restart, a sound played with the sound off');
  noProblems(seen);
  await context.close();
});

test('the privacy page opens in a new tab that cannot reach back', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  const popup = context.waitForEvent('page');
  await h.tap(page, 'Privacy');
  const tab = await popup;
  await tab.waitForLoadState();
  // The game's own page, from the same place as the game.
  assert.equal(tab.url(), server.url + 'privacy.html');
  assert.equal(await tab.evaluate(() => window.opener), null);
  assert.match(await tab.title(), /privacy/);
  // It names its icon: the browser asks for no /favicon.ico, which the site does not have.
  assert.equal(await tab.evaluate(() => document.querySelector('link[rel=icon]').getAttribute('href')), 'favicon.svg');
  assert.equal(await h.print(page, 'opened'), 'opened privacy.html');
  // It follows the game's mode, not only the system's: dark once the switch is touched.
  const background = (p) => p.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  assert.equal(await background(tab), 'rgb(255, 255, 255)');
  await h.tap(page, 'ModeSwitch');
  await h.until(page, 'prefs mode', /mode 1$/);
  await tab.reload();
  assert.equal(await background(tab), 'rgb(40, 40, 40)');
  await tab.emulateMedia({ colorScheme: 'dark' });
  await h.tap(page, 'ModeSwitch');
  await h.until(page, 'prefs mode', /mode 0$/);
  await tab.reload();
  assert.equal(await background(tab), 'rgb(255, 255, 255)', 'a dark system overrode the game\'s light mode');
  noProblems(seen);
  await context.close();
});

test('stored values that are not whole numbers are reported, kept aside and not used', async () => {
  const cases = [
    { key: 'Save', value: 'lots', check: ['object Level2', /collider=0$/] },
    { key: 'Save', value: '99999999999', check: ['object Level2', /collider=0$/] },
    { key: 'mode', value: '1.5', check: ['camera', /background=1,1,1,1/] },
  ];
  for (const c of cases) {
    const { context, page, seen } = await phone();
    // The value is stored before any game runs in this browser: on the privacy page, of
    // the same site. (Stored under a running game, it raced the game's first frame, which
    // reads the store after the page is ready: read there, taken aside and told in the
    // console just as the page reloaded, the message was lost with the old page.)
    await page.goto(server.url + 'privacy.html');
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [c.key, c.value]);
    await h.open(page, server.url);
    await h.eventually(page, `the message for ${c.key}=${c.value}`, () =>
      seen.problems.some((p) => p.includes(`"${c.key}" is not a whole number`)));
    const store = await page.evaluate((k) => ({ value: localStorage.getItem(k), aside: localStorage.getItem(k + '.bad') }), c.key);
    // Kept aside whole; what the key holds now, if anything, the game wrote itself.
    assert.equal(store.aside, c.value, `${c.key}=${c.value}`);
    assert.match(String(store.value), /^(null|-?\d+)$/);
    assert.ok(seen.problems.some((p) => p.includes(`"${c.key}" is not a whole number ("${c.value}")`)),
              `no message for ${c.key}=${c.value}: ${seen.problems}`);
    assert.match(await h.print(page, c.check[0]), c.check[1]);
    // Told on the page too, in the notice: the game starts afresh, and where the old value is.
    assert.match(await h.print(page, 'object SaveNotice'), /visible=1/);
    assert.ok(seen.problems.some((p) => p.includes('Saved progress could not be read: the game starts afresh. ' +
                                                   `The damaged copy is kept under this name: "${c.key}.bad" in this browser's storage`)),
              `no notice for ${c.key}=${c.value}: ${seen.problems}`);
    noProblems(seen, [/is not a whole number/, /Saved progress could not be read/]);
    await context.close();
  }
});

test('a write the browser refuses is told on the page, kept, and stored once it is taken', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url + '?ads=off');
  // The quota is used up: every write throws as a full store does.
  await page.evaluate(() => {
    window.realSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.tap(page, 'Level1');
  await h.settled(page, 1);
  await h.tap(page, 'quad9');
  await h.until(page, 'object SaveNotice', /visible=1/);
  const told = "Progress could not be saved: the browser's storage for this page is full. It will be saved when there is room. " +
               "(the browser: QuotaExceededError: The quota has been exceeded.)";
  await h.eventually(page, 'the notice on the console', () => seen.problems.some((p) => p.includes(told)));
  // A screen reader is told once, as the notice shows.
  const notice = "Progress could not be saved: the browser's storage for this page is full. It will be saved when there is room.";
  const toldSoFar = (await h.print(page, 'said')).slice('said '.length).split(' | ');
  assert.equal(toldSoFar.filter((l) => l === notice).length, 1, toldSoFar.join(' | '));
  // Kept: the game plays on with it.
  assert.equal(await h.print(page, 'prefs Save'), 'prefs Save 1');
  assert.equal(await page.evaluate(() => localStorage.getItem('Save')), null);
  if (process.env.QF_NOTICE_SHOT) await page.screenshot({ path: process.env.QF_NOTICE_SHOT });
  // A later change waits with it.
  await h.settled(page, 0);
  await h.tap(page, 'Back');
  await h.settled(page, 888);
  await h.tap(page, 'ModeSwitch');
  await h.until(page, 'prefs mode', /mode 1/);
  // Room again: the retry a few seconds later stores both, and says so once.
  await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
  await h.eventually(page, 'the stored progress', async () =>
    (await page.evaluate(() => localStorage.getItem('Save'))) === '1', 20000);
  assert.equal(await page.evaluate(() => localStorage.getItem('mode')), '1');
  await h.eventually(page, '"Progress saved"', () =>
    seen.logs.filter((l) => l.startsWith('Progress saved')).length === 1);
  // (Each script on the page is told all the lines kept since the start.)
  const toldLater = (await h.print(page, 'said')).slice('said '.length).split(' | ');
  assert.deepEqual(toldLater.filter((l) => l.startsWith('Progress')), [notice, 'Progress saved.'],
                   toldLater.join(' | '));
  noProblems(seen, [/Progress could not be saved/, /[Ii]nterstitial ad/]);
  await context.close();
});

// The browser refuses to read the storage when the page starts: the game plays on its
// defaults, the mode switch's default is never written over the stored mode, and once
// the storage can be read again its mode and levels are in the running game.
test('a storage that cannot be read at start keeps its values, and the game takes them once it can', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url + '?ads=off');
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('mode', '1');
    localStorage.setItem('Save', '3');
  });
  await page.addInitScript(() => {
    window.realGetItem = Storage.prototype.getItem;
    Storage.prototype.getItem = function () {
      throw new DOMException('The storage may not be read now.', 'SecurityError');
    };
  });
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await h.until(page, 'object SaveNotice', /visible=1/);
  assert.match(await h.print(page, 'camera'), /background=1,1,1,1/);
  assert.equal(await page.evaluate(() => window.realGetItem.call(localStorage, 'mode')), '1');
  await page.evaluate(() => { Storage.prototype.getItem = window.realGetItem; });
  await h.until(page, 'camera', /background=0\.156/);
  assert.match(await h.print(page, 'object Level4'), /collider=1/);
  assert.match(await h.print(page, 'object Level5'), /collider=0/);
  assert.equal(await page.evaluate(() => localStorage.getItem('mode')), '1');
  assert.equal(await page.evaluate(() => localStorage.getItem('Save')), '3');
  noProblems(seen, [/Progress could not be saved/, /[Ii]nterstitial ad/]);
  await context.close();
});

test('"Save" below 0 reads as 0 and is told; a win stores 1, another tab never lowers it', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url + '?ads=off');
  await page.evaluate(() => localStorage.setItem('Save', '-5'));
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await h.eventually(page, 'the message', () => seen.problems.some((p) => p.includes('"Save" is below 0 (-5)')));
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.tap(page, 'Level1');
  await h.settled(page, 1);
  await h.tap(page, 'quad9');
  await h.until(page, 'prefs Save', /^prefs Save 1$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('Save')), '1');
  // Another tab got to 5 meanwhile: this one's next win leaves it there.
  await page.evaluate(() => localStorage.setItem('Save', '5'));
  await h.settled(page, 0);
  await h.tap(page, 'Level2');
  await h.settled(page, 2);
  await h.run(page, 'tap quad0\ntap quad9\ntap quad12\ntap quad15'); // level 2's moves
  await h.until(page, 'state', /won=1/);
  assert.equal(await page.evaluate(() => localStorage.getItem('Save')), '5');
  noProblems(seen, [/is below 0/, /[Ii]nterstitial ad/]);
  await context.close();
});

test('works offline once loaded', async () => {
  const { context, page, seen } = await offlineAfterLoad();
  await h.touchControl(page, 'Play');
  await h.control(page, 'Level 1').waitFor({ state: 'attached' });
  noProblems(seen);
  await context.close();
});

test('the privacy page opens offline, from the cache', async () => {
  const { context, page, seen } = await offlineAfterLoad();
  const popup = context.waitForEvent('page');
  await h.touchControl(page, 'Privacy policy');
  const tab = await popup;
  await tab.waitForLoadState();
  const policy = await tab.evaluate(() => document.body.innerText);
  for (const words of ['What is kept on your device', 'test ads', 'What is asked of the network, and when', 'sw.js'])
    assert.ok(policy.includes(words), `the privacy page offline lacks "${words}"`);
  await h.touchControl(page, 'Play');
  await h.control(page, 'Level 1').waitFor({ state: 'attached' });
  noProblems(seen);
  await context.close();
});

test('?ads=off: no banner and no interstitial', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url + '?ads=off');
  // The first interstitial load has been answered.
  await h.eventually(page, 'the No fill answer', () =>
    seen.problems.some((p) => /failed to load an ad with error : No fill/.test(p)));
  assert.match(await h.print(page, 'ads'), /^ads banner=0 interstitial=(none|loading) .*shows=0$/);
  // The game's own log says, at error level, that no ad came.
  noProblems(seen, [/interstitial ad failed to load an ad with error : No fill/]);
  await context.close();
});

test('a screen at rest is not drawn again', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.until(page, 'ads', /banner=1/);
  // The banner's first draw may still be on its way: wait until a stretch of frames
  // draws nothing, then show that a longer one draws nothing either.
  let first = await h.print(page, 'redraws');
  for (let tries = 0; tries < 50; ++tries) {
    await h.frames(page, 10);
    const now = await h.print(page, 'redraws');
    if (now === first) break;
    first = now;
  }
  await h.frames(page, 60);
  assert.equal(await h.print(page, 'redraws'), first);
  await h.tap(page, 'Level1');
  await h.settled(page, 1);
  assert.notEqual(await h.print(page, 'redraws'), first);
  noProblems(seen);
  await context.close();
});

test('quadflip.run answers in CSS pixels and reports a bad line', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  // Play is centred across the 390 CSS pixels of the phone.
  assert.match(await h.print(page, 'screenpoint Play'), /^screenpoint Play 195 /);
  const r = await page.evaluate(() => ({ out: window.quadflip.run('frames 2\nframes lots'), code: window.quadflip.exitCode }));
  assert.equal(r.code, 2);
  assert.match(r.out, /^quadflip: script:2: frame count must be 0 to 10000000: 'lots'$/m);
  noProblems(seen);
  await context.close();
});

// quadflip.run reads a script as the native runner reads a file: every byte of it, a NUL
// byte too, up to the same length; a byte-order mark before it is passed over.
test('quadflip.run refuses a NUL byte and an over-long script as the native runner does', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  const cases = [
    { script: 'frames 1\n\0tap Play\n', code: 2, out: /^quadflip: script:2: unknown command '\\x00tap'$/m },
    { script: 'frames 1\n'.repeat(4 * 1024 * 1024 / 9 + 1), code: 2,
      out: /^quadflip: script: cannot read the script given to quadflip.run: it is longer than 4194304 bytes$/m },
    { script: 'frames 1\n'.repeat(64 * 1024 * 1024 / 9), code: 2, out: /it is longer than 4194304 bytes$/m },
    { script: '\uFEFFframes 1\nprint frame\n', code: 0, out: /^= frame \d+$/m },
  ];
  for (const c of cases) {
    const r = await page.evaluate((t) => ({ out: window.quadflip.run(t), code: window.quadflip.exitCode }), c.script);
    assert.equal(r.code, c.code, `${c.script.slice(0, 20)}...: ${r.out.slice(0, 200)}`);
    assert.match(r.out, c.out);
  }
  // The game is still there after them.
  assert.match(await h.print(page, 'object Play'), /active=1/);
  noProblems(seen);
  await context.close();
});

// Moves, hints, undo and bests with real touches, as in tests/game/moves_*_run.qf: the
// hints win level 3 in par touches (no best after a hint), the same touches without them
// keep a best at par, undo goes back to the start, and a reload keeps the bests.
test('the letters stand for the board buttons, and Escape is the way back', async () => {
  const { context, page, seen } = await phone({ context: { ...h.DESKTOP } });
  await h.open(page, server.url + '?ads=off');
  const press = async (k, want) => {
    await page.keyboard.press(k);
    return h.until(page, 'moves', want);
  };
  await h.click(page, 'Play');
  await h.settled(page, 777);
  await h.click(page, 'Level1');
  await h.settled(page, 1);
  await h.click(page, 'quad0');
  await h.click(page, 'quad5');
  await h.until(page, 'moves', /^moves 2 /);
  await press('u', /^moves 1 /);
  await press('Control+z', /^moves 0 /);
  await press('Shift+U', /^moves 1 /);
  await press('Control+y', /^moves 2 /);
  await page.keyboard.press('h');
  await h.until(page, 'hint', /^hint quad\d+$/);
  await press('r', /^moves 0 par 1 best none hints 0$/);
  assert.equal(await h.print(page, 'board'), 'board SSSS dddS dddS dddS');
  // Ctrl with another letter, or a letter with Alt, is the browser's: nothing happens.
  await page.keyboard.press('Control+u');
  await page.keyboard.press('Alt+r');
  await page.keyboard.press('Escape');
  assert.match(await h.until(page, 'state', /changeNo=0 .*LvlChangerEnabler=0/), /changeNo=0 /);
  await page.keyboard.press('Escape');
  await h.settled(page, 888);
  // With the ads off the restart's interstitial is not there: said, as the game says it.
  noProblems(seen, [/No fill/, /not ready/]);
  await context.close();
});

test('touches follow the hints to a win in par, undo to the start, and the bests outlast a reload', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url + '?ads=off');
  await page.evaluate(() => localStorage.setItem('Save', '15'));
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  await h.tap(page, 'Level3');
  await h.settled(page, 3);
  assert.equal(await h.print(page, 'moves'), 'moves 0 par 3 best none hints 0');
  // Each touch is waited for before the next: one frame never takes two of them.
  const moves = (n) => h.until(page, 'moves', new RegExp(`^moves ${n} `));
  let n = 0;
  for (const tile of ['quad3', 'quad6', 'quad9']) {
    await h.tap(page, 'Hint');
    assert.equal(await h.until(page, 'hint', /^hint quad/), `hint ${tile}`);
    await h.tap(page, tile);
    await moves(++n);
  }
  await h.until(page, 'state', /won=1/);
  assert.equal(await h.print(page, 'moves'), 'moves 3 par 3 best none hints 3');
  assert.equal(await h.print(page, 'prefs Best3'), 'prefs Best3 none');
  await h.settled(page, 0);

  await h.tap(page, 'Level3');
  await h.settled(page, 3);
  const start = await h.print(page, 'board');
  n = 0;
  for (const tile of ['quad0', 'quad1', 'quad2']) {
    await h.tap(page, tile);
    await moves(++n);
  }
  while (n > 0) {
    await h.tap(page, 'Undo');
    await moves(--n);
  }
  assert.equal(await h.print(page, 'board'), start);
  for (const tile of ['quad9', 'quad3', 'quad6']) {
    await h.tap(page, tile);
    await moves(++n);
  }
  await h.until(page, 'prefs Best3', /^prefs Best3 3$/);
  assert.equal(await h.print(page, 'moves'), 'moves 3 par 3 best 3 hints 0');
  await h.settled(page, 0);
  assert.match(await h.print(page, 'object Mark3'), /visible=1/);

  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await h.tap(page, 'Play');
  await h.settled(page, 777);
  assert.match(await h.print(page, 'object Mark3'), /visible=1/);
  await h.tap(page, 'Level3');
  await h.settled(page, 3);
  assert.equal(await h.print(page, 'moves'), 'moves 0 par 3 best 3 hints 0');
  // With the ads off, the game's log says at error level that no interstitial came.
  noProblems(seen, [/interstitial ad failed to load an ad with error : No fill/,
                    /Interstitial ad is not ready yet/]);
  await context.close();
});

// A script on the page plays the live game, whose interstitials fill: one that must meet
// no full-screen ad says so (docs/scripts.md). Home on the level select then starts the
// game afresh from the title, with the level won kept.
test('a script on the page keeps ads off its win as documented; Home starts afresh', async () => {
  const { context, page, seen } = await phone();
  await h.open(page, server.url);
  await h.until(page, 'ads', /interstitial=ready/); // the live game's ad is at hand
  const won = await h.run(page, 'ads nofill\nads open fail\ntap Play\nframes 200\ntap Level1\n' +
                                'frames 200\ntap quad9\nframes 300\nprint ads\nprint state\n');
  assert.match(won, /^= ads banner=1 interstitial=(none|loading) loads=\d+ shows=0$/m);
  assert.match(won, /^= state changeNo=0 .*SaveGame=1 won=0 mover=-8.0399\d*,-1.9999\d*,0$/m);
  // The scene loads at the end of the frame of the touch and starts in the next one.
  await h.tap(page, 'Home');
  await h.until(page, 'state',
                /^state changeNo=0 StopUpdate=1 GameStopper=0 .*SaveGame=1 won=0 mover=-8.0399\d*,10,0$/);
  assert.equal(await h.print(page, 'board'), 'board Sddd dddd dddd dddd');
  assert.equal(await h.print(page, 'prefs Save'), 'prefs Save 1');
  noProblems(seen, [/failed to open full screen content/, /failed to load an ad with error : No fill/]);
  await context.close();
});
