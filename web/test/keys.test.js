// Keys as fast as the browser takes them, on a loaded machine (Chromium's CPU throttling,
// four times slower): each key acts on what the player sees focused once the keys
// before it have acted, and a control of the page acts on its own object only.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

const RUNS = 20;

// A fresh start of the game (its own store) in a slowed-down page, on its title, its
// interstitial loaded.
async function loaded() {
  const context = await browser.newContext(h.DESKTOP);
  const page = await context.newPage();
  const seen = h.watch(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await h.open(page, server.url);
  await page.locator('#said p', { hasText: 'quadflip. Play, How to play, Exit.' }).waitFor({ state: 'attached' });
  // The interstitial the game asked for at its start has come: keys fast enough win
  // before it would (the slowed page loads it late), and the game then logs, as an
  // error, that it was not ready to show.
  await h.until(page, 'ads', /interstitial=ready/, 15000);
  return { context, page, seen };
}

// Keys sent from the page itself, all within one task: none of the frames runs between them.
const burst = (page, keys) =>
  page.evaluate((names) => {
    for (const key of names) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true }));
    }
  }, keys);

test(`the keys sent at full speed win level 1 from the title, ${RUNS} runs of ${RUNS}`, async () => {
  const keys = ['Tab', 'Enter', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight', ' '];
  const failed = [];
  for (let run = 0; run < RUNS; ++run) {
    const { context, page, seen } = await loaded();
    // Half the runs through the browser's own input, as fast as it takes the keys; half
    // all at once from the page.
    if (run % 2) await burst(page, keys);
    else for (const k of keys) await page.keyboard.press(k === ' ' ? 'Space' : k);
    try {
      await h.until(page, 'prefs Save', /^prefs Save 1$/, 15000);
      assert.match(await h.print(page, 'moves'), /^moves 1 par 1 /, 'one touch on a tile');
      assert.equal(await h.print(page, 'opened'), 'opened none', 'the privacy page opened');
      assert.equal(await h.print(page, 'prefs mode'), 'prefs mode 0', 'the mode changed');
      assert.deepEqual(seen.problems, []);
    } catch (e) {
      failed.push(`run ${run} (${run % 2 ? 'one burst' : 'key by key'}): ${e.message}`);
    }
    await context.close();
  }
  assert.deepEqual(failed, [], `${failed.length} of ${RUNS} runs failed`);
});

test(`Enter twice within 100 ms of Play plays, and touches nothing else of the title (${RUNS} tries)`, async () => {
  const failed = [];
  for (let run = 0; run < RUNS; ++run) {
    const { context, page, seen } = await loaded();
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
    try {
      // The second Enter acts on the screen that arrives: level 1, its first choice.
      await h.until(page, 'state', /^state changeNo=1 .*LvlChangerEnabler=0/, 15000);
      assert.equal(await page.evaluate(() => window.quadflip.ended === true), false, 'the game closed');
      assert.equal(await h.print(page, 'prefs mode'), 'prefs mode 0', 'the mode changed');
      assert.equal(await h.print(page, 'opened'), 'opened none', 'the privacy page opened');
      // What was said, the same lines as headless: the title, the levels, level 1.
      assert.equal(await h.print(page, 'said'), 'said quadflip. Play, How to play, Exit. | ' +
                   `Levels. 1 of ${h.LEVELS + 1} open. | Level 1. 7 of 16 tiles orange. Par 1.`);
      assert.deepEqual(seen.problems, []);
    } catch (e) {
      failed.push(`try ${run} (${gap} ms): ${e.message}`);
    }
    await context.close();
  }
  assert.deepEqual(failed, [], `${failed.length} of ${RUNS} tries failed`);
});
