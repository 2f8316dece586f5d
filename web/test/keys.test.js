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
