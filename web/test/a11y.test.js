// The page played without pointing: by the keys alone, and through the accessibility
// tree as a screen reader finds it (the buttons mirrored over the canvas, the screen's
// texts and the polite live region), with axe-core's audit on every screen in both
// modes. Every test also checks that the page raised no error.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./helpers.js');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

async function fresh(device, query = '', stored = {}) {
  const context = await browser.newContext(device);
  // Every announcement the live region makes, in order: it holds the newest alone.
  await context.addInitScript((keep) => {
    for (const [k, v] of Object.entries(keep)) localStorage.setItem(k, v);
    window.heard = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('said');
      new MutationObserver(() => window.heard.push(region.textContent))
        .observe(region, { childList: true, subtree: true, characterData: true });
    });
  }, stored);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url + query);
  // The interstitial asked for at the start has come, so that a win shows it (a win
  // before it has loaded logs, as an error, that the ad was not ready).
  await h.until(page, 'ads', /interstitial=ready/);
  return { context, page, seen };
}

function noProblems(seen) {
  assert.deepEqual(seen.problems, [], 'the page reported errors');
}

// What the live region has said so far, one announcement after the other.
const said = (page) => page.evaluate(() => window.heard);

// An announcement has said `line` (one of the lines said in one frame).
async function hears(page, line) {
  await h.eventually(page, `the live region says "${line}"`, async () =>
    (await said(page)).some((a) => a.includes(line)));
}

// The words of the element that has the page's focus.
const active = (page) => page.evaluate(() => document.activeElement.textContent);

