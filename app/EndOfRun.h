// How a desktop run ends, whichever way it ends: the signals that ask a program to stop
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE) all end it as SIGTERM does, and the end
// always says what became of the last write to the store, with an exit status that
// tells a run that could not save from one that did.
#pragma once

#include "host/Services.h"

namespace app {

// The exit status of a run whose last write could not be stored (what changed since
// it failed is lost with the run).
inline constexpr int kUnsavedExit = 3;

// The window's program: SIGHUP, SIGQUIT and SIGPIPE are turned into SIGTERM, which the
// window answers as a close (SDL's own handler); before the window is open SIGTERM
// ends the program as it always does.
void endWindowOnSignals();

// The headless runner's: each of the five asks the run to end at the next frame
// (endRequested() then names it), so that the run ends through the usual way out.
void endRunOnSignals();
// The signal that asked the run to end, 0 when none did.
int endRequested();

// Tells the last write's fate (unsavedAtExit) on standard error and in `log` when it
// is not "", and turns `code` into the run's exit status: kUnsavedExit when changes of
// the run are lost with it (StoreHealth::lost) and it would otherwise have ended well. The store is
// forgotten by lastWordsOnExit afterwards.
int finishRun(qf::PrefsStore& prefs, qf::Log* log, int code);

// For a run that the platform ends from under it (Xlib ends the program when the X
// server goes away): at exit, while `prefs` is still remembered, its last write is
// made and told as finishRun does, and the program exits with kUnsavedExit when it
// failed. nullptr forgets the store.
void lastWordsOnExit(qf::PrefsStore* prefs, qf::Log* log);

} // namespace app
