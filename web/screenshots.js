// Saves a picture of each screen of the page, as a phone shows it (390 x 844 CSS
// pixels, touch), into docs/web/, and each screen in German, Japanese and Arabic
// (14-LANG-*.png). Run after scripts/build-web.sh:
//   node web/screenshots.js [OUT_DIR] [--languages]   (--languages: only those)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./test/helpers.js');

const args = process.argv.slice(2);
const onlyLanguages = args.includes('--languages');
const out = path.resolve(args.filter((a) => a !== '--languages')[0] || path.join(__dirname, '..', 'docs', 'web'));

// Each screen in a language other than English, as a phone shows it: the title, how to
// play, the levels (one locked level's note), a board and the card after its win.
async function languages(browser, server, shot) {
  for (const lang of ['de', 'ja', 'ar']) {
    const context = await browser.newContext(h.PHONE);
    await context.addInitScript(() => {
      if (!sessionStorage.getItem('set')) {
        localStorage.setItem('Save', '3');
        sessionStorage.setItem('set', '1');
      }
    });
    const page = await context.newPage();
    await h.open(page, server.url + `?ads=off&lang=${lang}`);
    const go = async (name, changeNo) => {
      await h.run(page, `tap ${name}\nframes 300`);
      await h.settled(page, changeNo);
    };
    await page.waitForTimeout(2500); // the title's colour animation
    await shot(page, `14-${lang}-1-title`);
    await go('How', 666);
    await shot(page, `14-${lang}-2-how-to-play`);
    await go('Back', 888);
    await go('Play', 777);
    await h.run(page, 'tap LevelR\nframes 30');
    await shot(page, `14-${lang}-3-levels-locked`);
    await go('Level2', 2);
    await h.run(page, 'tap quad0\nframes 30');
    await shot(page, `14-${lang}-4-board`);
    await h.run(page, 'tap quad0\ntap quad3\ntap quad9\nframes 30');
    await h.until(page, 'card', /^card level 2 /);
    await shot(page, `14-${lang}-5-card`);
    await context.close();
  }
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await h.serve();
  const browser = await h.launch();
  const shot = async (page, name) => {
    await page.waitForTimeout(150);
    // The whole page: where it scrolls (a phone held sideways), all of it.
    await page.screenshot({ path: path.join(out, `${name}.png`), fullPage: true });
    console.log(`${name}.png`);
  };
  try {
    await languages(browser, server, shot);
    if (onlyLanguages) return;
    const context = await browser.newContext(h.PHONE);
    const page = await context.newPage();
    await h.open(page, server.url);
    await h.until(page, 'ads', /banner=1/);
    await page.waitForTimeout(2500); // the title's colour animation
    await shot(page, '1-title');
    await h.tap(page, 'How');
    await h.settled(page, 666);
    await shot(page, '2-how-to-play');
    await h.tap(page, 'Back');
    await h.settled(page, 888);
    await h.tap(page, 'Play');
    await h.settled(page, 777);
    await shot(page, '3-levels');
    await h.tap(page, 'Level1');
    await h.settled(page, 1);
    await shot(page, '4-board-level1');
    await h.tap(page, 'quad9');
    await h.until(page, 'ads', /interstitial=shown/);
    await shot(page, '6-interstitial');
    await page.touchscreen.tap(353, 37); // its close box
    await h.settled(page, 0);
    await shot(page, '7-levels-level2-open');
    await h.tap(page, 'Back');
    await h.settled(page, 888);
    await h.tap(page, 'ModeSwitch');
    await h.until(page, 'prefs mode', /mode 1/);
    await shot(page, '8-title-dark');
    await context.close();

    // Wide screens: the game in its portrait frame; on a phone held sideways at the height
    // where it can be read, the page scrolling.
    for (const [name, device, width, height] of [['9-desktop-1366x768', h.DESKTOP, 1366, 768],
                                                 ['10-phone-turned-844x390', h.PHONE, 844, 390],
                                                 ['10-phone-turned-844x390-dark', h.PHONE, 844, 390]]) {
      const wide = await browser.newContext({ ...device, viewport: { width, height } });
      const p = await wide.newPage();
      if (name.endsWith('dark')) await p.addInitScript(() => { localStorage.setItem('mode', '1'); });
      await h.open(p, server.url);
      await h.until(p, 'ads', /banner=1/);
      await h.run(p, 'tap Play\nframes 150');
      await shot(p, name);
      await wide.close();
    }

    // The win itself, with the ads off: nothing covers it.
    const quiet = await browser.newContext(h.PHONE);
    const p2 = await quiet.newPage();
    await h.open(p2, server.url + '?ads=off');
    await h.tap(p2, 'Play');
    await h.settled(p2, 777);
    await h.tap(p2, 'Level1');
    await h.settled(p2, 1);
    await h.run(p2, 'tap quad9\nframes 10'); // the tiles turned; the message is up for 0.6 s
    await p2.screenshot({ path: path.join(out, '5-solved.png') });
    console.log('5-solved.png');
    // Level 2 in four moves where two do, then a hint on level 3; the level select shows
    // level 1's star and level 2's best.
    await h.settled(p2, 0);
    await h.tap(p2, 'Level2');
    await h.settled(p2, 2);
    for (const tile of ['quad0', 'quad0', 'quad3', 'quad9']) await h.tap(p2, tile);
    await h.until(p2, 'prefs Best2', /^prefs Best2 4$/);
    await h.settled(p2, 0);
    await shot(p2, '9-levels-marks');
    await h.tap(p2, 'Level3');
    await h.settled(p2, 3);
    await h.tap(p2, 'quad0');
    await h.tap(p2, 'Hint');
    await h.until(p2, 'hint', /^hint quad\d+$/);
    await shot(p2, '10-board-hint');
    // The same in dark mode.
    await h.tap(p2, 'LevelMenu');
    await h.settled(p2, 0);
    await h.tap(p2, 'Back');
    await h.settled(p2, 888);
    await h.tap(p2, 'ModeSwitch');
    await h.until(p2, 'prefs mode', /mode 1/);
    await h.tap(p2, 'Play');
    await h.settled(p2, 777);
    await h.tap(p2, 'Level3');
    await h.settled(p2, 3);
    await h.tap(p2, 'Hint');
    await h.until(p2, 'hint', /^hint quad\d+$/);
    await shot(p2, '11-dark-board-hint');
    await quiet.close();

    // The moments after a win, on a phone held upright and turned, in both modes: a
    // locked level's answer, the board's name, the result card, the ending after the
    // last level's first win and how to play. Every level but the last won before.
    for (const [held, viewport] of [['phone', { width: 390, height: 844 }],
                                    ['phone-turned', { width: 844, height: 390 }]]) {
      for (const mode of ['light', 'dark']) {
        const moments = await browser.newContext({ ...h.PHONE, viewport });
        await moments.addInitScript(({ m, levels }) => {
          if (!sessionStorage.getItem('set')) {
            localStorage.setItem('Save', String(levels - 1));
            localStorage.setItem('Best1', '1');
            localStorage.setItem('mode', m === 'dark' ? '1' : '0');
            sessionStorage.setItem('set', '1');
          }
        }, { m: mode, levels: h.LEVELS });
        const p3 = await moments.newPage();
        await h.open(p3, server.url + '?ads=off');
        const name = (what) => `12-${what}-${held}${mode === 'dark' ? '-dark' : ''}`;
        await h.tap(p3, 'Play');
        await h.settled(p3, 777);
        await h.tap(p3, 'LevelR');
        await h.until(p3, 'text LockNote', /Win level/);
        await shot(p3, name('locked'));
        await h.tap(p3, 'Level1');
        await h.settled(p3, 1);
        await shot(p3, name('board-named'));
        await h.tap(p3, 'quad9');
        await h.until(p3, 'card', /^card level 1 /);
        await shot(p3, name('card'));
        await h.tap(p3, `Level${h.LEVELS}`);
        await h.settled(p3, h.LEVELS);
        await h.run(p3, 'solve');
        await h.until(p3, 'text Ending', /^text Ending All/);
        await shot(p3, name('ending'));
        await h.tap(p3, 'Ending');
        await h.tap(p3, 'Back');
        await h.settled(p3, 888);
        await h.tap(p3, 'How');
        await h.settled(p3, 666);
        await shot(p3, name('how-to-play'));
        await moments.close();
      }
    }

    // The save notice when the browser's storage for the page is full, just after a win,
    // in both modes: on phones held upright (the lowest of them too), turned, and on a
    // desktop browser. It keeps off every button and above the banner.
    for (const [device, width, height] of [[h.PHONE, 390, 844], [h.PHONE, 360, 640],
                                           [h.PHONE, 844, 390], [h.DESKTOP, 1366, 768]]) {
      for (const dark of [false, true]) {
        const c = await browser.newContext({ ...device, viewport: { width, height } });
        const p = await c.newPage();
        if (dark) await p.addInitScript(() => { localStorage.setItem('mode', '1'); });
        await h.open(p, server.url);
        await h.until(p, 'ads', /banner=1/);
        await h.run(p, 'ads nofill\nads open fail');
        await p.evaluate(() => {
          Storage.prototype.setItem = function () {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          };
        });
        const touch = device.hasTouch ? h.tap : h.click;
        await touch(p, 'Play');
        await h.settled(p, 777);
        await touch(p, 'Level1');
        await h.settled(p, 1);
        await h.run(p, 'tap quad9\nframes 10');
        await shot(p, `13-notice-${width}x${height}${dark ? '-dark' : ''}`);
        await c.close();
      }
    }

    // Every screen of the wide layout on phones held sideways, in both modes; the board
    // with a move made and its hint.
    for (const [width, height] of [[844, 390], [740, 360]]) {
      for (const dark of [false, true]) {
        const c = await browser.newContext({ ...h.PHONE, viewport: { width, height } });
        const p = await c.newPage();
        await p.addInitScript((d) => {
          localStorage.setItem('Save', '3');
          if (d) localStorage.setItem('mode', '1');
        }, dark);
        await h.open(p, server.url);
        await h.until(p, 'ads', /banner=1/);
        await p.waitForTimeout(2500); // the title's colour animation
        const name = (screen) => `14-wide-${width}x${height}-${screen}${dark ? '-dark' : ''}`;
        await shot(p, name('title'));
        await h.tap(p, 'How');
        await h.settled(p, 666);
        await shot(p, name('how-to-play'));
        await h.tap(p, 'Back');
        await h.settled(p, 888);
        await h.tap(p, 'Play');
        await h.settled(p, 777);
        await shot(p, name('levels'));
        await h.tap(p, 'Level2');
        await h.settled(p, 2);
        await h.run(p, 'tap quad0\nframes 2\ntap Hint\nframes 2');
        await shot(p, name('board'));
        await c.close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
