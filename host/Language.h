// The player's language: what each of the game's texts reads as there. The game marks the
// texts a player reads or hears with tr() and trn() (xgettext's keywords), and texts in
// tables that are read later with N_(); a back end supplies the catalogue (gettext's
// catalogues on the desktop, the same catalogues made for the page on the web). Without
// one the game speaks English, its texts as written. Names the system itself uses (object
// names, log lines, store keys) are never translated.
#pragma once

#include "NumberText.h"

#include <initializer_list>
#include <string>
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

// The catalogue tr() and trn() read: the one the running game's Engine was handed (an
// Engine puts its own in place while it lives, and only one game lives in a process),
// or one a program put in place itself (its --help before any game), else English.
Catalogue& currentCatalogue();

// Puts `catalogue` in place as the current one while it lives (nullptr: leaves the
// current one as it is); the one before it comes back when it goes.
class CatalogueInUse {
  public:
    explicit CatalogueInUse(Catalogue* catalogue);
    ~CatalogueInUse();
    CatalogueInUse(const CatalogueInUse&) = delete;
    CatalogueInUse& operator=(const CatalogueInUse&) = delete;

  private:
    Catalogue* before_;
    bool set_;
};

// The text a player reads, in the current catalogue's language.
const char* tr(const char* msgid);
// The form for the count n, in the current catalogue's language ("{n} move" / "{n} moves").
const char* trn(const char* singular, const char* pluralForm, unsigned long n);

// One named value for format(): a name and its text or number.
struct TextArg {
    TextArg(std::string_view n, std::string_view v) : name(n), value(v) {}
    TextArg(std::string_view n, const char* v) : name(n), value(v) {}
    TextArg(std::string_view n, const std::string& v) : name(n), value(v) {}
    TextArg(std::string_view n, long long v) : name(n) { appendInt(value, v); }
    TextArg(std::string_view n, int v) : TextArg(n, static_cast<long long>(v)) {}
    TextArg(std::string_view n, unsigned v) : TextArg(n, static_cast<long long>(v)) {}
    TextArg(std::string_view n, long v) : TextArg(n, static_cast<long long>(v)) {}
    TextArg(std::string_view n, unsigned long v) : TextArg(n, static_cast<long long>(v)) {}
    std::string_view name;
    std::string value;
};

// `pattern` with every "{name}" replaced by that argument's value, so that a translation
// may put the names and numbers where its language has them ("Level {level}" ->
// "{level}. Level"). "{{" and "}}" stand for a brace; a "{name}" no argument names stays
// as written.
std::string format(std::string_view pattern, std::initializer_list<TextArg> args);

} // namespace qf

// A text marked for translation in a table, translated where it is used.
#define N_(text) text