// The game's focus is on `name`, and the page's follows it to the button of `words`.
async function focused(page, name, words) {
  assert.equal(await h.print(page, 'focus'), `focus ${name}`);
  await h.eventually(page, `the page's focus on "${words}"`, async () => (await active(page)) === words);
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

// A button's label is the button's alone: the screen's texts leave it out.
async function textsLeaveOut(page, labels) {
  const texts = await page.locator('#m p').allTextContents();
  assert.deepEqual(texts.filter((t) => labels.includes(t)), [], `the texts: ${JSON.stringify(texts)}`);
}

test('the keys alone play level 1 from the title and come back with level 2 open', async () => {
  const { context, page, seen } = await fresh(h.DESKTOP);
  const key = (k) => page.keyboard.press(k);
  // The window is wider than the game, which sits in its middle: the mirror's texts lie
  // over what they say there too.
  const tagline = page.getByText('flip a tile and its neighbours', { exact: true });
  await tagline.waitFor({ state: 'attached' });
  const box = await tagline.boundingBox();
  const at = await h.screenpoint(page, 'Tagline');
  assert.ok(Math.abs(box.x + box.width / 2 - at.x) < 2 && Math.abs(box.y + box.height / 2 - at.y) < 2,
            `the text at ${JSON.stringify(box)}, its object at ${JSON.stringify(at)}`);
  // The first key shows the focus; the page's focus goes with it, for a screen reader.
  await key('ArrowDown');
  await focused(page, 'Play', 'Play');
  // Tab and Shift+Tab move the game's focus, and never out of the game.
  await key('Tab');
  await focused(page, 'How', 'How to play');
  await key('Shift+Tab');
  await focused(page, 'Play', 'Play');

  await key('Enter');
  await h.until(page, 'focus', /^focus Level1$/);
  await focused(page, 'Level1', 'Level 1');
  await key('Space');
  await h.until(page, 'focus', /^focus quad0$/);
  assert.equal(await h.print(page, 'board'), 'board SSSS dddS dddS dddS');

  // A held Enter is one touch: the corner tile and its three neighbours flip once.
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await h.until(page, 'board', /^board ddSS SSdS dddS dddS$/);
  // The touch lifts in the next frame; then the tile takes the next one.
  await h.frames(page, 3);
  await key('Enter');
  await h.until(page, 'board', /^board SSSS dddS dddS dddS$/);
  // That touch, too, lifts in the next frame: the arrows move the focus once it has.
  await h.frames(page, 3);

  // By rows and columns to the winning tile.
  for (const k of ['ArrowDown', 'ArrowDown', 'ArrowRight']) await key(k);
  await focused(page, 'quad9', 'Tile, row 3, column 2, blue');
  await key('Enter');
  await h.until(page, 'prefs Save', /^prefs Save 1$/);
  await hears(page, 'Solved in 3 moves, par 1, best 3!');
  // The interstitial after the win: the focus on its close button, Enter closes it.
  await h.until(page, 'ads', /interstitial=shown/);
  await h.eventually(page, 'the focus on Close ad', async () => (await active(page)) === 'Close ad');
  await key('Enter');
  await h.until(page, 'ads', /interstitial=(loading|ready)/);

  // The return: the level select, level 2 open and reached by the keys.
  await h.until(page, 'state', /changeNo=0 .*LvlChangerEnabler=0 .*won=0/);
  // Tab walks the open objects in reading order: level 2 among them, the locked ones passed.
  const walked = [];
  for (let i = 0; i < 8 && walked[walked.length - 1] !== 'focus Level2'; ++i) {
    await key('Tab');
    walked.push(await h.print(page, 'focus'));
  }
  assert.ok(!walked.some((f) => /Level([3-9]|1\d)$/.test(f)), walked.join(', '));
  await focused(page, 'Level2', 'Level 2');
  noProblems(seen);
  await context.close();
});

test('a screen reader finds the controls by name, plays level 1 and hears what changed', async () => {
  const { context, page, seen } = await fresh(h.PHONE);
  await hears(page, 'quadflip. Play, How to play, Exit.');
  // The title and the how-to screen read as text.
  await page.getByText('flip a tile and its neighbours').waitFor({ state: 'attached' });
  await textsLeaveOut(page, ['Play', 'How to play', 'Exit']);
  await button(page, 'How to play').dispatchEvent('click');
  // (The title's own button says "How to play" too: wait for the screen's lines themselves.)
  await h.eventually(page, 'the how-to text', async () => (await page.locator('#m p').count()) >= 3);
  const howTo = await page.locator('#m p').allTextContents();
  assert.ok(howTo.length >= 3, `the how-to screen's lines: ${JSON.stringify(howTo)}`);

  await page.getByRole('button', { name: /^Back/ }).dispatchEvent('click');
  await button(page, 'Play').press('Enter');
  await hears(page, `Levels. 1 of ${h.LEVELS + 1} open.`);
  assert.equal(await button(page, 'Level 2, locked: win level 1 to open it').isDisabled(), true);
  const locked = page.getByRole('button', { name: /, locked: win level \d+ to open it$/ });
  await h.eventually(page, `${h.LEVELS} levels locked`, async () => (await locked.count()) === h.LEVELS);
  await textsLeaveOut(page, ['1', '2', String(h.LEVELS), '?', 'Back', 'Home']);

  await button(page, 'Level 1').press('Enter');
  await hears(page, 'Level 1. 7 of 16 tiles orange. Par 1.');
  // The board's line of text, and its sixteen tiles by row, column and colour.
  await page.getByText('Moves 0, Par 1').waitFor({ state: 'attached' });
  const tiles = page.getByRole('button', { name: /^Tile, row \d, column \d, (orange|blue)$/ });
  await h.eventually(page, 'the 16 tiles', async () => (await tiles.count()) === 16);
  assert.equal(await page.getByRole('button', { name: /^Tile, .*, orange$/ }).count(), 7);

  // Each button lies over what it stands for: the winning tile's centre is the tile's.
  await h.settled(page, 1);
  const tile = button(page, 'Tile, row 3, column 2, blue');
  const box = await tile.boundingBox();
  const at = await h.screenpoint(page, 'quad9');
  assert.ok(Math.abs(box.x + box.width / 2 - at.x) < 2 && Math.abs(box.y + box.height / 2 - at.y) < 2,
            `the button at ${JSON.stringify(box)}, the tile at ${JSON.stringify(at)}`);

  await tile.press('Enter');
  await hears(page, 'Move 1: 16 orange, par 1');
  await hears(page, 'Solved in 1 move, par 1, best 1!');
  await hears(page, 'Level 2 is open.');
  assert.equal(await h.print(page, 'prefs Save'), 'prefs Save 1');

  // The interstitial after the win: one button, to close it.
  await h.until(page, 'ads', /interstitial=shown/);
  await h.eventually(page, 'the close button alone', async () =>
    (await page.getByRole('button').count()) === 1 && (await button(page, 'Close ad').count()) === 1);
  await button(page, 'Close ad').press('Enter');
  await h.until(page, 'ads', /interstitial=(loading|ready)/);
  await button(page, 'Level 2').waitFor({ state: 'attached' });
  assert.equal(await button(page, 'Level 2').isDisabled(), false);
  noProblems(seen);
  await context.close();
});

// axe-core audits what the page puts in the accessibility tree. What it cannot see on
// a canvas, and where it is checked instead:
// - color-contrast: the canvas's pixels (the mirror itself is drawn transparent):
//   contrast.test.js measures the colours the game draws.
// - button-name, aria names in general: axe sees that the mirror's buttons have names,
//   not that the names say what is drawn: the screen-reader test finds each by name
//   and checks that it lies over the object it stands for.
// - focus order, focus visible, keyboard operability (no axe rule checks them): the
//   keys-only test, and the ring drawn by the game (looked at in the screenshots).
// - status messages (a live region that really speaks): the screen-reader test reads
//   every line the game says.
async function audit(page, where) {
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(AXE); // by the driver: no script of the page's, so the page's policy allows it
  const r = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  const bad = r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(bad, [], `axe on ${where}`);
}

for (const dark of [false, true]) {
  test(`axe finds no serious fault on any screen${dark ? ', dark mode' : ''}`, async () => {
    const { context, page, seen } = await fresh(h.PHONE);
    const click = (name) => button(page, name).dispatchEvent('click');
    await hears(page, 'quadflip. Play, How to play, Exit.');
    if (dark) {
      await click('Dark mode, off');
      await button(page, 'Dark mode, on').waitFor({ state: 'attached' });
    }
    await audit(page, 'the title');
    await click('How to play');
    await h.eventually(page, 'the how-to screen', async () => (await page.getByRole('button').count()) === 1);
    await audit(page, 'how to play');
    await page.getByRole('button').dispatchEvent('click');
    await button(page, 'Play').waitFor({ state: 'attached' });
    await click('Play');
    await hears(page, `Levels. 1 of ${h.LEVELS + 1} open.`);
    await audit(page, 'the level select');
    await click('Level 1');
    await hears(page, 'Level 1. 7 of 16 tiles orange. Par 1.');
    await audit(page, 'the board');
    await click('Tile, row 3, column 2, blue');
    await hears(page, 'Level 2 is open.');
    await audit(page, 'the solved board');
    await h.until(page, 'ads', /interstitial=shown/);
    await button(page, 'Close ad').waitFor({ state: 'attached' });
    await audit(page, 'the interstitial');
    noProblems(seen);
    await context.close();
  });
}

test('names carry the marks, the hint and what would do nothing; undo, redo and hints are said', async () => {
  // Levels 1 to 5 open: level 1 won at par, level 4 in more moves than its par of 4,
  // levels 2 and 3 won with hints (no best kept), level 5 not won yet.
  const { context, page, seen } = await fresh(h.PHONE, '', { Save: '4', Best1: '1', Best4: '7' });
  const click = (name) => button(page, name).dispatchEvent('click');
  await hears(page, 'quadflip. Play, How to play, Exit.');
  await click('Play');
  await hears(page, `Levels. 5 of ${h.LEVELS + 1} open.`);
  for (const name of ['Level 1, solved at par', 'Level 2, solved with a hint', 'Level 4, best 7 moves', 'Level 5',
                      'Level 6, locked: win level 5 to open it', `Random level, locked: win level ${h.LEVELS} to open it`])
    await button(page, name).waitFor({ state: 'attached' });
  // The marks are in the names: the stars and numbers drawn are not read as texts.
  await textsLeaveOut(page, ['\u2605', '\u2713', '7']);

  await click('Level 2, solved with a hint');
  await hears(page, 'Level 2.');
  await h.settled(page, 2);
  // Undo and Hint are there and can be pressed; Undo would do nothing yet, and says why.
  const undo = button(page, 'Undo'), hint = button(page, 'Hint');
  assert.equal(await undo.getAttribute('aria-disabled'), 'true');
  assert.equal(await hint.getAttribute('aria-disabled'), 'false');
  await undo.dispatchEvent('click');
  await hears(page, 'Nothing to undo yet.');

  await hint.dispatchEvent('click');
  await hears(page, 'Hint: row ');
  const hinted = Number((await h.print(page, 'hint')).replace('hint quad', ''));
  const row = Math.floor(hinted / 4) + 1, column = (hinted % 4) + 1;
  await hears(page, `Hint: row ${row}, column ${column}`);
  const named = page.getByRole('button', { name: new RegExp(`^Tile, row ${row}, column ${column}, \\w+, hinted$`) });
  await named.waitFor({ state: 'attached' });
  assert.equal(await page.getByRole('button', { name: /hinted$/ }).count(), 1);

  // A move, with its count and the par; then undone, and said as such.
  await named.dispatchEvent('click');
  await hears(page, 'Move 1: ');
  assert.match((await said(page)).at(-1), /^Move 1: \d+ (orange|blue), par \d+$/);
  await h.eventually(page, 'Undo live', async () => (await undo.getAttribute('aria-disabled')) === 'false');
  assert.equal(await page.getByRole('button', { name: /hinted$/ }).count(), 0, 'the hint went with the move');
  const redo = button(page, 'Redo');
  assert.equal(await redo.getAttribute('aria-disabled'), 'true', 'nothing to redo yet');
  await undo.dispatchEvent('click');
  await hears(page, 'Undone: move 1, ');
  await h.eventually(page, 'Undo off again', async () => (await undo.getAttribute('aria-disabled')) === 'true');
  // Redo makes the move again, said as such, and then has nothing more to redo.
  await h.eventually(page, 'Redo live', async () => (await redo.getAttribute('aria-disabled')) === 'false');
  await redo.dispatchEvent('click');
  await hears(page, 'Redone: move 1, ');
  await h.eventually(page, 'Redo off again', async () => (await redo.getAttribute('aria-disabled')) === 'true');
  await redo.dispatchEvent('click');
  await hears(page, 'Nothing to redo: no move was undone.');
  noProblems(seen);
  await context.close();
});

test('headings, no glyphs, the ad apart from the game, one announcement at a time', async () => {
  const { context, page, seen } = await fresh(h.PHONE);
  const click = (name) => button(page, name).dispatchEvent('click');
  const headings = () => page.getByRole('heading').allTextContents();
  await hears(page, 'quadflip. Play, How to play, Exit.');
  // The title's letters are one heading, the game's name.
  await h.eventually(page, 'the title heading', async () => (await headings()).join() === 'quadflip');
  const texts = await page.locator('#m > :not(button)').allTextContents();
  assert.ok(!texts.some((t) => ['Q', 'U', 'A', 'D', 'FLIP'].includes(t)), JSON.stringify(texts));
  // The test banner is an advertisement, in a region of its own, not the game's content.
  const ad = page.getByRole('region', { name: 'Advertisement' });
  await h.eventually(page, 'the banner in its region', async () => /Test Ad/.test(await ad.textContent()));
  assert.ok(!/Test Ad/.test(await page.getByRole('main').textContent()), 'the banner read as the game');

  await click('How to play');
  await h.eventually(page, 'the how-to heading', async () => (await headings()).join() === 'How to play');
  const howTo = await page.locator('#m > :not(button)').allTextContents();
  assert.ok(!howTo.some((t) => t.includes('\u25CF')), `a glyph read out: ${JSON.stringify(howTo)}`);
  await page.getByRole('button').first().dispatchEvent('click');
  await button(page, 'Play').waitFor({ state: 'attached' });
  await click('Play');
  await h.eventually(page, 'the levels heading', async () => (await headings()).join() === 'Levels');
  // The live region holds the newest announcement alone.
  await hears(page, `Levels. 1 of ${h.LEVELS + 1} open.`);
  assert.deepEqual(await page.locator('#said').evaluate((r) => [...r.children].map((c) => c.textContent)),
                   [`Levels. 1 of ${h.LEVELS + 1} open.`]);

  // The interstitial after a win: its close button is the advertisement's, and the
  // page's focus is on it.
  await click('Level 1');
  await hears(page, 'Level 1. 7 of 16 tiles orange. Par 1.');
  await page.keyboard.press('ArrowDown');
  await click('Tile, row 3, column 2, blue');
  await h.until(page, 'ads', /interstitial=shown/);
  await ad.getByRole('button', { name: 'Close ad' }).waitFor({ state: 'attached' });
  await h.eventually(page, 'the focus on Close ad', async () => (await active(page)) === 'Close ad');
  noProblems(seen);
  await context.close();
});

test('after Exit, Play again is the one control, the keys reach it and Enter plays again', async () => {
  const { context, page, seen } = await fresh(h.DESKTOP);
  await hears(page, 'quadflip. Play, How to play, Exit.');
  for (const k of ['ArrowDown', 'ArrowDown', 'ArrowDown']) await page.keyboard.press(k);
  await focused(page, 'Exit', 'Exit');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.quadflip.ended === true, null, { timeout: 15000 });
  const again = button(page, 'Play again');
  await again.waitFor({ state: 'attached' });
  assert.equal(await page.getByRole('button').count(), 1, 'the title\'s buttons went with the game');
  assert.equal(await active(page), 'Play again');
  assert.deepEqual(await page.getByRole('heading').allTextContents(), ['quadflip has closed']);
  await page.keyboard.press('Tab');
  assert.equal(await active(page), 'Play again', 'Tab stays on it');
  await audit(page, 'the closing screen');
  // Enter starts the game again, as a touch on the closing screen does.
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await button(page, 'Play').waitFor({ state: 'attached' });
  noProblems(seen);
  await context.close();
});

