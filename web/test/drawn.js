// What the canvas shows, as the page drew it: `record` (an init script, run in the page
// before the game) keeps each text and each rounded box of the latest picture, in CSS
// pixels from the canvas's top-left; `closeBox` finds a full-screen ad's close button
// among them, in the window's CSS pixels.
'use strict';

function record() {
  const proto = CanvasRenderingContext2D.prototype;
  const { fillRect, fillText, beginPath, moveTo, arcTo, fill } = proto;
  const css = (v) => v / devicePixelRatio;
  window.qfTexts = [];
  window.qfShapes = [];
  let path = null; // the bounds of the path being made
  proto.fillRect = function (x, y, w, h) {
    if (x === 0 && y === 0 && w === this.canvas.width && h === this.canvas.height) {
      window.qfTexts = []; // a picture begins
      window.qfShapes = [];
    }
    return fillRect.call(this, x, y, w, h);
  };
  proto.fillText = function (text, x, y) {
    const px = parseFloat(/([\d.]+)px/.exec(this.font)[1]) / devicePixelRatio;
    window.qfTexts.push({ text, x: css(x), y: css(y), px });
    return fillText.call(this, text, x, y);
  };
  const extend = (x, y) => {
    path = path ? { l: Math.min(path.l, x), t: Math.min(path.t, y), r: Math.max(path.r, x), b: Math.max(path.b, y) }
                : { l: x, t: y, r: x, b: y };
  };
  proto.beginPath = function () {
    path = null;
    return beginPath.call(this);
  };
  proto.moveTo = function (x, y) {
    extend(x, y);
    return moveTo.call(this, x, y);
  };
  proto.arcTo = function (x1, y1, x2, y2, r) {
    extend(x1, y1);
    extend(x2, y2);
    return arcTo.call(this, x1, y1, x2, y2, r);
  };
  proto.fill = function (...args) {
    if (path) {
      window.qfShapes.push({ x: css(path.l), y: css(path.t), w: css(path.r - path.l), h: css(path.b - path.t),
                             color: this.fillStyle });
    }
    return fill.apply(this, args);
  };
}

// The shown ad's close button: the round box under its cross, where the window shows it
// ({ x, y, w, h } from the window's top-left), or null when none is drawn.
const closeBox = (page) => page.evaluate(() => {
  const cross = window.qfTexts.filter((t) => t.text === '\u00d7').pop();
  if (!cross) return null;
  const under = window.qfShapes.filter((s) => cross.x >= s.x && cross.x <= s.x + s.w &&
                                             cross.y >= s.y && cross.y <= s.y + s.h);
  if (!under.length) return null;
  const box = under.reduce((a, b) => (a.w * a.h <= b.w * b.h ? a : b));
  const c = document.getElementById('canvas').getBoundingClientRect();
  return { x: c.left + box.x, y: c.top + box.y, w: box.w, h: box.h };
});

module.exports = { record, closeBox };
