// A phone whose screen has a notch and a home bar (safe-area insets): the game, its
// banner, the full-screen ad's close button and the notices stay inside the safe area,
// so the close button never sits under the status bar.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

test('with safe-area insets the game, its banner and the ad close button keep inside them', async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await h.open(page, server.url + '?adcap=0');
  await h.until(page, 'ads', /banner=1/);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, vh: innerHeight };
  });
  assert.equal(box.top, insets.top, 'the game starts below the status bar');
  assert.equal(box.bottom, box.vh - insets.bottom, 'the game (and its banner) ends above the home bar');
  // The screen reader's buttons lie over the game's, wherever the game stands.
  const level = await page.evaluate(() => {
    const b = [...document.querySelectorAll('#m button')].find((e) => e.textContent === 'Play');
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  const play = await h.screenpoint(page, 'Play');
  assert.ok(Math.abs(level.y - (play.y + insets.top)) < 2, `the mirror's Play at ${level.y}, the game's at ${play.y + insets.top}`);
  // A full-screen ad after a win: its close box, 44 x 44 dp at the top right of the game,
  // is below the status bar and closes it there.
  await page.touchscreen.tap(play.x, play.y + insets.top);
  await h.settled(page, 777);
  const l1 = await h.screenpoint(page, 'Level1');
  await page.touchscreen.tap(l1.x, l1.y + insets.top);
  await h.settled(page, 1);
  const q9 = await h.screenpoint(page, 'quad9');
  await page.touchscreen.tap(q9.x, q9.y + insets.top);
  await h.until(page, 'ads', /interstitial=shown/);
  const dp = 390 / 360;
  await page.touchscreen.tap(390 - 12 * dp - 22 * dp, insets.top + 12 * dp + 22 * dp);
  await h.until(page, 'ads', /interstitial=(none|loading|ready)/);
  await context.close();
});
