// Time from navigation to the browser's frame that shows the page's first picture, in
// headless Chromium on this machine, beside two floors: a trivial page that fills a canvas
// of the same size from an inline script, and a fair one that does what any page of this
// kind must: its html, code and wasm of the page's own sizes, fetched as separate files,
// the wasm (the game's own bytes) compiled, then a canvas filled. Fresh loads of each take
// turns, with the CPU as it is and slowed six times (as a low-end phone's). Writes to the
// file given (default build/web/first-frame.txt) and prints:
//   first_frame_ms N          the page's median
//   first_frame_floor_ms N    the trivial page's median
//   first_frame_gap_ms N      the median of each pair's difference (page minus floor)
//   first_frame_gap_spread_ms N   half the width of that median's 95 % interval
//   first_frame_html_ms, first_frame_js_ms, first_frame_wasm_ms N   the page's medians of
//                             when its html, js and wasm had arrived (the breakdown)
//   first_frame_fair_ms N, first_frame_fair_gap_ms N, first_frame_fair_gap_spread_ms N
//                             the fair floor's median, and the page's gap to it
//   the same three with _x6:  with the CPU slowed six times (page, fair floor, gap)
//   first_frame_lang_ms N, first_frame_lang_gap_ms N, first_frame_lang_gap_spread_ms N
//                             the page in German (?lang=de: its catalogue fetched beside the
//                             code), and its gap to the English page loaded just before it
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, PHONE } = require('../web/test/helpers.js');

// Fills a canvas of the screen's size in device pixels, the canvas the game fills, as it
// loads, and says when the frame that shows it has been made, the way the game's page says
// it: a message posted from the frame's animation frame.
const TRIVIAL = '<!doctype html><meta name="viewport" content="width=device-width">' +
  '<style>body{margin:0}canvas{display:block;width:100vw;height:100vh}</style><canvas id="c"></canvas><script>' +
  'var c=document.getElementById("c"),r=devicePixelRatio,g;c.width=innerWidth*r;c.height=innerHeight*r;' +
  'g=c.getContext("2d");g.fillStyle="#fff";g.fillRect(0,0,c.width,c.height);requestAnimationFrame(function(){' +
  'var m=new MessageChannel();m.port1.onmessage=function(){window.quadflip={firstFrameMs:performance.now()}};' +
  'm.port2.postMessage(0)});</script>';

