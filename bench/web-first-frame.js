// Time from navigation to the first frame the page draws, in headless Chromium on this
// machine: the median of several fresh loads. Writes "first_frame_ms N" to the file
// given (default build/web/first-frame.txt) and prints it.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { serve, launch, PHONE } = require('../web/test/helpers.js');

async function main() {
  const out = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build', 'web', 'first-frame.txt'));
  const server = await serve();
  const browser = await launch();
  const times = [];
  try {
    for (let i = 0; i < 7; ++i) {
      const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.quadflip && window.quadflip.firstFrameMs !== undefined);
      times.push(await page.evaluate(() => window.quadflip.firstFrameMs));
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, `first_frame_ms ${median.toFixed(1)}\n`);
  console.log(`web first frame: ${median.toFixed(1)} ms after navigation (median of ${times.length}: ${times.map((t) => t.toFixed(0)).join(' ')})`);
}

main().catch((e) => { console.error(e); process.exit(1); });
