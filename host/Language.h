// The player's language: what each of the game's texts reads as there. The game marks the
// texts a player reads or hears with tr() and trn() (xgettext's keywords), and texts in
// tables that are read later with N_(); a back end supplies the catalogue (gettext's
// catalogues on the desktop, the same catalogues made for the page on the web). Without
// one the game speaks English, its texts as written. Names the system itself uses (object
// names, log lines, store keys) are never translated.
#pragma once

#include <string_view>

namespace qf {

class Catalogue {
  public:
    virtual ~Catalogue() = default;
    // The text as the player reads it; `msgid` itself where the catalogue has none.
    virtual const char* text(const char* msgid) const { return msgid; }
    // The form for the count n ("1 move" / "3 moves"), by the language's plural rule.
    virtual const char* plural(const char* singular, const char* pluralForm,
                               unsigned long n) const {
        return n == 1 ? singular : pluralForm;
    }
    // The language's tag as BCP 47 writes it ("en", "de", "pt-BR", "ar").
    virtual std::string_view language() const { return "en"; }
    // True where the language is written right to left.
    virtual bool rightToLeft() const { return false; }
};

// The catalogue of the game's own English: every text as written.
Catalogue& englishCatalogue();

} // namespace qf

// A text marked for translation in a table, translated where it is used.
#define N_(text) text
