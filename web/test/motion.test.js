// Less motion asked for by the browser (prefers-reduced-motion: reduce): the title shows
// its colours within its first second, a screen change lands within 0.2 s (12 frames at
// 60 a second), and a change of the setting while the page runs is followed. Without it
// the page's glides are the game's own (a touch is still under way 0.2 s later).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

const SELECTED = 'color=0.980000019,0.620000005,0.159999996,1';

test('with reduced motion the title is complete in its first second and a screen change takes at most 0.2 s', async () => {
  const context = await browser.newContext({ ...h.PHONE, reducedMotion: 'reduce' });
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url);
  const first = Number((await h.print(page, 'frame')).split(' ')[1]);
  for (const g of ['Title1', 'Title3', 'Title5'])
    assert.ok((await h.print(page, `object ${g}`)).includes(SELECTED), `${g} is not in its end colour`);
  const [, frames] = (await h.print(page, 'frame')).split(' ');
  assert.ok(Number(frames) < 60, `the title took ${frames} frames (${first} at the first look)`);
  await h.run(page, 'tap Play\nframes 10');
  assert.match(await h.print(page, 'state'), /changeNo=777 .*LvlChangerEnabler=0 .*mover=-8.03999996,-2,0/);
  // The player lets motion back in: the next glide is the game's own.
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await h.frames(page, 3);
  await h.run(page, 'tap Level1\nframes 10');
  assert.match(await h.print(page, 'state'), /changeNo=1 .*LvlChangerEnabler=1 /);
  assert.deepEqual(seen.problems, []);
  await context.close();
});
