// A phone held in landscape in a browser tab: the portrait frame at the window's height
// would draw texts below 12 CSS pixels and buttons below 44, so the frame keeps the
// height at which they are not (3:4 wide, centred) and the page scrolls. Every button of
// every screen, measured on the screen reader's mirror, and every text drawn stay large
// enough; a real touch on a level and on a tile plays, wherever the page is scrolled.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// Every text the canvas draws in its latest picture, with its height in CSS pixels.
function recordTexts() {
  const proto = CanvasRenderingContext2D.prototype;
  const fillRect = proto.fillRect, fillText = proto.fillText;
  window.qfTexts = [];
  proto.fillRect = function (x, y, w, hh) {
    if (x === 0 && y === 0 && w === this.canvas.width && hh === this.canvas.height) window.qfTexts = [];
    return fillRect.call(this, x, y, w, hh);
  };
  proto.fillText = function (text, x, y) {
    window.qfTexts.push({ text, px: parseFloat(/([\d.]+)px/.exec(this.font)[1]) / devicePixelRatio });
    return fillText.call(this, text, x, y);
  };
}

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

for (const [w, hh] of [[844, 390], [740, 360]]) {
  test(`${w} x ${hh}: every button at least 44 CSS px, every text 12, a level and a tile played by touch`, async () => {
    const context = await browser.newContext({ ...h.PHONE, viewport: { width: w, height: hh } });
    await context.addInitScript(recordTexts);
    const page = await context.newPage();
    const seen = h.watch(page);
    await h.open(page, server.url);
    await h.until(page, 'ads', /banner=1/);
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
