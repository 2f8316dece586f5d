// The three engines a phone's browser is built on, each as Debian ships it, behind one small
// set of calls that the tests of the player's page use in all of them:
//   chromium  Debian's Chromium, through playwright-core (the Chrome DevTools protocol)
//   firefox   Debian's Firefox ESR, through playwright-core over WebDriver BiDi, which
//             Firefox speaks itself (no patched build, no geckodriver)
//   webkit    Debian's WebKitGTK (its MiniBrowser) through Debian's WebKitWebDriver,
//             spoken to over plain WebDriver by the few lines below, on a private Xvfb
// Nothing is downloaded: each browser and driver is named by its path.
// A page here is { engine, goto(url), reload(), evaluate(fn, arg), click(x, y), tap(x, y),
// press(key), problems, close() }; `touch` says whether the engine delivers touch events
// to the page through its driver.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const { chromium, firefox } = require('playwright-core');
const h = require('./helpers.js');

const FIREFOX = process.env.QF_FIREFOX || '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = process.env.QF_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.QF_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The phone's size in CSS pixels, which every engine's window takes.
const WIDTH = 390;
const HEIGHT = 844;

// A Playwright page as one of ours.
function playwrightPage(engine, context, page) {
  const seen = h.watch(page);
  return {
    engine,
    problems: seen.problems,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    click: (x, y) => page.mouse.click(x, y),
    tap: (x, y) => page.touchscreen.tap(x, y),
    press: (key) => page.keyboard.press(key),
    close: () => context.close(),
  };
}

async function openChromium() {
  const browser = await h.launch();
  return {
    name: 'chromium',
    touch: true,
    newPage: async () => {
      const context = await browser.newContext(h.PHONE);
      return playwrightPage('chromium', context, await context.newPage());
    },
    close: () => browser.close(),
  };
}

async function openFirefox() {
  if (!fs.existsSync(FIREFOX)) throw new Error(`no Firefox ESR at ${FIREFOX}: bash scripts/setup-deps.sh web`);
  // The 'moz-' channel is playwright-core's WebDriver BiDi client, here given the
  // browser's path. Firefox itself asks nothing of the network: no updates, no reports.
  const browser = await firefox.launch({
    channel: 'moz-firefox', executablePath: FIREFOX, headless: true,
    firefoxUserPrefs: {
      'app.update.enabled': false, 'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false, 'extensions.update.enabled': false,
    },
  });
  return {
    name: 'firefox',
    // playwright-core's BiDi client sends no touch actions (its tap does nothing).
    touch: false,
    newPage: async () => {
      const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
      return playwrightPage('firefox', context, await context.newPage());
    },
    close: () => browser.close(),
  };
}

// A private X display for the WebKitGTK browser: resolves to { display, close() }.
function xvfb() {
  const x = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1024x1024x24', '-nolisten', 'tcp'],
                  { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    x.on('error', (e) => reject(new Error(`cannot start Xvfb: ${e.message} (bash scripts/setup-deps.sh desktop)`)));
    x.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    x.stdout.once('data', (d) => resolve({
      display: `:${String(d).trim()}`,
      close: () => new Promise((done) => {
        x.removeAllListeners('exit');
        if (x.exitCode !== null) return done();
        x.on('exit', () => done());
        x.kill();
      }),
    }));
  });
}

