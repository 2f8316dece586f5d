#include "SaveNotice.h"

#include "host/Engine.h"

#include <algorithm>

namespace {

using Trouble = qf::StoreHealth::Trouble;

constexpr size_t kDetailChars = 64; // what is kept of a long detail line

} // namespace

// A tab marks where a line may break when the notice stands in a narrow margin. The
// page's store is the browser's storage for the page, not a file on a disk.
// TRANSLATORS: in the save notices a tab marks where a line may break in a narrow notice;
// keep the line breaks (the notice has two lines).
std::string SaveNotice::messageFor(const qf::StoreHealth& h, bool page, const qf::Catalogue& in) {
    if (!h.retrying)
        return qf::format(in.text(N_("Progress is not being saved:\t{cause}.")),
                          {{"cause", h.cause}});
    const char* words = N_("Progress could not be saved.\nIt will be saved\tas soon as it can be.");
    if (h.trouble == Trouble::Full)
        words = page ? N_("Progress could not be saved:\tthe browser's storage for this page is "
                          "full.\nIt will be saved\twhen there is room.")
                     : N_("Progress could not be saved:\tthe disk is full.\nIt will be "
                          "saved\twhen there is room.");
    if (h.trouble == Trouble::NoAccess)
        words = page ? N_("Progress could not be saved:\tthe browser blocks storage for this "
                          "page.\nIt will be saved\twhen writing is allowed.")
                     : N_("Progress could not be saved:\tno permission.\nIt will be saved\twhen "
                          "writing is allowed.");
    if (h.trouble == Trouble::Busy)
        words = N_("Progress could not be saved:\tthe file is in use.\nIt will be saved "
                   "when\tthe other program is done.");
    return in.text(words);
}

std::string SaveNotice::damagedMessage(const qf::Catalogue& in) {
    return in.text(N_("Saved progress could not be read:\tthe game starts afresh.\nThe damaged "
                      "copy is kept\tunder this name:"));
}

void SaveNotice::start() {
    show(false);
    // A store that could not be opened for writing is told at once.
    changed(engine().prefs().health());
}

void SaveNotice::changed(const qf::StoreHealth& h) {
    seen_ = h.changes;
    std::string words, detail = h.where;
    if (h.trouble != Trouble::None) {
        failing_ = true;
        savedFor_ = -1;
        sinceRetry_ = 0;
        const bool page = engine().platform() == qf::RuntimePlatform::Web;
        words = messageFor(h, page);
        detail += ":\t" + h.cause;
        std::string line = messageFor(h, page, qf::englishCatalogue()) + " (" + detail + ")";
        for (char& ch : line)
            if (ch == '\n' || ch == '\t') ch = ' ';
        engine().log().error(line);
    } else if (!h.keptAside.empty() && h.keptAside != toldAside_) {
        // A damaged store was put aside for a fresh one: said once, with where it is.
        toldAside_ = h.keptAside;
        failing_ = false;
        savedFor_ = 0;
        showFor_ = kDamagedSeconds;
        words = damagedMessage();
        detail = h.keptAside;
        std::string line = damagedMessage(qf::englishCatalogue()) + " " + detail;
        for (char& ch : line)
            if (ch == '\n' || ch == '\t') ch = ' ';
        engine().log().error(line);
    } else if (failing_) {
        failing_ = false;
        savedFor_ = 0;
        showFor_ = kSavedSeconds;
        words = qf::tr("Progress saved.");
        engine().log().info("Progress saved (" + h.where + ")");
    } else {
        return;
    }
    // Said once, when it changes: a screen reader hears it as it shows.
    std::string said = words;
    for (char& ch : said)
        if (ch == '\n' || ch == '\t') ch = ' ';
    engine().accessibility().say(std::move(said));
    if (detail.size() > kDetailChars) { // its end, from a character's first byte
        size_t from = detail.size() - kDetailChars + 3;
        while (from < detail.size() && (static_cast<unsigned char>(detail[from]) & 0xC0) == 0x80)
            ++from;
        detail = "..." + detail.substr(from);
    }
    // On the page the words say what the browser did; its own words are for the console.
    // Where a damaged store was kept is told everywhere.
    const bool page = engine().platform() == qf::RuntimePlatform::Web;
    look_.setLabel(page && detail != h.keptAside ? words : words + "\n" + detail);
    show(true);
}

void SaveNotice::update() {
    qf::PrefsStore& prefs = engine().prefs();
    if (prefs.health().changes != seen_) changed(prefs.health());
    if (failing_ && prefs.health().retrying) {
        sinceRetry_ += engine().deltaTime();
        if (sinceRetry_ >= kRetrySeconds) {
            sinceRetry_ = 0;
            prefs.retry();
            if (prefs.health().changes != seen_) changed(prefs.health());
        }
    }
    if (savedFor_ >= 0) {
        savedFor_ += engine().deltaTime();
        if (savedFor_ >= showFor_) {
            savedFor_ = -1;
            show(false);
        }
    }
    if (shown_) look_.place(*panel);
}

bool SaveNotice::idle() const {
    const qf::StoreHealth& health = engine().prefs().health();
    return !shown_ && savedFor_ < 0 && health.changes == seen_ && !(failing_ && health.retrying);
}

void SaveNotice::show(bool shown) {
    shown_ = shown;
    panel->renderer.visible = shown;
    if (shown) look_.place(*panel);
}
