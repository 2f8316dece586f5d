// The page at rest, in headless Chromium on this machine: main-thread time a second on
// the level select once nothing moves, beside an empty page and an empty page that runs
// an animation-frame loop (the floors); animation frames and redraws in that time; how
// long the title takes to come to rest; and in which animation frame after a touch its
// picture is drawn (1: the first). Writes "NAME VALUE" lines to the file given (default
// build/web/rest.txt) and prints them.
//   node bench/web-rest.js [OUT] [--quick]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { serve, launch, PHONE } = require('../web/test/helpers.js');

const quick = process.argv.includes('--quick');
const outArg = process.argv.slice(2).find((a) => !a.startsWith('--'));
const WINDOW_MS = quick ? 2000 : 5000;

// Main-thread busy time (ms) per second of wall time over WINDOW_MS, with what
// `during` returns at the start and the end.
async function busy(page, during) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const before = await during(), t0 = await task(), w0 = Date.now();
  await page.waitForTimeout(WINDOW_MS);
  const t1 = await task(), w1 = Date.now(), after = await during();
  return { msPerS: ((t1 - t0) * 1000) / ((w1 - w0) / 1000), before, after };
}

const counters = () => ({ frames: window.quadflip.frames || 0, draws: window.quadflip.draws || 0 });

// Waits until no animation frame has run for half a second; the seconds it took.
async function untilRest(page, limitS) {
  const t0 = Date.now();
  let last = -1, since = Date.now();
  while (Date.now() - t0 < limitS * 1000) {
    const f = await page.evaluate(() => window.quadflip.frames || 0);
    if (f !== last) {
      last = f;
      since = Date.now();
    } else if (Date.now() - since >= 500) {
      return (since - t0) / 1000;
    }
    await page.waitForTimeout(50);
  }
  return -1;
}

async function main() {
  const out = path.resolve(outArg || path.join(__dirname, '..', 'build', 'web', 'rest.txt'));
  const server = await serve();
  const browser = await launch();
  const figures = {};
  try {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    const page = await context.newPage();

    // The floors: an empty page, and one with an animation-frame loop that does nothing.
    await page.setContent('<!doctype html><title>empty</title>');
    figures.web_idle_floor_ms_per_s = (await busy(page, async () => 0)).msPerS;
    await page.evaluate(() => { const f = () => requestAnimationFrame(f); f(); });
    figures.web_idle_raf_floor_ms_per_s = (await busy(page, async () => 0)).msPerS;

    // The title: how long until its fade has come to rest.
    await page.goto(server.url + 'dev.html');
    await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
    figures.web_title_rest_s = await untilRest(page, 40);

    // The level select at rest.
    await page.evaluate(() => window.quadflip.run('tap Play\nframes 150\n'));
    await untilRest(page, 20);
    const idle = await busy(page, () => page.evaluate(counters));
    figures.web_idle_ms_per_s = idle.msPerS;
    figures.web_rest_frames = idle.after.frames - idle.before.frames;
    figures.web_rest_redraws = idle.after.draws - idle.before.draws;

    // A touch on a tile of level 1, at rest: the animation frame that draws it.
    await page.evaluate(() => window.quadflip.run('tap Level1\nframes 150\n'));
    await untilRest(page, 20);
    const answer = await page.evaluate(() => window.quadflip.run('print screenpoint quad0\n'));
    const m = /screenpoint quad0 ([-\d.]+) ([-\d.]+)/.exec(answer);
    if (!m) throw new Error(`no screen point for quad0: ${answer}`);
    await page.mouse.move(Number(m[1]), Number(m[2]));
    await page.mouse.down();
    await page.waitForFunction(() => window.quadflip.answeredInFrame >= 0, null, { timeout: 10000 });
    // Counted from the frames run when the event came (a timer's frame may come between),
    // to the first picture drawn after it.
    figures.web_touch_frames =
      await page.evaluate(() => window.quadflip.answeredInFrame - window.quadflip.inputFrame);
    await page.mouse.up();
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
  const text = Object.entries(figures)
    .map(([k, v]) => `${k} ${Number.isInteger(v) ? v : v.toFixed(2)}`).join('\n') + '\n';
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, text);
  process.stdout.write(text);
}

main().catch((e) => { console.error(e); process.exit(1); });