// The fair floor's html, padded to the page's size: it asks for its wasm and code as the
// page does, compiles the wasm as it arrives, then adds the code, which fills the canvas.
function fairHtml(size) {
  const head = '<!doctype html><meta name="viewport" content="width=device-width">' +
    '<link rel="preload" href="fair.wasm" as="fetch" crossorigin><link rel="preload" href="fair.js" as="script">' +
    '<style>body{margin:0}canvas{display:block;width:100vw;height:100vh}</style><canvas id="c"></canvas><script>' +
    'WebAssembly.compileStreaming(fetch("fair.wasm")).then(function(){var s=document.createElement("script");' +
    's.src="fair.js";document.body.appendChild(s)});</script>';
  return head + '<!--' + 'x'.repeat(Math.max(0, size - head.length - 7)) + '-->';
}
function fairJs(size) {
  const code = 'var c=document.getElementById("c"),r=devicePixelRatio,g;c.width=innerWidth*r;c.height=innerHeight*r;' +
    'g=c.getContext("2d");g.fillStyle="#fff";g.fillRect(0,0,c.width,c.height);requestAnimationFrame(function(){' +
    'var m=new MessageChannel();m.port1.onmessage=function(){window.quadflip={firstFrameMs:performance.now()}};' +
    'm.port2.postMessage(0)});';
  return code + '/*' + 'x'.repeat(Math.max(0, size - code.length - 4)) + '*/';
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
// Half the width of the median's 95 % interval: the sorted values from rank
// n/2 - 0.98 √n to n/2 + 0.98 √n.
function spread(v) {
  const s = [...v].sort((a, b) => a - b), n = s.length, w = 0.98 * Math.sqrt(n);
  return (s[Math.min(n - 1, Math.ceil(n / 2 + w))] - s[Math.max(0, Math.floor(n / 2 - w))]) / 2;
}

async function main() {
  const outArg = process.argv.slice(2).find((a) => !a.startsWith('--'));
  const out = path.resolve(outArg || path.join(__dirname, '..', 'build', 'web', 'first-frame.txt'));
  const loads = process.argv.includes('--quick') ? 3 : 21;
  // Both pages from the one server: the built page's files, and the trivial page beside them.
  const dist = path.resolve(process.env.QF_WEB_DIST || path.join(__dirname, '..', 'web', 'dist'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-first-frame-'));
  for (const f of fs.readdirSync(dist)) fs.symlinkSync(path.join(dist, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, 'trivial.html'), TRIVIAL);
  const files = fs.readdirSync(dist);
  const code = files.find((f) => /^quadflip\.\w+\.js$/.test(f)), wasm = files.find((f) => /^quadflip\.\w+\.wasm$/.test(f));
  fs.writeFileSync(path.join(dir, 'fair.html'), fairHtml(fs.statSync(path.join(dist, 'index.html')).size));
  fs.writeFileSync(path.join(dir, 'fair.js'), fairJs(fs.statSync(path.join(dist, code)).size));
  fs.symlinkSync(path.join(dist, wasm), path.join(dir, 'fair.wasm'));
  const server = await serve(dir);
  const browser = await launch();
  const page = [], floor = [], fair = [], page6 = [], fair6 = [], german = [], arrived = { html: [], js: [], wasm: [] };
  async function load(url, into, parts, slower = 1) {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    const tab = await context.newPage();
    if (slower > 1) {
      const cdp = await context.newCDPSession(tab);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: slower });
    }
    // Nothing of the bench's runs in the page while it starts: the load is left alone for
    // a while before the page is asked anything (a question puts the driver's own script
    // into the page, which would take the main thread from the page's first frame).
    await tab.goto(url, { waitUntil: 'commit' });
    await new Promise((done) => setTimeout(done, 600));
    await tab.waitForFunction(() => window.quadflip && window.quadflip.firstFrameMs !== undefined);
    into.push(await tab.evaluate(() => window.quadflip.firstFrameMs));
    if (parts) {
      const t = await tab.evaluate(() => {
        const end = (re) => (performance.getEntriesByType('resource').find((e) => re.test(e.name)) || {}).responseEnd;
        return { html: performance.getEntriesByType('navigation')[0].responseEnd, js: end(/\.js$/), wasm: end(/\.wasm$/) };
      });
      for (const k of Object.keys(parts)) if (t[k] !== undefined) parts[k].push(t[k]);
    }
    await context.close();
  }
  try {
    await load(server.url, []); // the first load of all warms the browser: not counted
    for (let i = 0; i < loads; ++i) {
      await load(server.url + 'trivial.html', floor);
      await load(server.url + 'fair.html', fair);
      await load(server.url, page, arrived);
      await load(server.url + '?lang=de', german);
      await load(server.url + 'fair.html', fair6, null, 6);
      await load(server.url, page6, null, 6);
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const gaps = page.map((t, i) => t - floor[i]);
  const fairGaps = page.map((t, i) => t - fair[i]), fairGaps6 = page6.map((t, i) => t - fair6[i]);
  const langGaps = german.map((t, i) => t - page[i]);
  const text = `first_frame_ms ${median(page).toFixed(1)}\n` +
    `first_frame_floor_ms ${median(floor).toFixed(1)}\n` +
    `first_frame_gap_ms ${median(gaps).toFixed(1)}\n` +
    `first_frame_gap_spread_ms ${spread(gaps).toFixed(1)}\n` +
    `first_frame_fair_ms ${median(fair).toFixed(1)}\n` +
    `first_frame_fair_gap_ms ${median(fairGaps).toFixed(1)}\n` +
    `first_frame_fair_gap_spread_ms ${spread(fairGaps).toFixed(1)}\n` +
    `first_frame_x6_ms ${median(page6).toFixed(1)}\n` +
    `first_frame_fair_x6_ms ${median(fair6).toFixed(1)}\n` +
    `first_frame_fair_gap_x6_ms ${median(fairGaps6).toFixed(1)}\n` +
    `first_frame_fair_gap_spread_x6_ms ${spread(fairGaps6).toFixed(1)}\n` +
    `first_frame_lang_ms ${median(german).toFixed(1)}\n` +
    `first_frame_lang_gap_ms ${median(langGaps).toFixed(1)}\n` +
    `first_frame_lang_gap_spread_ms ${spread(langGaps).toFixed(1)}\n` +
    Object.entries(arrived).filter(([, v]) => v.length).map(([k, v]) => `first_frame_${k}_ms ${median(v).toFixed(1)}\n`).join('');
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, text);
  console.log(`web first frame: ${median(page).toFixed(1)} ms after navigation, a trivial page ` +
    `${median(floor).toFixed(1)} ms, a fair floor ${median(fair).toFixed(1)} ms (x6: page ${median(page6).toFixed(1)}, ` +
    `fair floor ${median(fair6).toFixed(1)}), in German ${median(german).toFixed(1)} (page: ${page.map((t) => t.toFixed(0)).join(' ')}; ` +
    `trivial: ${floor.map((t) => t.toFixed(0)).join(' ')})`);
}

main().catch((e) => { console.error(e); process.exit(1); });
