/*
 * Turns ending signals into SIGTERM or a stored number that endRequested returns, and reports
 * progress that could not be saved. finishRun settles the exit code at a normal end; lastWords
 * runs it through atexit when the process exits earlier.
 */
#include "EndOfRun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace app {

namespace {

volatile std::sig_atomic_t requested = 0;

void asTerm(int) {
    ::kill(::getpid(), SIGTERM);
}

void askToEnd(int signal) {
    requested = signal;
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

qf::PrefsStore* atExitPrefs = nullptr;
qf::Log* atExitLog = nullptr;

void lastWords() {
    qf::PrefsStore* prefs = atExitPrefs;
    if (!prefs) return;
    atExitPrefs = nullptr;
    if (finishRun(*prefs, atExitLog, 0) != 0) {
        // _exit flushes no streams, so that comes first; an atexit handler may not call exit again
        // to change the status.
        std::fflush(nullptr);
        ::_exit(kUnsavedExit);
    }
}

} // namespace

void endWindowOnSignals() {
    for (int signal : {SIGHUP, SIGQUIT, SIGPIPE})
        install(signal, asTerm);
}

void endRunOnSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
        install(signal, askToEnd);
}

int endRequested() {
    return requested;
}

int finishRun(qf::PrefsStore& prefs, qf::Log* log, int code) {
    // Disarms lastWords, so that a loss is not told twice and a destroyed store is not read.
    if (atExitPrefs == &prefs) atExitPrefs = nullptr;
    std::string english; // the log's words; the player's on standard error
    const std::string lost = qf::unsavedAtExit(prefs, &english);
    if (!lost.empty()) {
        std::fprintf(stderr, "quadflip: %s\n", lost.c_str());
        if (log) log->error(english);
    }
    // Only a 0 gives way to kUnsavedExit; a 2 stays 2.
    return prefs.health().lost && code == 0 ? kUnsavedExit : code;
}

void lastWordsOnExit(qf::PrefsStore* prefs, qf::Log* log) {
    // The static registers the handler once; later calls only swap the pointers.
    static const bool registered = std::atexit(lastWords) == 0;
    (void)registered;
    atExitPrefs = prefs;
    atExitLog = log;
}

} // namespace app
