// The page at phone, tablet and desktop sizes, and after a turn from portrait to
// landscape: the game in its frame (the largest centred one from 3:4 to 9:21, or the wide
// layout's 10:9 in a window at least that wide), plain margins, every button clear of the
// banner, and touches in a margin or on the banner reaching nothing. A landscape window
// narrower than 10:9 and too low for every text to be 12 CSS px and every target 44 shows
// the frame at the height where they are, 3:4 wide and centred, and the page scrolls.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// The frame in CSS pixels, as the game computes it: a window at least as wide as the wide
// layout (10:9) shows it in the largest centred frame of that shape.
function frameOf(w, hh) {
  const wide = Math.floor(hh * 10 / 9 + 0.5);
  if (wide < w + 1) return { x: Math.floor((w - wide) / 2), y: 0, w: wide, h: hh };
  if (w * 4 > hh * 3) { const fw = Math.floor((hh * 3 + 2) / 4); return { x: Math.floor((w - fw) / 2), y: 0, w: fw, h: hh }; }
  if (w * 21 < hh * 9) { const fh = Math.floor((w * 21 + 4) / 9); return { x: 0, y: Math.floor((hh - fh) / 2), w, h: fh }; }
  return { x: 0, y: 0, w, h: hh };
}

// The frame in CSS pixels from the canvas's top-left, and where the canvas stands in the
// window (scrolled to the top).
async function frameIn(page, w, hh) {
  const c = await page.evaluate(() => {
    scrollTo(0, 0);
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, w: r.width, h: r.height };
  });
  if (c.h <= hh) return { ...frameOf(w, hh), left: 0, top: 0 };
  // Too low: the canvas is the frame.
  assert.ok(w * 4 > hh * 3, `a frame ${c.w} x ${c.h} taller than a window ${w} x ${hh} that is not landscape`);
  assert.ok(Math.abs(c.w - c.h * 3 / 4) < 1 && Math.abs(c.left - (w - c.w) / 2) < 1, `the frame ${c.w} x ${c.h} at ${c.left} is not a centred 3:4`);
  return { x: 0, y: 0, w: c.w, h: c.h, left: c.left, top: c.top };
}

// Canvas pixels outside the frame that are not the background colour.
function marginsOff(frame) {
  const c = document.getElementById('canvas');
  const r = devicePixelRatio;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const bg = [d[0], d[1], d[2]];
  const fx = Math.round(frame.x * r), fw = Math.round(frame.w * r), fy = Math.round(frame.y * r), fh = Math.round(frame.h * r);
  let off = 0;
  for (let y = 0; y < c.height; y += 2)
    for (let x = 0; x < c.width; x += 2) {
      if (x >= fx + 1 && x < fx + fw - 1 && y >= fy + 1 && y < fy + fh - 1) continue;
      if (x >= fx - 1 && x <= fx + fw && y >= fy - 1 && y <= fy + fh) continue; // the edge's blend
      const i = (y * c.width + x) * 4;
      if (d[i] !== bg[0] || d[i + 1] !== bg[1] || d[i + 2] !== bg[2]) ++off;
    }
  return off;
}

const SCREENS = [
  ['title', '', ['Play', 'How', 'Exit', 'ModeSwitchDark', 'Privacy']],
  ['levels', 'tap Play\nframes 150', ['Level1', 'Level13', 'LevelR', 'Back']],
  ['board', 'tap Level1\nframes 150', ['LevelMenu', 'Restart', 'quad0', 'quad15', 'Undo', 'Hint']],
];

const SIZES = [
  { w: 1366, h: 768, device: h.DESKTOP },
  { w: 844, h: 390, device: h.PHONE },
  { w: 390, h: 844, device: h.PHONE },
  { w: 360, h: 640, device: h.PHONE },
  { w: 768, h: 1024, device: h.PHONE },
  { w: 844, h: 390, device: h.PHONE, turn: true },
];

for (const s of SIZES) {
  test(`${s.w} x ${s.h}${s.turn ? ' after a turn' : ''}: one screen in its frame, buttons clear of the banner`, async () => {
    const start = s.turn ? { width: s.h, height: s.w } : { width: s.w, height: s.h };
    const context = await browser.newContext({ ...s.device, viewport: start });
    const page = await context.newPage();
    const seen = h.watch(page);
    await h.open(page, server.url);
    await h.until(page, 'ads', /banner=1/);
    if (s.turn) {
      await page.setViewportSize({ width: s.w, height: s.h });
      // The canvas refitted to the turned window (the whole width, or the scrolling frame).
      await page.waitForFunction(([w]) => {
        const c = document.getElementById('canvas');
        return c.clientWidth !== w && c.width === Math.round(c.clientWidth * devicePixelRatio);
      }, [s.h]);
    }
    const frame = await frameIn(page, s.w, s.h);
    // Touches in a margin and on the banner change nothing.
    const dp = Math.min(frame.w, frame.h) / 360;
    const before = await h.print(page, 'state');
    const tapAt = (x, y) => (s.device.hasTouch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
    if (frame.x + frame.left > 0) await tapAt((frame.x + frame.left) / 2, s.h / 2);
    // The banner, the page scrolled to its foot.
    const scrolled = await page.evaluate(() => { scrollTo(0, 1e4); return scrollY; });
    await h.frames(page, 2);
    await tapAt(frame.left + frame.x + frame.w / 2, frame.top + frame.y + frame.h - 25 * dp - scrolled);
    await h.run(page, 'frames 30');
    assert.equal(await h.print(page, 'state'), before, 'a touch in a margin or on the banner did something');
    assert.equal(await h.print(page, 'prefs mode'), 'prefs mode 0');
    assert.equal(await h.print(page, 'opened'), 'opened none');
    const bannerTop = frame.y + frame.h - 50 * dp;
    for (const [name, go, buttons] of SCREENS) {
      if (go) await h.run(page, go);
      assert.equal(await page.evaluate(marginsOff, frame), 0, `${name}: the margins show more than the background`);
      for (const b of buttons) {
        const [, , x, y, w, hh] = (await h.print(page, `screenbox ${b}`)).split(' ').map(Number);
        assert.ok(x >= frame.x - 0.5 && x + w <= frame.x + frame.w + 0.5, `${b} on ${name} leaves the frame`);
        assert.ok(y + hh <= bannerTop + 0.5, `${b} on ${name} reaches under the banner (${y + hh} > ${bannerTop})`);
      }
    }
    assert.deepEqual(seen.problems, []);
    await context.close();
  });
}
