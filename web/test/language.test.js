// The page in the player's language: ?lang=ja and an Arabic browser show every screen in
// that language (the page's lang and dir too), every catalogue's texts fit their boxes in
// the browser's fonts on the smallest phone page, a reload offline keeps the language and
// opens the privacy page in it, and the English page asks for no catalogue at all.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// The catalogue the page fetches for a language (lang/TAG.json, made from po/LL.po).
const file = (tag) => path.join(h.DIST, 'lang', `${tag}.json`);
const catalogue = (tag) => JSON.parse(fs.readFileSync(file(tag), 'utf8'));
const none = (tag) => !fs.existsSync(file(tag)) && `no catalogue for ${tag} in the build (po/)`;

// What a screen reader has of the page: the mirror's texts and buttons, and what was said.
const mirrored = (page) => page.evaluate(() => ({
  texts: [...document.querySelectorAll('#t > *, #m > button')].map((e) => e.textContent),
  said: document.getElementById('said').textContent,
}));

// No text of the screen is one of the game's English texts that the catalogue has in its
// language (a text with names or numbers in it read as a pattern), and some are in it.
function inLanguage(cat, screen, { texts, said }) {
  const pattern = (msgid) => new RegExp('^' + msgid.replace(/[.*+?^$()|[\]\\]/g, '\\$&')
    .replace(/\{\w+\}/g, '[^,.:;!?]+?') + '$');
  const english = Object.entries(cat.t).filter(([k, v]) => [].concat(v).every((form) => form !== k))
    .map(([k]) => pattern(k));
  for (const t of texts.concat(said ? [said] : []))
    assert.ok(!english.some((p) => p.test(t)), `${screen}: "${t}" is in English`);
  const words = Object.values(cat.t).flat().flatMap((v) => v.split(/\{\w+\}/))
    .map((s) => s.trim()).filter((s) => s.length > 1);
  assert.ok(texts.some((t) => words.some((w) => t.includes(w))),
    `${screen}: no text in the catalogue's language: ${texts.join(' | ')}`);
}

// Each screen in turn, as the player reaches them: title, how to play, levels, a board, the
// card; `look(screen)` at each.
async function everyScreen(page, look) {
  // The script's frames run at once, a tenth of a second each: each glide is over when
  // its line returns.
  const go = async (name, changeNo) => {
    await h.run(page, `dt 0.1\ntap ${name}\nframes 40`);
    await h.settled(page, changeNo);
  };
  const seen = async (screen) => {
    await h.frames(page, 3); // the mirror follows the picture a frame later
    await look(screen);
  };
  await seen('the title');
  await go('How', 666);
  await seen('how to play');
  await go('Back', 888);
  await go('Play', 777);
  await seen('the levels');
  await go('Level1', 1);
  await seen('level 1');
  await h.run(page, 'tap quad9\nframes 60');
  await h.until(page, 'card', /^card level 1 /);
  await seen("the win's card");
}

const inEveryScreen = (page, tag) => {
  const cat = catalogue(tag);
  return everyScreen(page, async (screen) => inLanguage(cat, screen, await mirrored(page)));
};

test('?lang=ja: every screen in Japanese', { skip: none('ja') }, async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url + '?ads=off&lang=ja');
  assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]),
    ['ja', 'ltr']);
  // The page's own labels, which a screen reader says first, are in it too.
  const label = await page.evaluate(() => [document.getElementById('canvas'), document.getElementById('ad')]
    .map((e) => e.getAttribute('aria-label')));
  const index = fs.readFileSync(path.join(__dirname, '..', 'index.html'), 'utf8');
  const english = ['canvas', 'ad'].map((id) => new RegExp(`id="${id}"[^>]*aria-label="([^"]*)"`).exec(index)[1]);
  assert.deepEqual(label, english.map((l) => catalogue('ja').t[l]));
  await inEveryScreen(page, 'ja');
  assert.deepEqual(seen.problems.filter((p) => !/No fill|not ready/.test(p)), []);
  await context.close();
});

test('an Arabic browser: every screen in Arabic, right to left', { skip: none('ar') }, async () => {
  const context = await browser.newContext({ ...h.PHONE, locale: 'ar-EG' });
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.open(page, server.url + '?ads=off');
  assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir,
    getComputedStyle(document.getElementById('canvas')).direction]), ['ar', 'rtl', 'rtl']);
  await inEveryScreen(page, 'ar');
  assert.deepEqual(seen.problems.filter((p) => !/No fill|not ready/.test(p)), []);
  await context.close();
});

// The lines of every screen that are wider than their boxes even at the legible 12 CSS
// pixels, in the browser's own fonts (the page sets a wider one smaller), as "screen: text".
async function overflowing(page) {
  const over = [];
  await everyScreen(page, async (screen) => {
    for (const t of await page.evaluate(() => window.quadflip.overflow)) over.push(`${screen}: "${t}"`);
  });
  return over;
}

