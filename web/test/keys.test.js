// Keys as fast as the browser takes them, on a loaded machine (Chromium's CPU throttling,
// four times slower): each key acts on what the player sees focused once the keys
// before it have acted, and a control of the page acts on its own object only.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const os = require('node:os');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

const RUNS = 20;
// Fresh starts side by side: a slowed page spends most of its time waiting for its
// glides or held back by the throttling, so a few of them at once take a fraction of the
// time one after another would. As many as the cores, two to four: Chromium holds
// a throttled page back by spinning on its core, so each one takes most of a core for as
// long as it is open, and more of them than the cores only crowd each other (and the
// other test files).
const SIDE_BY_SIDE = Math.min(4, Math.max(2, os.availableParallelism()));

// A fresh start of the game (its own store) in a slowed-down page, on its title, its
// interstitial loaded.
async function loaded(context) {
  const page = await context.newPage();
  const seen = h.watch(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await h.open(page, server.url);
  await page.locator('#said p', { hasText: 'quadflip. Play, How to play, Exit.' }).waitFor({ state: 'attached' });
  // The interstitial the game asked for at its start has come: keys fast enough win
  // before it would (the slowed page loads it late), and the game then logs, as an
  // error, that it was not ready to show.
  await h.until(page, 'ads', /interstitial=ready/);
  return { page, seen };
}

// `check(run, page, seen)` on each of `count` fresh starts, SIDE_BY_SIDE at a time. Returns
// what failed, by run, in the order of the runs (`name(run)` says which run it was).
async function eachFreshStart(count, name, check) {
  const failed = [];
  let next = 0;
  const lane = async () => {
    while (next < count) {
      const run = next++;
      const context = await browser.newContext(h.DESKTOP);
      try {
        const { page, seen } = await loaded(context);
        await check(run, page, seen);
      } catch (e) {
        failed.push({ run, what: `${name(run)}: ${e.message}` });
      } finally {
        await context.close();
      }
    }
  };
  await Promise.all(Array.from({ length: SIDE_BY_SIDE }, lane));
  return failed.sort((a, b) => a.run - b.run).map((f) => f.what);
}

// Keys sent from the page itself, all within one task: none of the frames runs between them.
const burst = (page, keys) =>
  page.evaluate((names) => {
    for (const key of names) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true }));
    }
  }, keys);

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

test(`the keys sent at full speed win level 1 from the title, ${RUNS} runs of ${RUNS}`, async () => {
  const keys = ['Tab', 'Enter', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight', ' '];
  // What was said, the same lines as headless up to the win; the return to the level
  // select may have been said too.
  const heard = new RegExp('^' + escaped('said quadflip. Play, How to play, Exit. | ' +
    `Levels. 1 of ${h.LEVELS + 1} open. | Level 1. 7 of 16 tiles orange. Par 1. | ` +
    'Move 1: 16 orange, par 1 | Solved in 1 move, par 1, best 1! | Level 2 is open.') +
    `(${escaped(` | Levels. 2 of ${h.LEVELS + 1} open.`)})?$`);
  const failed = await eachFreshStart(RUNS, (run) => `run ${run} (${run % 2 ? 'one burst' : 'key by key'})`,
    async (run, page, seen) => {
      // Half the runs through the browser's own input, as fast as it takes the keys; half
      // all at once from the page.
      if (run % 2) await burst(page, keys);
      else for (const k of keys) await page.keyboard.press(k === ' ' ? 'Space' : k);
      await h.until(page, 'prefs Save', /^prefs Save 1$/);
      // 0.6 s after the win the game goes back to the level select, where the board and
      // its count are the next level's: the win is read from what it left (the level's
      // best, what was said), which stays.
      assert.equal(await h.print(page, 'prefs Best1'), 'prefs Best1 1', 'won in one touch on a tile');
      assert.match(await h.print(page, 'said'), heard);
      assert.equal(await h.print(page, 'opened'), 'opened none', 'the privacy page opened');
      assert.equal(await h.print(page, 'prefs mode'), 'prefs mode 0', 'the mode changed');
      assert.deepEqual(seen.problems, []);
    });
  assert.deepEqual(failed, [], `${failed.length} of ${RUNS} runs failed`);
});

test(`Enter twice within 100 ms of Play plays, and touches nothing else of the title (${RUNS} tries)`, async () => {
  const failed = await eachFreshStart(RUNS, (run) => `try ${run} (${(run * 5) % 100} ms)`,
    async (run, page, seen) => {
      await page.keyboard.press('ArrowDown'); // the focus shows on Play
      assert.equal(await h.print(page, 'focus'), 'focus Play');
      const gap = (run * 5) % 100; // 0, 5, ... 95 ms
      await page.evaluate((ms) => new Promise((done) => {
        const enter = () => {
          window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
          window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }));
        };
        enter();
        setTimeout(() => { enter(); done(); }, ms);
      }), gap);
      // The second Enter acts on the screen that arrives: level 1, its first choice.
      await h.until(page, 'state', /^state changeNo=1 .*LvlChangerEnabler=0/);
      assert.equal(await page.evaluate(() => window.quadflip.ended === true), false, 'the game closed');
      assert.equal(await h.print(page, 'prefs mode'), 'prefs mode 0', 'the mode changed');
      assert.equal(await h.print(page, 'opened'), 'opened none', 'the privacy page opened');
      // What was said, the same lines as headless: the title, the levels, level 1.
      assert.equal(await h.print(page, 'said'), 'said quadflip. Play, How to play, Exit. | ' +
                   `Levels. 1 of ${h.LEVELS + 1} open. | Level 1. 7 of 16 tiles orange. Par 1.`);
      assert.deepEqual(seen.problems, []);
    });
  assert.deepEqual(failed, [], `${failed.length} of ${RUNS} tries failed`);
});