// A port that is free now, for the driver to listen on.
const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.on('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// WebKitWebDriver on a free port, started with the display: resolves to { url, close() }.
async function webkitDriver(display) {
  if (!fs.existsSync(WEBKIT_DRIVER)) throw new Error(`no WebKitWebDriver at ${WEBKIT_DRIVER}: bash scripts/setup-deps.sh web`);
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'],
                       { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  driver.stdout.on('data', (d) => { said += d; });
  driver.stderr.on('data', (d) => { said += d; });
  const url = `http://127.0.0.1:${port}`;
  const close = () => new Promise((done) => {
    if (driver.exitCode !== null) return done();
    driver.on('exit', () => done());
    driver.kill();
  });
  // Ready once it answers its status.
  return new Promise((resolve, reject) => {
    driver.on('error', (e) => reject(new Error(`cannot start ${WEBKIT_DRIVER}: ${e.message}`)));
    driver.on('exit', (code) => reject(new Error(`${WEBKIT_DRIVER} ended (${code}): ${said}`)));
    const ask = (left) => fetch(`${url}/status`).then((r) => r.json()).then(() => resolve({ url, close }), () => {
      if (left <= 0) return reject(new Error(`${WEBKIT_DRIVER} does not answer on ${url}: ${said}`));
      setTimeout(() => ask(left - 1), 50);
    });
    ask(200);
  });
}

// One WebDriver command: its value, or an error that names the command and the driver's answer.
async function command(url, method, where, body) {
  const res = await fetch(url + where, {
    method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await res.json();
  if (!res.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// A key's name as Playwright says it, as a WebDriver key action's value.
const KEYS = { ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Enter: '\uE007',
               Tab: '\uE004', Escape: '\uE00C', Space: ' ' };

async function openWebkit() {
  const x = await xvfb();
  let driver;
  try {
    driver = await webkitDriver(x.display);
  } catch (e) {
    await x.close();
    throw e;
  }
  const sessions = new Set();
  return {
    name: 'webkit',
    // WebKitWebDriver turns a touch action into mouse events: no touch event reaches the page.
    touch: false,
    newPage: async () => {
      const { sessionId } = await command(driver.url, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
      });
      const s = `/session/${sessionId}`;
      sessions.add(s);
      const send = (method, where, body) => command(driver.url, method, s + where, body);
      await send('POST', '/window/rect', { width: WIDTH, height: HEIGHT });
      // What the page says in its console is not given to WebDriver: the page's errors and
      // console errors are gathered on the page itself, from its start.
      const problems = [];
      const gather = async () => {
        const got = await send('POST', '/execute/sync', { script: 'var p = window.qfProblems || []; window.qfProblems = []; return p;', args: [] })
          .catch(() => []);
        problems.push(...got);
      };
      // A function called with `arg`, or an expression (a string), as Playwright takes them.
      const evaluate = async (fn, arg) => {
        const call = typeof fn === 'string' ? `(${fn})` : `(${fn})(arg)`;
        const script = `var done = arguments[arguments.length - 1];
          Promise.resolve(arguments[0]).then(function (arg) { return ${call}; })
            .then(function (v) { done({ ok: v === undefined ? null : v }); }, function (e) { done({ error: String(e && e.stack || e) }); });`;
        const r = await send('POST', '/execute/async', { script, args: [arg === undefined ? null : arg] });
        if (r && r.error !== undefined) throw new Error(`in the page: ${r.error}`);
        return r ? r.ok : r;
      };
      const pointer = (type, x, y) => send('POST', '/actions', {
        actions: [{ type: 'pointer', id: type, parameters: { pointerType: type },
                    actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                              { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
      });
      // WebDriver has no hook before a page's own scripts: the page's errors and console
      // errors from the load on are caught by a listener added when the document is there.
      const listen = () => send('POST', '/execute/sync', {
        script: `if (!window.qfListening) { window.qfListening = true; window.qfProblems = window.qfProblems || [];
          addEventListener('error', function (e) { window.qfProblems.push('page error: ' + e.message); });
          var error = console.error; console.error = function () {
            window.qfProblems.push('console error: ' + [].join.call(arguments, ' ')); return error.apply(console, arguments); }; }`,
        args: [],
      });
      return {
        engine: 'webkit',
        problems,
        goto: async (url) => { await send('POST', '/url', { url }); await listen(); },
        reload: async () => { await gather(); await send('POST', '/refresh', {}); await listen(); },
        evaluate: async (fn, arg) => { const v = await evaluate(fn, arg); await gather(); return v; },
        click: (x, y) => pointer('mouse', x, y),
        tap: (x, y) => pointer('touch', x, y),
        press: (key) => {
          const value = KEYS[key] || key;
          return send('POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
        },
        close: async () => {
          if (!sessions.has(s)) return;
          sessions.delete(s);
          await gather();
          await send('DELETE', '', undefined);
        },
      };
    },
    close: async () => {
      for (const s of sessions) await command(driver.url, 'DELETE', s).catch(() => {});
      await driver.close();
      await x.close();
    },
  };
}

const OPEN = { chromium: openChromium, firefox: openFirefox, webkit: openWebkit };
// QF_ENGINES=chromium,firefox picks some of them (all three by default).
const ENGINES = (process.env.QF_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
for (const e of ENGINES) if (!OPEN[e]) throw new Error(`QF_ENGINES: no engine "${e}" (chromium, firefox, webkit)`);

const openEngine = (name) => OPEN[name]();

module.exports = { ENGINES, openEngine, chromium, freePort };
