// Contrast as a player sees it on the page: every screen of
// tests/support/contrast_screens.txt on a phone, in light and in dark mode, measured
// on the canvas's own pixels with the WCAG 2.1 formula (the window's twin is
// tests/sdl/contrast_test.cpp). The lowest ratios are printed.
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

function screens() {
  const text = fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'support', 'contrast_screens.txt'), 'utf8');
  return text.split('\n').filter((l) => l.trim() && !l.startsWith('#')).map((l) => {
    const [name, script, items] = l.split('|').map((s) => s.trim());
    return {
      name,
      script: script.split(';').map((s) => s.trim()).join('\n'),
      items: items.split(/\s+/).map((w) => {
        const [mode, rest] = w.includes('>') ? w.split('>') : ['', w];
        const [kind, object] = rest.split(':');
        return { mode, kind, object };
      }),
    };
  });
}

// In the page: the colours at a box's edge, just outside it and on its face, and the
// strongest pixel inside against the face, from the canvas (device pixels).
function measureInPage(boxes) {
  const c = document.getElementById('canvas');
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const lin = (v) => { const s = v / 255; return s <= 0.04045 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4); };
  const lum = (p) => 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
  const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
  const at = (x, y) => { const i = (y * c.width + x) * 4; return [px[i], px[i + 1], px[i + 2]]; };
  const commonest = (visit) => {
    const count = new Map();
    visit((x, y) => {
      if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
      const k = at(x, y).join(',');
      count.set(k, (count.get(k) || 0) + 1);
    });
    let best = null, n = -1;
    for (const [k, v] of count) if (v > n) { best = k; n = v; }
    return best.split(',').map(Number);
  };
  const band = (b, d) => commonest((visit) => {
    for (let x = b.x + Math.floor(b.w / 4); x < b.x + Math.floor(b.w * 3 / 4); ++x) { visit(x, b.y + d); visit(x, b.y + b.h - 1 - d); }
    for (let y = b.y + Math.floor(b.h / 4); y < b.y + Math.floor(b.h * 3 / 4); ++y) { visit(b.x + d, y); visit(b.x + b.w - 1 - d, y); }
  });
  return boxes.map((b) => {
    const d = Math.max(1, Math.round(window.devicePixelRatio || 1));
    const inner = { x: b.x + Math.floor(b.w * 0.15), y: b.y + Math.floor(b.h * 0.15), w: Math.floor(b.w * 0.7), h: Math.floor(b.h * 0.7) };
    const face = commonest((visit) => { for (let y = inner.y; y < inner.y + inner.h; ++y) for (let x = inner.x; x < inner.x + inner.w; ++x) visit(x, y); });
    let text = 1;
    for (let y = inner.y; y < inner.y + inner.h; ++y) for (let x = inner.x; x < inner.x + inner.w; ++x) text = Math.max(text, ratio(at(x, y), face));
    const outside = band(b, -4 * d), edge = band(b, d);
    return { edge: ratio(edge, outside), text, face, lum: lum(face) };
  });
}

test('every screen in both modes meets WCAG 2.1 AA on the canvas', async () => {
  const lum = (m) => m.lum;
  const all = screens();
  assert.equal(all.length, 5);
  for (const mode of ['light', 'dark']) {
    const low = { text: [99, ''], large: [99, ''], parts: [99, ''] };
    const see = (k, v, where) => { if (v < low[k][0]) low[k] = [v, where]; };
    const seen = {};
    for (const s of all) {
      const context = await browser.newContext(h.PHONE);
      const page = await context.newPage();
      await context.addInitScript((m) => {
        if (!sessionStorage.getItem('set')) {
          localStorage.setItem('Save', '3');
          localStorage.setItem('mode', m === 'dark' ? '1' : '0');
          sessionStorage.setItem('set', '1');
        }
      }, mode);
      await h.open(page, server.url + '?ads=off');
      const items = s.items.filter((it) => !it.mode || it.mode === mode);
      // The script, the boxes and the pixels in one go: the live game goes on in real
      // time between calls (a won board glides away after 0.6 s), so a slow machine
      // would otherwise measure a later picture than the boxes were read from.
      await page.evaluate(`window.qfMeasure = ${measureInPage.toString()}`);
      const got = await page.evaluate(({ script, names }) => {
        const out = window.quadflip.run(script + names.map((n) => `\nprint screenbox ${n}`).join(''));
        if (window.quadflip.exitCode !== 0) return { out };
        const ratio = window.devicePixelRatio;
        const boxes = out.split('\n').filter((l) => l.startsWith('= screenbox ')).map((l) => {
          const [, , x, y, w, hh] = l.slice(2).split(' ').map(Number);
          return { x: Math.round(x * ratio), y: Math.round(y * ratio), w: Math.round(w * ratio), h: Math.round(hh * ratio) };
        });
        return { out, boxes, measured: window.qfMeasure(boxes) };
      }, { script: s.script, names: items.map((it) => it.object) });
      assert.ok(got.measured && got.boxes.length === items.length, `script failed:\n${s.script}\n--- output:\n${got.out}`);
      const measured = got.measured;
      items.forEach((it, i) => {
        const m = measured[i];
        const where = `${it.object} on ${s.name} (${mode})`;
        seen[it.object] = m;
        if (['box', 'boxL', 'tile'].includes(it.kind)) {
          see('parts', m.edge, where);
          assert.ok(m.edge >= 3, `${where}: its edge against the background is ${m.edge.toFixed(2)}:1`);
        }
        if (['box', 'text'].includes(it.kind)) {
          see('text', m.text, where);
          assert.ok(m.text >= 4.5, `${where}: its text is ${m.text.toFixed(2)}:1`);
        }
        if (['boxL', 'textL'].includes(it.kind)) {
          see('large', m.text, where);
          assert.ok(m.text >= 3, `${where}: its large text is ${m.text.toFixed(2)}:1`);
        }
      });
      await context.close();
    }
    const pair = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
    const tiles = pair(seen.quad0, seen.quad5), open = pair(seen.Level1, seen.Level5);
    assert.ok(tiles >= 1.5, `the two tile colours differ by ${tiles.toFixed(2)}:1 in ${mode} mode`);
    assert.ok(open >= 3, `an open level against a locked one: ${open.toFixed(2)}:1 in ${mode} mode`);
    const f = ([v, w]) => `${v.toFixed(2)} (${w})`;
    console.log(`contrast, ${mode} mode: text ${f(low.text)}, large text ${f(low.large)}, ` +
                `buttons and tiles ${f(low.parts)}, tile colours ${tiles.toFixed(2)}, open/locked level ${open.toFixed(2)}`);
  }
});