// The reader's copy of the page, as a reader walks it: each item's words and its box's
// centre in CSS pixels, in the tree's order.
const readerItems = (page) => page.evaluate(() => [...document.querySelectorAll('#m > *')].map((e) => {
  const b = e.getBoundingClientRect();
  return { words: e.textContent, tag: e.tagName, x: b.x + b.width / 2, y: b.y + b.height / 2, h: b.height,
           disabled: e.disabled, aria: e.getAttribute('aria-disabled') };
}));

// Top to bottom, each row from the left: an item is never above the one before it by more
// than half its height, nor left of it in the same row.
function inReadingOrder(items, where) {
  for (let i = 1; i < items.length; ++i) {
    const a = items[i - 1], b = items[i];
    const sameRow = Math.abs(b.y - a.y) <= Math.max(a.h, b.h) / 2;
    assert.ok(sameRow ? b.x >= a.x - 1 : b.y > a.y, `${where}: "${b.words}" read after "${a.words}"`);
  }
}

for (const dark of [false, true]) {
  test(`the reader's copy of every screen reads top to bottom${dark ? ', dark mode' : ''}; locked levels read one way`, async () => {
    const { context, page, seen } = await fresh(h.PHONE, '', dark ? { mode: '1' } : {});
    const click = (name) => button(page, name).dispatchEvent('click');
    await hears(page, 'quadflip. Play, How to play, Exit.');
    inReadingOrder(await readerItems(page), 'the title');
    await click('How to play');
    await h.eventually(page, 'the how-to screen', async () => (await page.getByRole('button').count()) === 1);
    inReadingOrder(await readerItems(page), 'how to play');
    await page.getByRole('button').dispatchEvent('click');
    await button(page, 'Play').waitFor({ state: 'attached' });
    await click('Play');
    await hears(page, `Levels. 1 of ${h.LEVELS + 1} open.`);
    const levels = await readerItems(page);
    inReadingOrder(levels, 'the level select');
    // Locked: read as unavailable, the one way (no `disabled` beside aria-disabled).
    const locked = levels.filter((i) => /locked/.test(i.words));
    assert.ok(locked.length >= h.LEVELS - 1, JSON.stringify(levels.map((i) => i.words)));
    assert.deepEqual([...new Set(locked.map((i) => `${i.disabled} ${i.aria}`))], ['false true']);
    await click('Level 1');
    await hears(page, 'Level 1. 7 of 16 tiles orange. Par 1.');
    await h.eventually(page, 'the board at rest', async () =>
      (await readerItems(page)).some((i) => i.words.startsWith('make all')));
    const board = await readerItems(page);
    inReadingOrder(board, 'the board');
    // The heading before the counts, the top buttons before the line at the foot.
    const at = (w) => board.findIndex((i) => i.words.startsWith(w));
    assert.ok(at('Level 1') < at('Moves') && at('Levels') < at('make all'), JSON.stringify(board.map((i) => i.words)));
    assert.ok(!board.some((i) => /[·↘×]/.test(i.words)), 'a symbol read out');
    noProblems(seen);
    await context.close();
  });
}

