// The player's language on the desktop and in the headless runner: gettext's catalogues
// (glibc's libintl), one .mo file a language under LOCALEDIR/LL/LC_MESSAGES/DOMAIN.mo.
// The language comes from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as every GNU program
// reads them; where no catalogue is found the texts are English, as written, and
// nothing is said. Only the messages' category of the locale is set: numbers and
// everything else keep the C locale.
#pragma once

#include "host/Language.h"

#include <string>

namespace qf {

class GettextCatalogue : public Catalogue {
  public:
    // Binds `domain` to `localeDir` (the folder holding LL/LC_MESSAGES) and reads the
    // language from the environment.
    GettextCatalogue(std::string domain, const std::string& localeDir);

    const char* text(const char* msgid) const override;
    const char* plural(const char* singular, const char* pluralForm,
                       unsigned long n) const override;
    std::string_view language() const override { return language_; }
    bool rightToLeft() const override;

    // The language list as the environment asks for it, gettext's way: LANGUAGE (a list
    // parted by ':') first, then the first set of LC_ALL, LC_MESSAGES and LANG, its
    // encoding and modifier left off ("de_DE.UTF-8" asks for "de_DE"); "" for English
    // or C. Public for tests.
    static std::string wantedLanguages();

  private:
    std::string domain_;
    std::string language_ = "en";
};

// The folder of the catalogues for a program at `program`: the build tree's
// (BIN/../locale, where the build puts them) or an installed tree's (`installed`,
// relative to the program's folder, say "../share/locale"); "" when neither is there.
std::string localeDirFor(const std::string& program, const std::string& installed);

} // namespace qf
