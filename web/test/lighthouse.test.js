// Lighthouse's accessibility audit: of the page as it opens, and of every screen in both
// modes as a snapshot of the page played to it (puppeteer-core, which Lighthouse brings,
// drives the same Debian Chromium). Nothing reaches the network: the page is the local
// server's.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server;
h.useBrowser((s) => {
  server = s;
});

// A free port for the browser's DevTools protocol (the engines' own finder).
const { freePort } = require('./engines.js');

// The audits that failed in a Lighthouse result, and its accessibility score.
function judged(lhr, where) {
  const scored = Object.values(lhr.audits).filter((a) => ['binary', 'numeric'].includes(a.scoreDisplayMode));
  assert.ok(scored.length >= 10, `${where}: only ${scored.length} audits were scored`);
  const failing = Object.values(lhr.audits)
    .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode))
    .map((a) => `${a.id}: ${a.title}`);
  assert.deepEqual(failing, [], `the audits that failed on ${where}`);
  assert.equal(lhr.categories.accessibility.score, 1, where);
}

const flags = {
  logLevel: 'error', onlyCategories: ['accessibility'], formFactor: 'mobile', throttlingMethod: 'provided',
  screenEmulation: { mobile: true, width: 390, height: 844, deviceScaleFactor: 3, disabled: false },
};

async function withBrowser(use) {
  const port = await freePort();
  const browser = await h.launch([`--remote-debugging-port=${port}`]);
  try {
    await use(port);
  } finally {
    await browser.close();
  }
}

test('Lighthouse scores accessibility 100 on the page as it opens', async () => {
  const { default: lighthouse } = await import('lighthouse');
  await withBrowser(async (port) => {
    const { lhr } = await lighthouse(server.url, { port, output: 'json', ...flags });
    judged(lhr, 'the page as it opens');
  });
});

test('Lighthouse scores accessibility 100 on every screen in both modes', async () => {
  const { snapshot } = await import('lighthouse');
  const puppeteer = require('puppeteer-core');
  await withBrowser(async (port) => {
    const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}` });
    const page = await browser.newPage();
    // The developer's page: each screen's rest is asked of its runner.
    await page.goto(server.url + 'dev.html');
    await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
    // A screen reader's click on the control of that name, once it is there.
    const press = async (name) => {
      await page.waitForFunction((n) => [...document.querySelectorAll('button')].some((b) => b.textContent === n),
                                 { timeout: 15000 }, name);
      await page.evaluate((n) => [...document.querySelectorAll('button')].find((b) => b.textContent === n).click(), name);
    };
    const rest = () => page.waitForFunction(() => / LvlChangerEnabler=0 /.test(window.quadflip.run('print state')),
                                            { timeout: 15000 });
    const audit = async (where) => judged((await snapshot(page, { flags })).lhr, where);
    for (const mode of ['light', 'dark']) {
      if (mode === 'dark') {
        await press('Back');
        await rest();
        await press('Dark mode, off');
        await page.waitForFunction(() => document.body.style.background !== 'rgb(255, 255, 255)');
      }
      await audit(`the title, ${mode} mode`);
      await press('How to play');
      await rest();
      await audit(`how to play, ${mode} mode`);
      await press('Back');
      await rest();
      await press('Play');
      await rest();
      await audit(`the level select, ${mode} mode`);
      await press('Level 1');
      await rest();
      await audit(`the board, ${mode} mode`);
      await press('Levels');
      await rest();
    }
    await browser.disconnect();
  });
});

// Best practices on the player's page, which plays offline (its worker), under its own
// Content-Security-Policy: every audit passed (the page writes nothing of the engine's log
// to the console), and the policy holds against cross-site scripting.
test('Lighthouse: best practices 100 and csp-xss passed on the player\'s page', async () => {
  const { default: lighthouse } = await import('lighthouse');
  await withBrowser(async (port) => {
    const { lhr } = await lighthouse(`${server.url}index.html`, {
      ...flags, port, output: 'json', onlyCategories: ['best-practices'],
    });
    const failed = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode));
    const failing = failed
      .map((a) => `${a.id}: ${a.title}${a.details && a.details.items ? ' ' + JSON.stringify(a.details.items).slice(0, 400) : ''}`);
    assert.deepEqual(failing, [], 'the best-practice audits that failed');
    assert.equal(lhr.categories['best-practices'].score, 1);
    const csp = lhr.audits['csp-xss'];
    assert.ok(csp, 'no csp-xss audit in this Lighthouse');
    assert.equal(csp.score, 1, `csp-xss: ${JSON.stringify(csp.details && csp.details.items)}`);
    const high = (csp.details && csp.details.items || []).filter((i) => i.severity === 'High');
    assert.deepEqual(high, [], `csp-xss: ${JSON.stringify(csp.details && csp.details.items)}`);
  });
});