test('the ending covers levels 1 to 12: they are out of the tree and of Tab, its own control first', async () => {
  const { context, page, seen } = await fresh(h.PHONE, '', { Save: '14', Best1: '1', Best2: '5' });
  await h.run(page, 'tap Play\nframes 200\ntap Level15\nframes 200\n' +
                    ['quad1', 'quad3', 'quad4', 'quad8', 'quad12', 'quad13'].map((t) => `tap ${t}\n`).join(''));
  // After the interstitial (closed by its control's centre), the ending.
  await h.until(page, 'ads', /interstitial=shown/);
  await page.locator('#said').evaluate(() => { window.heard = []; });
  const close = await page.getByRole('button', { name: 'Close ad' }).boundingBox();
  assert.ok(close.width >= 44 && close.height >= 44, `the close control is ${JSON.stringify(close)}`);
  assert.ok(close.width < 200 && close.height < 200, `the close control covers the screen: ${JSON.stringify(close)}`);
  // Nothing said from under the ad, and only the ad in the tree.
  assert.deepEqual(await said(page), []);
  assert.deepEqual((await readerItems(page)), []);
  await page.touchscreen.tap(close.x + close.width / 2, close.y + close.height / 2);
  await h.until(page, 'ads', /interstitial=(loading|ready)/);
  await hears(page, 'All 15 levels solved!');
  await h.eventually(page, 'the ending in the tree', async () => (await readerItems(page)).length > 0 &&
    (await readerItems(page))[0].words.startsWith('All 15 levels solved!'));
  const items = await readerItems(page);
  const words = items.map((i) => i.words);
  for (let n = 1; n <= 12; ++n)
    assert.ok(!words.some((w) => new RegExp(`^Level ${n}(,|$)`).test(w)), `covered Level ${n} read: ${JSON.stringify(words)}`);
  assert.ok(words.some((w) => w.startsWith('Level 13')) && words.includes('Back'), JSON.stringify(words));
  // Tab: the ending first, the levels it leaves in view, Back and Home.
  const walked = [];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    walked.push((await h.print(page, 'focus')).slice('focus '.length));
  }
  assert.deepEqual(walked, ['Ending', 'Level13', 'Level14', 'Level15', 'LevelR', 'Back', 'Home', 'Ending']);
  noProblems(seen);
  await context.close();
});
