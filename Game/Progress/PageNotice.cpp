/*
 * Polls the URL service's trouble record and compares its change counter with the last one
 * handled. A new value writes an English line to the log, puts the words in the current language
 * on the panel and restarts the timer that hides it. start() has to run before update(), because
 * it takes the counter's present value as already told.
 */
#include "PageNotice.h"

#include "Settings.h"

#include "host/Engine.h"

std::string PageNotice::messageFor(const qf::OpenTrouble& t, const qf::Catalogue& in) {
    // TRANSLATORS: a tab marks where a line may break in a narrow notice.
    const char* words = t.url == qf::settings::kPrivacyUrl
                            ? N_("The privacy page could not be opened:\tno browser showed it.")
                            : N_("The page {url} could not be opened:\tno browser showed it.");
    return qf::format(in.text(words), {{"url", t.url}});
}

std::string PageNotice::logLineFor(const qf::OpenTrouble& t) {
    std::string line = messageFor(t, qf::englishCatalogue());
    // The words carry tabs as break marks for the panel; as spaces they leave the log's sentence
    // on one line.
    for (char& ch : line)
        if (ch == '\n' || ch == '\t') ch = ' ';
    return line + " The system says: " + t.why + ".";
}

void PageNotice::start() {
    seen_ = engine().urls().trouble().changes;
    panel->renderer.visible = false;
}

void PageNotice::update() {
    const qf::OpenTrouble& t = engine().urls().trouble();
    if (t.changes != seen_) {
        seen_ = t.changes;
        engine().log().error(logLineFor(t));
        look_.setLabel(messageFor(t));
        // A further failure while the notice shows starts its full time again.
        shownFor_ = 0;
        panel->renderer.visible = true;
    }
    if (shownFor_ < 0) return;
    shownFor_ += engine().deltaTime();
    if (shownFor_ >= kShownSeconds) {
        shownFor_ = -1;
        panel->renderer.visible = false;
        return;
    }
    look_.place(*panel, above);
}

bool PageNotice::idle() const {
    return shownFor_ < 0 && engine().urls().trouble().changes == seen_;
}
