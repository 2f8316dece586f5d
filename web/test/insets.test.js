// A phone whose screen has a notch and a home bar (safe-area insets): the game, its
// banner, the full-screen ad's close button and the notices stay inside the safe area,
// so the close button never sits under the status bar, nor the banner on the home bar.
// Held upright the notch is at the top; held sideways it is at a side and the page
// scrolls (the frame keeps its legible height), down to where the home bar begins.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');
const drawn = require('./drawn.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

const PHONES = [
  // The close box, 44 x 44 dp, 12 dp from the top right of the game (a dp: 1/360 of its width).
  { name: 'upright', viewport: { width: 390, height: 844 }, insets: { top: 47, bottom: 34, left: 0, right: 0 },
    closeAt: { x: 390 - 34 * 390 / 360, y: 47 + 34 * 390 / 360 } },
  { name: 'sideways', viewport: { width: 844, height: 390 }, insets: { top: 0, bottom: 21, left: 47, right: 47 } },
];

for (const phone of PHONES) {
  test(`${phone.name}: with safe-area insets the game, its banner and the ad close button keep inside them`, async () => {
    const { insets, viewport } = phone;
    const context = await browser.newContext({ ...h.PHONE, viewport });
    await context.addInitScript(drawn.record);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await h.open(page, server.url + '?adcap=0');
    await h.until(page, 'ads', /banner=1/);
    const canvas = () => page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, vh: innerHeight, vw: innerWidth };
    });
    const box = await canvas();
    assert.equal(box.top, insets.top, 'the game starts below the status bar');
    assert.ok(box.left >= insets.left && box.right <= box.vw - insets.right, `the game (${box.left} to ${box.right}) is not clear of the notch`);
    // At the page's foot (where it scrolls, scrolled down to it), the game and its banner
    // end above the home bar.
    await page.evaluate(() => scrollTo(0, 1e4));
    await h.frames(page, 2);
    const foot = await canvas();
    assert.equal(foot.bottom, foot.vh - insets.bottom, 'the game (and its banner) ends above the home bar');
    await page.evaluate(() => scrollTo(0, 0));
    await h.frames(page, 2);
    // The screen reader's buttons lie over the game's, wherever the game stands.
    const level = await page.evaluate(() => {
      const b = [...document.querySelectorAll('#m button')].find((e) => e.textContent === 'Play');
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const play = await h.screenpoint(page, 'Play');
    assert.ok(Math.abs(level.y - (play.y + insets.top)) < 2, `the mirror's Play at ${level.y}, the game's at ${play.y + insets.top}`);
    // A full-screen ad after a win: its close box is inside the safe area and closes the ad
    // there.
    await h.tap(page, 'Play');
    await h.settled(page, 777);
    await h.tap(page, 'Level1');
    await h.settled(page, 1);
    await h.tap(page, 'quad9');
    await h.until(page, 'ads', /interstitial=shown/);
    await h.frames(page, 2);
    const close = await drawn.closeBox(page);
    assert.ok(close, 'no close button drawn');
    assert.ok(close.y >= insets.top && close.y + close.h <= viewport.height - insets.bottom &&
              close.x >= insets.left && close.x + close.w <= viewport.width - insets.right,
              `the close button ${JSON.stringify(close)} is not inside the safe area`);
    assert.ok(Math.min(close.w, close.h) >= 44 - 0.01, `the close button is ${close.w} x ${close.h}`);
    const at = phone.closeAt || { x: close.x + close.w / 2, y: close.y + close.h / 2 };
    assert.ok(Math.abs(at.x - (close.x + close.w / 2)) < 1 && Math.abs(at.y - (close.y + close.h / 2)) < 1,
              `the close button is drawn at ${JSON.stringify(close)}, not round ${JSON.stringify(at)}`);
    await page.touchscreen.tap(at.x, at.y);
    await h.until(page, 'ads', /interstitial=(none|loading|ready)/);
    await context.close();
  });
}
