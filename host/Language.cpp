/*
 * Lookups go through one shared pointer, which CatalogueInUse swaps and puts back; format() then
 * fills named values into a text in one pass.
 */
#include "Language.h"

namespace qf {

namespace {
// Not owned: a catalogue must outlive its time in place. Null means English.
Catalogue* current = nullptr;
} // namespace

Catalogue& englishCatalogue() {
    static Catalogue english;
    return english;
}

Catalogue& currentCatalogue() {
    return current ? *current : englishCatalogue();
}

const char* tr(const char* msgid) {
    return currentCatalogue().text(msgid);
}

const char* trn(const char* singular, const char* pluralForm, unsigned long n) {
    return currentCatalogue().plural(singular, pluralForm, n);
}

// Nested ones must end in reverse order, as each restores the pointer it saw.
CatalogueInUse::CatalogueInUse(Catalogue* catalogue) : before_(current), set_(catalogue) {
    if (set_) current = catalogue;
}

CatalogueInUse::~CatalogueInUse() {
    if (set_) current = before_;
}

std::string format(std::string_view pattern, std::initializer_list<TextArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        // Tested before names, so "{{n}}" gives "{n}", not n's value.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            std::size_t end = pattern.find('}', i + 1);
            if (end != std::string_view::npos) {
                std::string_view name = pattern.substr(i + 1, end - i - 1);
                const TextArg* found = nullptr;
                // With duplicate names the last one wins.
                for (const TextArg& a : args)
                    if (a.name == name) found = &a;
                if (found) {
                    // The value is not scanned again, so braces in it stay.
                    out += found->value;
                    i = end + 1;
                    continue;
                }
            }
        }
        // Only the brace is copied, so with n = 3 "{a {n}" still gives "{a 3".
        out += c;
        ++i;
    }
    return out;
}

} // namespace qf
