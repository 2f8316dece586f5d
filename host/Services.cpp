/*
 * Gives stores and openers that report no trouble their default answers, words the message about
 * saving at the end of a run, and tests page addresses by their characters alone. The two address
 * tests cannot both pass: one needs "://", the other refuses ':' and '/'.
 */
#include "Services.h"

namespace qf {

const StoreHealth& PrefsStore::health() const {
    // Static, so the returned reference outlives the call.
    static const StoreHealth fine;
    return fine;
}

const OpenTrouble& UrlOpener::trouble() const {
    static const OpenTrouble none;
    return none;
}

std::string unsavedAtExit(PrefsStore& prefs, std::string* english) {
    // Read before finish(), which may clear the trouble; otherwise a late success would look like
    // a run without any.
    const bool troubled = prefs.health().trouble != StoreHealth::Trouble::None;
    prefs.finish();
    const StoreHealth& h = prefs.health();
    const char* words =
        h.trouble != StoreHealth::Trouble::None
            ? N_("progress could not be saved to {where} ({cause}): what changed since is lost "
                 "with this run")
        : troubled ? N_("progress is saved to {where}: the last write got through")
                   : nullptr;
    // `english` is left untouched here.
    if (!words) return "";
    const std::initializer_list<TextArg> args = {{"where", h.where}, {"cause", h.cause}};
    if (english) *english = format(words, args);
    return format(tr(words), args);
}

bool isWebUrl(std::string_view url) {
    std::string_view rest;
    auto startsWith = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    if (startsWith("https://"))
        rest = url.substr(8);
    else if (startsWith("http://"))
        rest = url.substr(7);
    else
        return false;
    for (char c : url) {
        // As a signed char, UTF-8 bytes from 0x80 up would be negative and refused as control
        // characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host must follow the scheme.
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    return true;
}

bool isOwnPage(std::string_view url) {
    constexpr std::string_view ext = ".html";
    // The length test comes first: it keeps url[0] and the subtraction valid for "", and refuses a
    // bare ".html" (5 characters).
    if (url.size() <= ext.size() || url[0] == '.' || url.substr(url.size() - ext.size()) != ext)
        return false;
    for (char c : url) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

} // namespace qf
