// A phone held in landscape in a browser tab: the game lays every screen out side by side
// (the board beside its buttons, the level grid beside its own), in a frame as high as the
// window, so that nothing scrolls. Every button of every screen, measured on the screen
// reader's mirror, is at least 44 CSS px and inside the window, every text drawn at least
// 12 px and inside it; a level is played by real touches. A phone turned mid-level keeps
// the level, the moves and the focus. A window a little wider than tall, where the tall
// layout is too low to read, keeps it at a legible height and scrolls; a full-screen ad
// that comes while it is scrolled down stands in the window, its close button too.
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

// The mirror's buttons (the game's targets where they are on the page) and the texts
// drawn, both in the window's CSS pixels, and how far the page scrolls.
const measure = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas').getBoundingClientRect();
  return {
    buttons: [...document.querySelectorAll('#m button')].map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.textContent, x: r.left, y: r.top, w: r.width, h: r.height };
    }),
    texts: window.qfTexts.map((t) => ({ ...t, x: c.left + t.x, y: c.top + t.y })),
    scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
  };
});

// A real touch on the named object, scrolled into view first where the page scrolls.
async function touch(page, name) {
  await page.evaluate(() => scrollTo(0, 1e4)); // from the page's foot
  const at = await h.windowpoint(page, name);
  const vh = await page.evaluate(() => innerHeight);
  assert.ok(at.y > 0 && at.y < vh, `${name} cannot be scrolled into view (at ${at.y} of ${vh})`);
  await page.touchscreen.tap(at.x, at.y);
  await h.frames(page, 3); // the page's own frames take the touch
}

// A phone at w x hh, the game started and its banner up, what the canvas draws recorded.
async function phone(w, hh) {
  const context = await browser.newContext({ ...h.PHONE, viewport: { width: w, height: hh } });
  await context.addInitScript(drawn.record);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url);
  await h.until(page, 'ads', /banner=1/);
  return { context, page, seen };
}

// Every button large enough and in the window, every text legible and in it, no scrolling.
async function allInView(page, w, hh, screen) {
  await h.frames(page, 3);
  const m = await measure(page);
  assert.ok(m.buttons.length > 0 && m.texts.length > 0, `${screen}: nothing mirrored or drawn`);
  assert.equal(m.scrolls, false, `${screen}: the page scrolls`);
  for (const b of m.buttons) {
    const name = b.name || 'a button';
    assert.ok(Math.min(b.w, b.h) >= 44 - 0.01, `${screen}: ${name} is ${b.w} x ${b.h}`);
    assert.ok(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= w + 0.5 && b.y + b.h <= hh + 0.5,
              `${screen}: ${name} (${b.x}, ${b.y}, ${b.w} x ${b.h}) is not inside the ${w} x ${hh} window`);
  }
  for (const t of m.texts) {
    assert.ok(t.px >= 12 - 0.01, `${screen}: '${t.text}' is ${t.px} px high`);
    assert.ok(t.x >= 0 && t.x <= w && t.y >= 0 && t.y <= hh, `${screen}: '${t.text}' at ${t.x}, ${t.y} is out of the window`);
  }
}

for (const [w, hh] of [[844, 390], [740, 360]]) {
  test(`${w} x ${hh}: every screen whole in the window, targets 44 CSS px, texts 12, a level won by touch`, async () => {
    const { context, page, seen } = await phone(w, hh);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { w: r.width, h: r.height };
    });
    assert.ok(Math.abs(box.w - w) < 1 && Math.abs(box.h - hh) < 1, `the canvas is ${box.w} x ${box.h}`);
    await allInView(page, w, hh, 'title');
    await touch(page, 'How');
    await h.run(page, 'frames 150');
    await allInView(page, w, hh, 'how to play');
    await touch(page, 'Back');
    await h.run(page, 'frames 150');
    await touch(page, 'Play');
    await h.run(page, 'frames 150');
    await allInView(page, w, hh, 'level select');
    await touch(page, 'Level1');
    await h.until(page, 'state', /LvlChangerEnabler=0/);
    assert.equal(await h.print(page, 'text LevelName'), 'text LevelName Level 1');
    await allInView(page, w, hh, 'board');
    await touch(page, 'quad9'); // level 1's one move
    assert.match(await h.print(page, 'board'), /^board SSSS SSSS SSSS SSSS$/, 'the touch on a tile did not win');
    // The win's full-screen ad, closed by a touch; then the level select with the result.
    await h.until(page, 'ads', /interstitial=shown/);
    await h.frames(page, 3);
    const close = await drawn.closeBox(page);
    assert.ok(close, 'no close button drawn');
    await page.touchscreen.tap(close.x + close.w / 2, close.y + close.h / 2);
    await h.until(page, 'ads', /interstitial=(none|loading|ready)/);
    await h.until(page, 'state', /changeNo=0 .*LvlChangerEnabler=0/);
    await allInView(page, w, hh, 'level select with its result');
    assert.match(await h.print(page, 'object ResultCard'), / visible=1 /, 'no result card');
    assert.deepEqual(seen.problems, []);
    await context.close();
  });
}

test('a phone turned mid-level keeps the level, the moves and the focus, and lays the board out sideways', async () => {
  const { context, page, seen } = await phone(390, 844);
  await h.run(page, 'tap Play\nframes 150\ntap Level1\nframes 200\ntap quad0\nframes 5');
  const before = { moves: await h.print(page, 'moves'), level: await h.print(page, 'text LevelName') };
  await page.keyboard.press('ArrowRight');
  await h.frames(page, 3);
  const focus = await h.print(page, 'focus');
  assert.notEqual(focus, 'focus none');
  const tall = await h.screenpoint(page, 'quad15');
  await page.setViewportSize({ width: 844, height: 390 });
  await h.frames(page, 5);
  assert.equal(await h.print(page, 'moves'), before.moves);
  assert.equal(await h.print(page, 'text LevelName'), before.level);
  assert.equal(await h.print(page, 'focus'), focus);
  const active = await page.evaluate(() => document.activeElement && document.activeElement.closest('#m') !== null);
  assert.ok(active, 'the page\'s focus left the mirror');
  const wide = await h.screenpoint(page, 'quad15');
  const name = await h.screenpoint(page, 'LevelName');
  assert.ok(name.x > wide.x, 'the level\'s name is not beside the board');
  assert.notDeepEqual(wide, tall);
  await allInView(page, 844, 390, 'board turned');
  await page.setViewportSize({ width: 390, height: 844 });
  await h.frames(page, 5);
  assert.equal(await h.print(page, 'moves'), before.moves);
  assert.equal(await h.print(page, 'focus'), focus);
  assert.deepEqual(await h.screenpoint(page, 'quad15'), tall, 'turned back, the board is not where it was');
  assert.deepEqual(seen.problems, []);
  await context.close();
});

// The player has scrolled down to the board's lower rows and wins: the ad covers the
// window where the page stands, and its close button is in view at the window's top
// (not at the top of the frame, scrolled out of sight), large enough, and closes the ad
// by a touch; the page is then where the player left it.
for (const [w, hh] of [[600, 560]]) {
  test(`${w} x ${hh}: a full-screen ad shown with the page scrolled down is in the window, closed there by a touch`, async () => {
    const { context, page, seen } = await phone(w, hh);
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