const SMALLEST = { ...h.PHONE, viewport: { width: 360, height: 640 } };
const LANGS = fs.existsSync(path.join(h.DIST, 'lang')) ?
  fs.readdirSync(path.join(h.DIST, 'lang')).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5)) : [];

test('on the smallest phone page every catalogue\'s texts fit their boxes, and a planted long one is named',
     { skip: !LANGS.length && 'no catalogues in the build (po/)' }, async () => {
  // A phone each (a page of its own in the foreground), side by side.
  const found = await Promise.all(LANGS.map(async (tag) => {
    const context = await browser.newContext(SMALLEST);
    const page = await context.newPage();
    await h.open(page, server.url + `?ads=off&lang=${tag}`);
    const over = (await overflowing(page)).map((o) => `${tag}, ${o}`);
    await context.close();
    return over;
  }));
  assert.deepEqual(found.flat(), [], 'texts wider than their boxes');
  const context = await browser.newContext(SMALLEST);
  // The same catalogue with one text far too long for its button: named, with its screen.
  const [tag] = LANGS;
  const planted = catalogue(tag);
  const long = 'Play '.repeat(12).trim();
  planted.t['How to play'] = long;
  const page = await context.newPage();
  await page.route(`**/lang/${tag}.json`, (route) => route.fulfill({ json: planted }));
  await h.open(page, server.url + `?ads=off&lang=${tag}`);
  const over = await overflowing(page);
  assert.ok(over.includes(`the title: "${long}"`), `the planted text was not found: ${over.join('; ')}`);
  await context.close();
});

test('offline, a reload keeps the language and the privacy page opens in it', { skip: none('ja') }, async () => {
  const own = await h.serve();
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.openPlayer(page, own.url + '?lang=ja');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  // The worker has kept the language's files.
  await page.waitForFunction(async () => !!(await caches.match('lang/ja.json')) &&
    !!(await caches.match('lang/privacy.ja.html')));
  await own.close();
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
  const play = catalogue('ja').t.Play;
  await h.control(page, play).waitFor({ state: 'attached' });
  const privacy = catalogue('ja').t['Privacy policy'];
  const popup = context.waitForEvent('page');
  await h.touchControl(page, privacy);
  const tab = await popup;
  await tab.waitForLoadState();
  await tab.waitForFunction(() => document.documentElement.lang === 'ja');
  assert.match(tab.url(), /\/lang\/privacy\.ja\.html$/);
  // Its heading as po/privacy/ja.po has it, and the names of what is kept as they are.
  const po = fs.readFileSync(path.join(__dirname, '..', '..', 'po', 'privacy', 'ja.po'), 'utf8');
  const heading = JSON.parse(/msgid "What is kept on your device"\nmsgstr (".*")/.exec(po)[1]);
  const policy = await tab.evaluate(() => document.body.innerText);
  for (const words of [heading, 'mode', 'Save', 'Best1'])
    assert.ok(policy.includes(words), `the Japanese privacy page offline lacks "${words}"`);
  assert.deepEqual(seen.problems, []);
  await context.close();
});

test('the English page asks for no catalogue; the language is chosen as a browser asks', async () => {
  const context = await browser.newContext({ ...h.PHONE, locale: 'en-GB' });
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await h.openPlayer(page, server.url);
  await h.control(page, 'Play').waitFor({ state: 'attached' });
  assert.deepEqual(asked.filter((u) => u.includes('/lang/')), []);
  assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.documentElement.getAttribute('dir')]),
    ['en', null]);
  // The chooser, for a browser's list of languages and the address's ?lang=.
  const langs = fs.readdirSync(path.join(h.DIST, 'lang')).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
  // [the browser's languages, the address's query, the language chosen, the catalogues it needs]
  const cases = [[[], '', 'en', []], [['en-US', 'ja'], '', 'en', ['ja']], [['xx', 'ja-JP'], '', 'ja', ['ja']],
                 [['AR'], '', 'ar', ['ar']], [['zz-ZZ'], '', 'en', []], [['ja'], '?lang=ar', 'ar', ['ar', 'ja']],
                 [['ja'], '?lang=en', 'en', ['ja']], [['ar'], '?lang=nope', 'ar', ['ar']],
                 [['pt'], '', 'pt-BR', ['pt-BR']], [['de-AT'], '', 'de', ['de']],
                 [['zh-CN'], '', 'zh-CN', ['zh-CN']], [['pt-PT', 'ja'], '', 'ja', ['ja', 'pt-BR']]]
    .filter((c) => c[3].every((l) => langs.includes(l)));
  for (const [list, query, chosen] of cases) {
    const got = await page.evaluate(([l, q]) => {
      Object.defineProperty(navigator, 'languages', { get: () => l, configurable: true });
      history.replaceState(null, '', location.pathname + q);
      return qfLanguage();
    }, [list, query]);
    assert.equal(got, chosen, `${JSON.stringify(list)} ${query}`);
  }
  await context.close();
});
