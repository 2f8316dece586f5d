// The JavaScript half of the web back end: canvas drawing, sound, storage, new tabs
// and window.quadflip. Linked with --js-library; C++ declarations in WebJs.h.

mergeInto(LibraryManager.library, {
  $QF: {
    canvas: null,
    ctx: null,
    audio: null,
    pendingUrl: null,
    mem: null, // stands in for localStorage where the page may not use it
    font: 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif',

    bg: null,
    dark: false,
    // The page around the game, the browser's bar and the closing screen take the
    // game's background: white, or the dark grey of dark mode.
    // bg: the CSS colour of c, 0xRRGGBBAA.
    theme: function(bg, c) {
      QF.bg = bg;
      var hex = '#' + ((c >>> 8) + 0x1000000).toString(16).slice(1);
      QF.dark = 0.3 * (c >>> 24) + 0.59 * (c >>> 16 & 255) + 0.11 * (c >>> 8 & 255) < 128;
      document.documentElement.style.background = hex;
      document.body.style.background = hex;
      var meta = document.querySelector('meta[name=theme-color]');
      if (meta) meta.setAttribute('content', hex);
    },

    // text as UTF-8 at address in at most size bytes with the closing 0, cut at a whole character.
    put: function(text, address, size) {
      var end = address + new TextEncoder().encodeInto(text, HEAPU8.subarray(address, address + size - 1)).written;
      HEAPU8[end] = 0;
    },

    // 0xRRGGBBAA as a CSS colour.
    css: function(c) {
      return 'rgba(' + (c >>> 24) + ',' + (c >>> 16 & 255) + ',' + (c >>> 8 & 255) + ',' +
             +((c & 255) / 255).toPrecision(3) + ')';
    },

    // The animation frames: one at a time, none while the game is at rest.
    raf: 0,
    timer: 0,
    frames: 0,
    lastTouch: -1e9,
    loop: function(now) {
      QF.raf = 0;
      var api = window['quadflip'];
      if (api) api['frames'] = ++QF.frames;
      var wait = _qf_frame(now);
      // Ready once the game has run its first frame: its components have started (the
      // first start's values are stored), so what a player or a test does next meets a
      // running game.
      if (api) api['ready'] = true;
      if (wait < 0) QF.raf = requestAnimationFrame(QF.loop);
      else if (wait !== Infinity) QF.timer = setTimeout(QF.wake, wait);
    },
    wake: function() {
      if (QF.timer) clearTimeout(QF.timer);
      QF.timer = 0;
      if (!QF.raf) QF.raf = requestAnimationFrame(QF.loop);
    },

    context: function() {
      if (!QF.ctx) {
        QF.canvas = document.getElementById('canvas');
        QF.ctx = QF.canvas.getContext('2d', {alpha: false});
      }
      return QF.ctx;
    },

    // The durable copy: an IndexedDB store whose transactions reach the disk before
    // they complete, where localStorage may wait seconds (a browser ended meanwhile
    // loses its last writes). The page opens it and reads it while the wasm compiles
    // (index.html: Module.db, Module.stored); the sets of one frame go to it in one
    // transaction.
    pending: null,
    values: function() {
      return Module['stored'] || (Module['stored'] = {});
    },
    keep: function(key, value, rule) {
      if (!QF.pending) {
        QF.pending = {};
        Promise.resolve().then(QF.commit);
      }
      QF.pending[key] = [value, rule];
    },
    commit: function() {
      var batch = QF.pending;
      QF.pending = null;
      (Module['db'] || Promise.resolve()).then(function(db) {
        try {
          var tx = db.transaction('prefs', 'readwrite', {durability: 'strict'});
          var store = tx.objectStore('prefs');
          Object.keys(batch).forEach(function(key) {
            var value = batch[key][0], rule = batch[key][1];
            var rq = store.get(key);
            rq.onsuccess = function() {
              // What another tab stored meanwhile stays where it is better.
              var old = rq.result;
              if (typeof old === 'number' && (rule === 1 ? old > value : rule === 2 && old >= 1 && (value < 1 || old < value)))
                value = old;
              store.put(value, key);
              QF.values()[key] = value;
            };
          });
          tx.oncomplete = function() {
            var api = window['quadflip'];
            if (api) api['stored'] = (api['stored'] || 0) + 1;
          };
        } catch (e) {}
      });
    },

    storage: function() {
      if (QF.mem) return QF.mem;
      try {
        var s = window.localStorage;
        if (s) return s;
      } catch (e) {}
      console.warn('quadflip: this page may not keep local storage here; ' +
                   'progress and the mode last until the page is closed');
      var values = {};
      QF.mem = {
        getItem: function(k) { return values.hasOwnProperty(k) ? values[k] : null; },
        setItem: function(k, v) { values[k] = String(v); },
        removeItem: function(k) { delete values[k]; }
      };
      return QF.mem;
    },

    // Browsers let a page make sound, and open tabs, only after a touch, click or key.
    gesture: function() {
      if (QF.pendingUrl !== null) {
        var url = QF.pendingUrl;
        QF.pendingUrl = null;
        window.open(url, '_blank', 'noopener,noreferrer');
      }
      if (QF.audio) {
        if (QF.audio.state === 'suspended') QF.audio.resume();
        return;
      }
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      try {
        QF.audio = new AC();
      } catch (e) {}
    },

    tone: function(a, freq, start, dur, volume, type) {
      var t = a.currentTime + start;
      var osc = a.createOscillator();
      var gain = a.createGain();
      osc.type = type;
      osc.frequency.value = freq;
      gain.gain.setValueAtTime(0.0001, t);
      gain.gain.exponentialRampToValueAtTime(volume, t + 0.006);
      gain.gain.exponentialRampToValueAtTime(0.0001, t + dur);
      osc.connect(gain);
      gain.connect(a.destination);
      osc.start(t);
      osc.stop(t + dur + 0.02);
    }
  },

  // The heap grows by what the allocator asks for (the runtime's own grows by more).
  emscripten_resize_heap: function(size) {
    try {
      wasmMemory.grow(((size >>> 0) - HEAPU8.length + 65535) >>> 16);
      updateGlobalBufferAndViews(wasmMemory.buffer);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qf_js_console__deps: ['$QF'],
  qf_js_console: function(level, text) {
    var s = UTF8ToString(text);
    if (level >= 2) console.error(s);
    else if (level === 1) console.warn(s);
    else console.log(s);
  },

  qf_js_store_get__deps: ['$QF'],
  qf_js_store_get: function(key, buf, size) {
    var v = null;
    try {
      v = QF.storage().getItem(UTF8ToString(key));
    } catch (e) {
      QF.put(String(e), buf, size);
      return -2;
    }
    if (v === null) return -1;
    QF.put(v, buf, size);
    return new TextEncoder().encode(v).length;
  },

  qf_js_store_set__deps: ['$QF'],
  qf_js_store_set: function(key, value, rule, err, size) {
    var k = UTF8ToString(key);
    QF.keep(k, value, rule);
    try {
      var s = QF.storage();
      s.setItem(k, String(value));
      return s === QF.mem ? 2 : 1;
    } catch (e) {
      var why = (e && e.name ? e.name + ': ' : '') + (e && e.message ? e.message : String(e));
      QF.put(why, err, size);
      return 0;
    }
  },

  qf_js_store_durable__deps: ['$QF'],
  qf_js_store_durable: function(key, value) {
    var v = QF.values()[UTF8ToString(key)];
    if (typeof v !== 'number' || v !== (v | 0)) return 0;
    HEAP32[value >> 2] = v;
    return 1;
  },

  qf_js_store_move_aside__deps: ['$QF'],
  qf_js_store_move_aside: function(key, buf, size) {
    var k = UTF8ToString(key);
    var s = QF.storage();
    var name = k + '.bad';
    try {
      var v = s.getItem(k);
      for (var n = 2; s.getItem(name) !== null; ++n) name = k + '.bad' + n;
      s.setItem(name, v);
      s.removeItem(k);
    } catch (e) {
      name = k + ' (could not be moved: ' + e + ')';
    }
    QF.put(name, buf, size);
  },

  qf_js_audio_play__deps: ['$QF'],
  qf_js_audio_play: function(clip) {
    // The page's own count of the sounds the game played, whether or not they were heard.
    var api = (window['quadflip'] = window['quadflip'] || {});
    api['sounds'] = (api['sounds'] || 0) + 1;
    var a = QF.audio;
    if (!a || a.state !== 'running') return;
    var name = UTF8ToString(clip);
    if (name === 'tap') {
      QF.tone(a, 740, 0, 0.08, 0.22, 'triangle');
    } else if (name === 'win') {
      var notes = [523.25, 659.25, 783.99, 1046.5];
      for (var i = 0; i < notes.length; ++i) QF.tone(a, notes[i], i * 0.09, 0.4, 0.18, 'sine');
    }
  },

  qf_js_open_url__deps: ['$QF'],
  qf_js_open_url: function(url) {
    var u = UTF8ToString(url);
    // A page of the game's own (no scheme: the privacy page) opens in the game's language.
    if (QF.lang && !/^[a-z]+:/i.test(u)) u += (u.indexOf('?') < 0 ? '?' : '&') + 'lang=' + QF.lang;
    // The touch that asked for it has landed but not lifted yet: the tab opens on the lift.
    if (navigator.userActivation && !navigator.userActivation.isActive) QF.pendingUrl = u;
    else window.open(u, '_blank', 'noopener,noreferrer');
  },

  qf_js_canvas_fit__deps: ['$QF'],
  qf_js_canvas_fit: function(width, height, ratio, least, wide) {
    QF.context();
    var c = QF.canvas, page = document.documentElement;
    // A window at least `wide` wide (width / height) shows the game's wide layout in it,
    // whole. One wider than 3:4 but narrower than that would make the portrait frame too
    // low to read and touch: it keeps the least height (3:4 wide) and the page scrolls; a
    // touch beside it scrolls too.
    var sideways = wide > 1 && innerWidth >= innerHeight * wide;
    page.classList.toggle('tall', !sideways && innerWidth * 4 > innerHeight * 3 && innerHeight < least);
    page.style.setProperty('--h', least + 'px');
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * dpr));
    var h = Math.max(1, Math.round(c.clientHeight * dpr));
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    HEAPF32[ratio >> 2] = dpr;
  },

  // A full-screen ad covers the window the player sees: where the page scrolls, the canvas
  // (and the mirror over it) stands at the window's top while it shows (index.html, .ad).
  qf_js_covered: function(covered) {
    document.documentElement.classList.toggle('ad', !!covered);
  },

  qf_js_draw_clear__deps: ['$QF'],
  qf_js_draw_clear: function(color) {
    var api = (window['quadflip'] = window['quadflip'] || {});
    if (!QF.shown) {
      // For the benchmarks: milliseconds from navigation until the browser has made the
      // frame that shows the first picture (a message posted from that frame's animation
      // frame is taken after the frame is made).
      QF.shown = 1;
      requestAnimationFrame(function() {
        var after = new MessageChannel();
        after.port1.onmessage = function() { api['firstFrameMs'] = performance.now(); };
        after.port2.postMessage(0);
      });
    }
    // For the benchmarks too: pictures drawn, and the animation frame of the last.
    api['draws'] = (api['draws'] || 0) + 1;
    api['overflow'] = []; // this picture's texts wider than their boxes (qf_js_draw_text)
    api['drawnInFrame'] = QF.frames;
    if (api['answeredInFrame'] === -1) api['answeredInFrame'] = QF.frames;
    var ctx = QF.context();
    var bg = QF.css(color);
    ctx.fillStyle = bg;
    ctx.fillRect(0, 0, QF.canvas.width, QF.canvas.height);
    if (bg !== QF.bg) QF.theme(bg, color);
  },

  qf_js_draw_rect__deps: ['$QF'],
  qf_js_draw_rect: function(x, y, w, h, r, color) {
    var ctx = QF.context();
    ctx.fillStyle = QF.css(color);
    r = Math.min(r, w / 2, h / 2);
    if (r <= 0) {
      ctx.fillRect(x, y, w, h);
      return;
    }
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
    ctx.fill();
  },

  qf_js_draw_text__deps: ['$QF'],
  qf_js_draw_text: function(text, cx, cy, size, bold, color, width, least) {
    var ctx = QF.context(), t = UTF8ToString(text), wide;
    var font = function() {
      ctx.font = (bold ? 'bold ' : '') + size + 'px ' + QF.font;
      return (wide = ctx.measureText(t).width) > width;
    };
    // A line wider than its box in the browser's font (a language's longer words) is set
    // smaller, down to the legible size (`least`, from the game), never cut; one that does not fit even
    // then is noted for the layout test (window.quadflip.overflow).
    if (font() && size > least) size = Math.max(least, size * width / wide), font();
    if (wide > width + 1) window['quadflip']['overflow'].push(t);
    ctx.fillStyle = QF.css(color);
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(t, cx, cy);
  },

  qf_js_wake__deps: ['$QF'],
  qf_js_wake: function() { QF.wake(); },

  qf_js_listen__deps: ['$QF'],
  qf_js_listen: function() {
    var c = QF.canvas;
    // Less motion where the player asked for it, told before the game's first frame (which
    // runs after the first picture is shown, below).
    var still = window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)');
    if (still) {
      _qf_motion(still.matches ? 1 : 0);
      still.addEventListener('change', function(e) {
        _qf_motion(e.matches ? 1 : 0);
        QF.wake();
      });
    }
    // A pointer's place in the canvas's own pixels, from its top left.
    var place = function(pointer) {
      var box = c.getBoundingClientRect();
      return [pointer.clientX - box.left, pointer.clientY - box.top];
    };
    // For the benchmarks: the animation frames run when the last pointer event came,
    // and (set by the next picture drawn) the frame that drew the answer.
    var seen = function() {
      var api = window['quadflip'];
      if (!api) return;
      api['inputFrame'] = QF.frames;
      api['answeredInFrame'] = -1;
    };
    // Phases as the game numbers them: began 0, moved 1, ended 3, cancelled 4.
    var touch = function(phase) {
      return function(e) {
        QF.lastTouch = performance.now();
        for (var i = 0; i < e.changedTouches.length; ++i) {
          var finger = e.changedTouches[i], at = place(finger);
          _qf_pointer(0, finger.identifier, phase, at[0], at[1]);
        }
        e.preventDefault(); // consumed: the browser makes no mouse events from it
        seen();
        QF.wake();
      };
    };
    var mouse = function(phase) {
      return function(e) {
        // Mouse events that a touch screen makes up after a touch are not a second finger.
        if (performance.now() - QF.lastTouch < 1000) return;
        if (phase === 1 ? (e.buttons & 1) === 0 : phase !== 4 && e.button !== 0) return;
        var at = place(e);
        _qf_pointer(1, 0, phase, at[0], at[1]);
        e.preventDefault();
        seen();
        QF.wake();
      };
    };
    var on = function(type, fn) { c.addEventListener(type, fn, {passive: false}); };
    on('touchstart', touch(0));
    on('touchmove', touch(1));
    on('touchend', touch(3));
    on('touchcancel', touch(4));
    on('mousedown', mouse(0));
    on('mousemove', mouse(1));
    on('mouseup', mouse(3));
    on('mouseleave', mouse(4));
    window.addEventListener('resize', function() {
      _qf_resize();
      QF.wake();
    });
    // The keys the game plays by, in the order of its Key, heard on the whole page. Tab
    // stays in the game. Enter and Space act on what the game's focus is on (the page's
    // follows it in the same call), never by themselves on the control that the page's
    // focus is on; held, they act once. After the game has closed, they play again. The
    // letters stand for buttons: U (Shift+U), H, R alone, Z and Y with Ctrl. A key's release
    // is taken whatever the modifiers are by then (Ctrl let go before Z, say): the game knows
    // which press it ends. The keys still down when the page loses the keyboard are let go.
    var names = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Tab', 0, 'Enter', ' ', 'Escape',
                 'u', 0, 'h', 'r', 'z', 'y'];
    var Tab = 4, ShiftTab = 5, Enter = 6, Space = 7, U = 9, R = 12;
    var held = {};
    var onKey = function(event) {
      var name = event.key.length == 1 ? event.key.toLowerCase() : event.key;
      var key = names.indexOf(name), down = event.type == 'keydown';
      if (key < 0) return;
      if (down && (event.altKey || (event.ctrlKey || event.metaKey) != key > R)) return;
      if (down && (key == Tab || key == U) && event.shiftKey) ++key; // ShiftTab, ShiftU
      if (down) held[name] = key;
      else delete held[name];
      event.preventDefault();
      if (QF.ended) {
        if (down && (key == Enter || key == Space)) location.reload();
        else if (key < Enter) QF.again.focus();
      } else if (!(down && event.repeat && key > ShiftTab)) {
        _qf_key(key, down);
        QF.wake();
      }
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', function() {
      for (var name in held) if (!QF.ended) _qf_key(held[name], false);
      held = {};
      QF.wake();
    });
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) QF.wake();
    });
    // The first frame shows the picture drawn at the start as it is; the game's own
    // frames begin with the next one.
    requestAnimationFrame(QF.wake);
  },

  // The page's catalogue (index.html fetched it: scripts/web-languages.py says what is in
  // it): its language into tag, and its words, each ended by a 0, into words when given;
  // the page keeps where each text's words are (QF.words), and its counts' forms (QF.forms).
  // With a catalogue the page says its language (its lang, and its direction, which the
  // canvas's text and the mirror follow), opens its own pages in it, and has the service
  // worker keep its files for offline play.
  qf_js_catalogue__deps: ['$QF'],
  qf_js_catalogue: function(tag, size, rtl, words) {
    var c = Module['qfWords'], at = 0, put = function(s) {
      var bytes = new TextEncoder().encode(s + '\0');
      if (words) HEAPU8.set(bytes, words + at);
      return (at += bytes.length) - bytes.length;
    };
    QF.put(Module['qfLang'] || 'en', tag, size);
    if (!c) return 0;
    var html = document.documentElement;
    QF.lang = html.lang = Module['qfLang'];
    // The page's own labels (index.html's, in the catalogue too) as a screen reader says them.
    html.querySelectorAll('[aria-label]').forEach(function(e) {
      var t = c['t'][e.getAttribute('aria-label')];
      if (typeof t == 'string') e.setAttribute('aria-label', t);
    });
    html.dir = (HEAP32[rtl >> 2] = c['r']) ? 'rtl' : 'ltr';
    QF.forms = c['p'];
    QF.words = {};
    for (var k in c['t']) QF.words[k] = Array.isArray(c['t'][k]) ? c['t'][k].map(put) : put(c['t'][k]);
    return at;
  },

  qf_js_text__deps: ['$QF'],
  qf_js_text: function(msgid, counted, n) {
    var w = QF.words[UTF8ToString(msgid)];
    n >>>= 0;
    if (counted) w = Array.isArray(w) ? w[QF.forms[n < 200 ? n : 100 + n % 100]] : -1;
    return Array.isArray(w) || w === undefined ? -1 : w;
  },

  qf_js_show_ended__deps: ['$QF'],
  qf_js_show_ended: function(title, line, again, said) {
    title = UTF8ToString(title);
    var ctx = QF.context();
    var c = QF.canvas;
    var dpr = window.devicePixelRatio || 1;
    ctx.fillStyle = QF.bg || '#fff';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.fillStyle = QF.dark ? '#e6e6e6' : '#38506b';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.font = 'bold ' + Math.round(22 * dpr) + 'px ' + QF.font;
    ctx.fillText(title, c.width / 2, c.height / 2 - 18 * dpr);
    ctx.font = Math.round(16 * dpr) + 'px ' + QF.font;
    ctx.fillText(UTF8ToString(line), c.width / 2, c.height / 2 + 18 * dpr);
    // The game has stopped for good: the tests and the page's own code can tell.
    if (window['quadflip']) window['quadflip']['ended'] = true;
    // The mirror says so too, and its one control plays again.
    QF.ended = 1;
    var text = function(tag, words) {
      var element = document.createElement(tag);
      element.textContent = words;
      return element;
    };
    ['t', 'm', 'at', 'am'].forEach(function(id) { document.getElementById(id).replaceChildren(); });
    QF.mirror = 0;
    document.getElementById('t').append(text('H1', title));
    again = QF.again = text('BUTTON', UTF8ToString(again));
    again.style.cssText = 'left:0;top:0;width:100vw;height:100vh';
    again.onclick = function() { location.reload(); };
    document.getElementById('m').append(again);
    again.focus();
    var said = document.getElementById('said');
    said.replaceChildren(text('P', UTF8ToString(said)));
    // A touch that lands from now on: the finger or button that closed the game may
    // still be down, and its lift starts nothing.
    var landed = false;
    var land = function() { landed = true; };
    var lifted = function() { if (landed) location.reload(); };
    c.addEventListener('touchstart', land);
    c.addEventListener('mousedown', land);
    c.addEventListener('touchend', lifted);
    c.addEventListener('mouseup', lifted);
  },

  // The mirror over the canvas (see WebJs.h), in reading order: the game's buttons and
  // texts in #m, a full-screen ad's in #ad. Each control stands for one object of the
  // game (its id) for its whole life, so that the page's focus never passes to another
  // object while a screen changes; the texts are reused in place, their words changed
  // only where they differ.
  qf_js_mirror__deps: ['$QF'],
  qf_js_mirror: function(kind, id, x, y, w, h, words) {
    var mirror = QF.mirror;
    if (!mirror) {
      // By kind: the holders of the game's items, the ad's texts and its close button.
      var holder = function(name) { return document.getElementById(name); };
      mirror = QF.mirror = {
        holders: ['m', 'm', 'm', 'm', 'm', 'at', 'am'].map(holder),
        controls: {}, // by id
        round: 0,     // the picture being mirrored
        last: {}      // by holder's id: the item placed last in this picture
      };
      // The page's focus or a screen reader's click on a control: the game's focus goes
      // to its object, and the click touches it.
      ['focusin', 'click'].forEach(function(type, activate) {
        document.addEventListener(type, function(event) {
          var target = event.target.qfId;
          if (target === undefined || QF.moving) return;
          _qf_mirrored(target, activate);
          QF.wake();
        });
      });
    }
    var controls = mirror.controls;
    if (kind < 0) { // -1: the list's end; -2: only the page's focus. id: the control to focus
      if (kind == -1) {
        for (var key in controls)
          if (controls[key].round != mirror.round) {
            controls[key].remove();
            delete controls[key];
          }
        [0, 5].forEach(function(at) { // the holders of texts: #m, #at
          var box = mirror.holders[at];
          for (var item = box.firstChild; item;) {
            var next = item.nextSibling;
            if (item.round != mirror.round) item.remove();
            item = next;
          }
        });
        mirror.round++;
        mirror.last = {};
      }
      var focused = controls[id];
      if (focused && document.activeElement !== focused) {
        QF.moving = 1; // the game's own focus, coming back: no choice of the player's
        focused.focus();
        QF.moving = 0;
      }
      return;
    }
    var box = mirror.holders[kind], element, isText = kind > 2 && kind < 6;
    // In reading order: right after the one before it (moved only where it is not).
    var after = mirror.last[box.id], next = after ? after.nextSibling : box.firstChild;
    if (isText) {
      var tag = kind == 4 ? 'H1' : 'P';
      element = next && next.qfId === undefined && next.tagName == tag ? next : document.createElement(tag);
    } else {
      element = controls[id];
      if (!element) {
        element = controls[id] = document.createElement('BUTTON');
        element.qfId = id;
      }
      // Locked, or doing nothing now: there and read, not to be used (one way for both, so
      // that a reader says the same of each).
      element.setAttribute('aria-disabled', kind == 1 || kind == 2);
    }
    if (element !== next) box.insertBefore(element, next);
    mirror.last[box.id] = element;
    element.round = mirror.round;
    var ratio = devicePixelRatio;
    element.style.cssText = 'left:' + x / ratio + 'px;top:' + y / ratio + 'px;width:' + w / ratio +
                            'px;height:' + h / ratio + 'px';
    words = UTF8ToString(words);
    if (element.textContent != words) element.textContent = words;
  },

  // The polite live region: the newest announcement alone, in an element of its own so
  // that the same words said again are heard again.
  qf_js_say: function(line) {
    var said = document.createElement('p');
    said.textContent = UTF8ToString(line);
    document.getElementById('said').replaceChildren(said);
  },

  qf_js_query: function(name, buf, size) {
    var v = '';
    try {
      v = new URLSearchParams(location.search).get(UTF8ToString(name)) || '';
    } catch (e) {}
    QF.put(v, buf, size);
  },

  qf_js_seed: function() {
    return Math.floor(Math.random() * 4294967296);
  },

  qf_js_install_api__deps: ['$QF'],
  qf_js_install_api: function(offline) {
    var gesture = function() { QF.gesture(); };
    ['touchend', 'mousedown', 'mouseup', 'keydown'].forEach(function(type) {
      window.addEventListener(type, gesture, {capture: true, passive: true});
    });
    var api = window['quadflip'] || {};
    // 'none' until a touch, click or key has let the page make sound.
    api['audio'] = function() { return QF.audio ? QF.audio.state : 'none'; };
    window['quadflip'] = api;
    // Offline play: the service worker keeps this build. Registered once the game has
    // started, its first frame is made and the page has loaded (the browser asks for its
    // icon then), this page has all of its own files, so a new build's worker may take over
    // at once: this page stays wholly its build, the next start is wholly the new one. On a
    // first visit the copies the page kept of its code and wasm, and of itself (index.html:
    // Module.kept), are handed over first, to the cache the worker's install takes them from
    // (sw.js: PAGE); it fetches only the others (and all of them, should the copies not go in).
    // The developer's page (no `offline`) is always the host's.
    if (!offline || !('serviceWorker' in navigator) || location.protocol == 'file:') return;
    var off = function(e) { console.warn('quadflip: offline play is off: ' + e); };
    // A worker is asked to keep the files of the page's language, and a new build's worker,
    // before it takes over, too.
    var keep = function(worker) { if (QF.lang) worker.postMessage('quadflip: keep ' + QF.lang); };
    var offer = function(worker) { if (worker) keep(worker), worker.postMessage('quadflip: take over'); };
    var kept = Module['kept'];
    var hand = function() {
      return kept ? caches.open('quadflip-' + new URL('.', location.href) + '-page').then(function(cache) {
        return Promise.all(kept.map(function(k) { return cache.put(k[0], k[1]); }));
      }).catch(function() {}) : 0;
    };
    var register = function() { requestAnimationFrame(function() { setTimeout(function() {
      try {
        Promise.resolve(hand()).then(function() { return navigator.serviceWorker.register('sw.js'); }).then(function(reg) {
          offer(reg.waiting);
          navigator.serviceWorker.ready.then(function(ready) { keep(ready.active); });
          reg.addEventListener('updatefound', function() {
            var worker = reg.installing;
            worker.addEventListener('statechange', function() {
              if (worker.state == 'installed') offer(worker);
            });
          });
        }).catch(off);
      } catch (e) {
        off(e);
      }
    }); }); };
    if (document.readyState == 'complete') register();
    else addEventListener('load', register);
  }
});
