#include "GettextCatalogue.h"

#include "InstallDirs.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace qf {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "de_DE.UTF-8@euro" -> "de_DE"; C and POSIX ask for no language.
std::string localeLanguage(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? "" : name;
}

} // namespace

std::string GettextCatalogue::wantedLanguages() {
    std::string list = env("LANGUAGE");
    if (!list.empty()) return list;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = env(var);
        if (!v.empty()) return localeLanguage(v);
    }
    return "";
}

GettextCatalogue::GettextCatalogue(std::string domain, const std::string& localeDir)
    : domain_(std::move(domain)) {
    const std::string wanted = wantedLanguages();
    const char* set = std::setlocale(LC_MESSAGES, "");
    // gettext reads LANGUAGE only when the messages' locale is not C; a language asked
    // for where the system has no such locale installed (or none set, only LANGUAGE) is
    // read under C.UTF-8 instead, which every glibc has.
    if (!wanted.empty() && (!set || std::strcmp(set, "C") == 0 || std::strcmp(set, "POSIX") == 0)) {
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        if (env("LANGUAGE").empty()) setenv("LANGUAGE", wanted.c_str(), 1);
    }
    if (!localeDir.empty()) bindtextdomain(domain_.c_str(), localeDir.c_str());
    bind_textdomain_codeset(domain_.c_str(), "UTF-8");
    // The catalogue found says its language in its header ("Language: pt_BR").
    const char* header = dgettext(domain_.c_str(), "");
    if (header && *header) {
        const char* at = std::strstr(header, "Language: ");
        if (at) {
            at += std::strlen("Language: ");
            std::string tag(at, std::strcspn(at, "\n"));
            for (char& c : tag)
                if (c == '_') c = '-';
            if (!tag.empty()) language_ = tag;
        }
    }
}

const char* GettextCatalogue::text(const char* msgid) const {
    if (!msgid || !*msgid) return msgid; // "" is the catalogue's header
    return dgettext(domain_.c_str(), msgid);
}

const char* GettextCatalogue::plural(const char* singular, const char* pluralForm,
                                     unsigned long n) const {
    return dngettext(domain_.c_str(), singular, pluralForm, n);
}

bool GettextCatalogue::rightToLeft() const {
    const std::string_view l = language_;
    const std::string_view base = l.substr(0, l.find('-'));
    return base == "ar" || base == "he" || base == "fa" || base == "ur";
}

std::string localeDirFor(const std::string& program, const std::string& installed) {
    std::string dir = installedDir(program, "../locale");
    if (dir.empty() && !installed.empty()) dir = installedDir(program, installed);
    return dir;
}

} // namespace qf
