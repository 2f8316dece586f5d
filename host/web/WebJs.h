// The JavaScript half of the web back end (web_lib.js), as C++ sees it.
#pragma once

extern "C" {
// level: 0 info, 1 warning, 2 error.
void qf_js_console(int level, const char* text);

// localStorage. get: the value's length (copied, cut to fit, into buf), -1 when the
// key is missing, -2 when the browser refused to read it (its error in buf). move_aside: moves the
// value to a key of its own that was free and writes that key's name into buf.
int qf_js_store_get(const char* key, char* buf, int size);
// set: 1 when stored, else 0 with the browser's error ("QuotaExceededError: ...") in err;
// 2 when the page has no local storage at all (values last until the page closes).
// Each set also goes to the durable copy (IndexedDB, committed to disk): the sets of one
// frame in one transaction, which merges by `rule` with what any tab stored there
// (0 the value as set, 1 a count that is only raised, 2 fewest moves, only lowered).
int qf_js_store_set(const char* key, int value, int rule, char* err, int size);
// The durable copy's value of key as the page found it at start (and as this page wrote
// it since): 1 with the value in *value, 0 when it holds none.
int qf_js_store_durable(const char* key, int* value);
void qf_js_store_move_aside(const char* key, char* buf, int size);

void qf_js_audio_play(const char* clip);
void qf_js_open_url(const char* url);

// Sizes the canvas's pixels to its CSS size times the device pixel ratio. A window at
// least `wide` wide (width over height; 0: the scene has no wide layout) shows the wide
// layout whole. Else a window too low for `least` CSS pixels of the game's height gets a
// canvas that tall in the 3:4 frame, and the page scrolls.
void qf_js_canvas_fit(int* width, int* height, float* ratio, int least, float wide);
// A full-screen ad shows (1) or has gone (0). Where the page scrolls, the canvas is then
// held at the top of the window, so that the ad and its close button are where the
// player looks, however far down the page was scrolled; it goes back when the ad closes.
void qf_js_covered(int covered);
// Colours are 0xRRGGBBAA.
void qf_js_draw_clear(unsigned color);
void qf_js_draw_rect(float x, float y, float w, float h, float radius, unsigned color);
// A text's line centred at cx, cy in a box `width` wide: set smaller where the browser's
// font makes it wider than the box, down to `least` (the legible size, in canvas pixels).
void qf_js_draw_text(const char* text, float cx, float cy, float size, int bold, unsigned color,
                     float width, float least);
// Listens to the canvas's touches and mouse, the page's keys, the window's size and
// the page's visibility (calling qf_pointer, qf_key, qf_resize), and starts the animation frames
// (qf_frame), which stop while the game is at rest.
void qf_js_listen();
// Runs the animation frames again if they had stopped.
void qf_js_wake();
// The mirror for screen readers, sent with each picture drawn, an item at a time: its
// kind (0 a button, 1 a locked one, 2 one that would do nothing now, 3 a text, 4 the
// screen's heading, 5 an ad's text, 6 a full-screen ad's close button), the id of the
// object a button stands for (SceneObject::uid; 0 the ad's close button), left, top,
// width, height in the canvas's pixels, and its words; the buttons come first. A
// button's control stands for its object for as long as the object is mirrored, and
// calls qf_mirrored(id, activate). Kind -1 ends the list, kind -2 sends nothing else:
// id is then that of the control that should have the page's focus, or -1.
// say: an announcement for the live region, which holds the newest alone.
void qf_js_mirror(int kind, int id, float x, float y, float w, float h, const char* words);
void qf_js_say(const char* line);
// The game has ended: says so on the canvas (title, then line) and in the mirror, whose one
// control (its words `again`: Enter, Space, or a touch on the canvas) starts it again; the
// live region says `said`.
void qf_js_show_ended(const char* title, const char* line, const char* again, const char* said);

// The language the page chose into tag (size bytes) and whether it is written right to
// left into rtl; when words is not null, its catalogue's words into it, each ended by a 0.
// Returns the words' bytes (0: no catalogue, the game speaks English). With a catalogue,
// the page takes its language (lang, dir), opens its own pages in it and keeps it offline.
int qf_js_catalogue(char* tag, int size, int* rtl, char* words);
// Where in those words the translation of msgid is (counted: the form for the count n), or
// -1 where the catalogue has none.
int qf_js_text(const char* msgid, int counted, unsigned long n);

// The value of a query parameter of the page's address ("" when absent).
void qf_js_query(const char* name, char* buf, int size);
// Makes window.quadflip (ready, audio) and, when `offline`, registers the service worker
// that keeps the page for offline play.
void qf_js_install_api(int offline);
double qf_js_seed();

// Called by the page: a key (a Key's number) down or up, and the mirror's buttons.
void qf_key(int key, int down);
void qf_mirrored(int id, int activate);
}