test(`a click in the page's margin, then the keys of level 1 win it (${RUNS} fresh starts)`, async () => {
  // The first Enter shows the ring on Play: the click came before it, however soon.
  const keys = ['Enter', 'Enter', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'Space'];
  const failed = await eachFreshStart(RUNS, (run) => `run ${run}`, async (run, page, seen) => {
    const frame = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    // Left of the game's 3:4 frame, centred in the wider canvas.
    const margin = (frame.width - (frame.height * 3) / 4) / 2;
    assert.ok(margin > 20, `no margin beside the game (${JSON.stringify(frame)})`);
    await page.mouse.click(frame.left + margin / 2, frame.top + frame.height / 2);
    for (const k of keys) await page.keyboard.press(k);
    await h.until(page, 'prefs Save', /^prefs Save 1$/, 15000);
    assert.equal(await h.print(page, 'prefs Best1'), 'prefs Best1 1', 'won in one touch on a tile');
    assert.deepEqual(seen.problems, []);
  });
  assert.deepEqual(failed, [], `${failed.length} of ${RUNS} runs failed`);
});

test('a key let go after its Ctrl or Shift, or before, ends its press; H puts the focus on its tile', async () => {
  const context = await browser.newContext(h.DESKTOP);
  try {
    const page = await context.newPage();
    const seen = h.watch(page);
    await h.open(page, server.url);
    await h.run(page, "tap Play\nframes 200\ntap Level1\nframes 200\ntap quad0\ntap quad1");
    const moves = async (n, hints = 0) =>
      assert.equal(await h.until(page, 'moves', new RegExp(`^moves ${n} `)), `moves ${n} par 1 best none hints ${hints}`);
    await moves(2);
    const k = page.keyboard;
    // Each pair: the press with its modifier let go first, then the other way round; after
    // each, a plain letter still acts.
    const cases = [
      { what: 'Ctrl+Z, Ctrl first', keys: async () => { await k.down('Control'); await k.down('z'); await k.up('Control'); await k.up('z'); }, moves: 1 },
      { what: 'U after it', keys: () => k.press('u'), moves: 0 },
      { what: 'Shift+U, Shift first', keys: async () => { await k.down('Shift'); await k.down('U'); await k.up('Shift'); await k.up('u'); }, moves: 1 },
      { what: 'Ctrl+Y, Ctrl first', keys: async () => { await k.down('Control'); await k.down('y'); await k.up('Control'); await k.up('y'); }, moves: 2 },
      { what: 'Ctrl+Z, Z first', keys: async () => { await k.down('Control'); await k.down('z'); await k.up('z'); await k.up('Control'); }, moves: 1 },
      { what: 'Shift+U, U first', keys: async () => { await k.down('Shift'); await k.down('U'); await k.up('U'); await k.up('Shift'); }, moves: 2 },
      { what: 'U after them', keys: () => k.press('u'), moves: 1 },
    ];
    for (const c of cases) {
      await c.keys();
      await h.frames(page, 3);
      assert.match(await h.print(page, 'moves'), new RegExp(`^moves ${c.moves} `), c.what);
    }
    await k.press('h');
    await h.until(page, 'hint', /^hint quad\d+$/);
    const hint = (await h.print(page, 'hint')).split(' ')[1];
    assert.equal(await h.print(page, 'focus'), `focus ${hint}`, 'the focus is not on the marked tile');
    // The page's focus is on the tile's control too, and Enter touches it.
    assert.match(await page.evaluate(() => document.activeElement.textContent), /^Tile, row .*, hinted$/);
    await k.press('Enter');
    await moves(2, 1);
    // Esc is still the way back to the levels.
    await k.press('Escape');
    await h.until(page, 'state', /^state changeNo=0 .*LvlChangerEnabler=0/);
    assert.deepEqual(seen.problems, []);
  } finally {
    await context.close();
  }
});
