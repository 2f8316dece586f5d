// A phone held in landscape in a browser tab: the portrait frame at the window's height
// would draw texts below 12 CSS pixels and buttons below 44, so the frame keeps the
// height at which they are not (3:4 wide, centred) and the page scrolls. Every button of
// every screen, measured on the screen reader's mirror, and every text drawn stay large
// enough; a real touch on a level and on a tile plays, wherever the page is scrolled.
// A full-screen ad that comes while the page is scrolled down stands in the window, its
// close button too.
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

// The mirror's buttons (the game's targets where they are on the page) and the texts drawn.
const measure = (page) => page.evaluate(() => ({
  buttons: [...document.querySelectorAll('#m button')].map((b) => {
    const r = b.getBoundingClientRect();
    return { name: b.textContent, w: r.width, h: r.height };
  }),
  texts: window.qfTexts,
}));

// A real touch on the named object, scrolled into view first.
async function touch(page, name) {
  await page.evaluate(() => scrollTo(0, 1e4)); // from the page's foot
  const at = await h.windowpoint(page, name);
  const vh = await page.evaluate(() => innerHeight);
  assert.ok(at.y > 0 && at.y < vh, `${name} cannot be scrolled into view (at ${at.y} of ${vh})`);
  await page.touchscreen.tap(at.x, at.y);
  await h.frames(page, 3); // the page's own frames take the touch
}

const SIZES = [[844, 390], [740, 360]];

// A phone held sideways at w x hh, the game started and its banner up, what the canvas
// draws recorded.
async function sideways(w, hh) {
  const context = await browser.newContext({ ...h.PHONE, viewport: { width: w, height: hh } });
  await context.addInitScript(drawn.record);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url);
  await h.until(page, 'ads', /banner=1/);
  return { context, page, seen };
}

for (const [w, hh] of SIZES) {
  test(`${w} x ${hh}: every button at least 44 CSS px, every text 12, a level and a tile played by touch`, async () => {
    const { context, page, seen } = await sideways(w, hh);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { w: r.width, h: r.height, left: r.left, page: document.documentElement.scrollHeight };
    });
    assert.ok(box.h > hh, `the frame (${box.w} x ${box.h}) is no taller than the window`);
    assert.ok(Math.abs(box.w - box.h * 3 / 4) < 1, `the frame ${box.w} x ${box.h} is not 3:4`);
    assert.ok(Math.abs(box.left - (w - box.w) / 2) < 1, 'the frame is not centred');
    assert.ok(box.page >= box.h, 'the page does not scroll to the frame\'s foot');

    const check = async (screen) => {
      await h.frames(page, 3);
      const m = await measure(page);
      assert.ok(m.buttons.length > 0 && m.texts.length > 0, `${screen}: nothing mirrored or drawn`);
      for (const b of m.buttons)
        assert.ok(Math.min(b.w, b.h) >= 44 - 0.01, `${screen}: ${b.name || 'a button'} is ${b.w} x ${b.h}`);
      for (const t of m.texts) assert.ok(t.px >= 12 - 0.01, `${screen}: '${t.text}' is ${t.px} px high`);
    };
    await check('title');
    await h.run(page, 'tap How\nframes 150');
    await check('how to play');
    await h.run(page, 'tap Back\nframes 150\ntap Play\nframes 150');
    await check('level select');
    await touch(page, 'Level1');
    await h.until(page, 'state', /LvlChangerEnabler=0/);
    await h.run(page, 'frames 150');
    assert.equal(await h.print(page, 'text LevelName'), 'text LevelName Level 1');
    await check('board');
    await touch(page, 'quad13');
    await h.run(page, 'frames 30');
    assert.match(await h.print(page, 'moves'), /^moves 1 /, 'the touch on a tile made no move');
    await check('board after a move');
    assert.deepEqual(seen.problems, []);
    await context.close();
  });
}

// The player has scrolled down to the board's lower rows and wins: the ad covers the
// window where the page stands, and its close button is in view at the window's top
// (not at the top of the frame, scrolled out of sight), large enough, and closes the ad
// by a touch; the page is then where the player left it.
for (const [w, hh] of SIZES) {
  test(`${w} x ${hh}: a full-screen ad shown with the page scrolled down is in the window, closed there by a touch`, async () => {
    const { context, page, seen } = await sideways(w, hh);
    await h.run(page, 'tap Play\nframes 150\ntap Level1');
    await h.until(page, 'state', /LvlChangerEnabler=0/);
    await touch(page, 'quad9'); // the win
    await h.until(page, 'ads', /interstitial=shown/);
    await h.frames(page, 3);
    const scrolled = await page.evaluate(() => scrollY);
    assert.ok(scrolled > 0, 'the page was not scrolled down');
    const close = await drawn.closeBox(page);
    assert.ok(close, 'no close button drawn');
    assert.ok(close.x >= 0 && close.y >= 0 && close.x + close.w <= w && close.y + close.h <= hh,
              `the close button (${JSON.stringify(close)}) is not inside the ${w} x ${hh} window`);
    assert.ok(Math.min(close.w, close.h) >= 44 - 0.01, `the close button is ${close.w} x ${close.h}`);
    const view = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const title = window.qfTexts.find((t) => t.text === 'Test Ad');
      return { top: c.top, bottom: c.bottom, title: title && c.top + title.y };
    });
    assert.ok(view.top <= 0 && view.bottom >= hh, `the ad (${view.top} to ${view.bottom}) leaves part of the window uncovered`);
    assert.ok(view.title > 0 && view.title < hh, `the ad's words are out of sight (at ${view.title})`);
    await page.touchscreen.tap(close.x + close.w / 2, close.y + close.h / 2);
    await h.until(page, 'ads', /interstitial=(none|loading|ready)/);
    await h.frames(page, 3);
    const after = await page.evaluate(() => ({ y: scrollY, top: document.getElementById('canvas').getBoundingClientRect().top }));
    assert.equal(after.y, scrolled, 'the page is not scrolled as the player left it');
    assert.equal(after.top, -scrolled, 'the frame is not back in the page');
    assert.deepEqual(seen.problems, []);
    await context.close();
  });
}
