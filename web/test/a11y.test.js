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
  const texts = await page.locator('#t p').allTextContents();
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
  await h.eventually(page, 'the how-to text', async () =>
    (await page.locator('#t').textContent()).includes('How to play'));
  const howTo = await page.locator('#t p').allTextContents();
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
  await page.getByText('Moves 0 · Par 1').waitFor({ state: 'attached' });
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
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: AXE });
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
