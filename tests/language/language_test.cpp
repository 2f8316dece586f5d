// The game's texts reach the player's language through tr()/trn(), and names and numbers
// go into a text where its language puts them.
#include "host/Basic.h"
#include "host/Engine.h"
#include "host/Language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A language with three plural forms, its words upper-cased, for telling it from English.
class Shouting : public qf::Catalogue {
  public:
    const char* text(const char* msgid) const override {
        last_ = msgid;
        for (char& c : last_)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return last_.c_str();
    }
    const char* plural(const char* singular, const char* pluralForm,
                       unsigned long n) const override {
        return n == 1 ? singular : n < 5 ? "few" : pluralForm;
    }
    std::string_view language() const override { return "xx"; }

  private:
    mutable std::string last_;
};

TEST(Format, NamesGoWhereTheTextPutsThem) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Level {level}", "Level 7"},
        {"{level}. Level, {moves} moves", "7. Level, 12 moves"},
        {"{moves} / {level} / {moves}", "12 / 7 / 12"},
        {"no names at all", "no names at all"},
        {"{{level}} is written so", "{level} is written so"},
        {"an {unknown} name stays", "an {unknown} name stays"},
        {"an open { brace", "an open { brace"},
        {"ends in {", "ends in {"},
        {"{name}", "Ada"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::format(c.pattern, {{"level", 7}, {"moves", 12u}, {"name", "Ada"}}),
                  c.expected)
            << c.pattern;
}

TEST(Tr, EnglishWithoutACatalogue) {
    EXPECT_STREQ(qf::tr("Play"), "Play");
    EXPECT_STREQ(qf::trn("{n} move", "{n} moves", 1), "{n} move");
    EXPECT_STREQ(qf::trn("{n} move", "{n} moves", 0), "{n} moves");
    EXPECT_EQ(qf::currentCatalogue().language(), "en");
}

TEST(Tr, TheLivingEngineCatalogueIsTheOneRead) {
    Shouting shouting;
    {
        qf::Services services;
        services.catalogue = &shouting;
        qf::Engine engine(services);
        EXPECT_STREQ(qf::tr("Play"), "PLAY");
        EXPECT_STREQ(qf::trn("a", "b", 3), "few");
        EXPECT_STREQ(qf::trn("a", "b", 7), "b");
        EXPECT_EQ(&engine.catalogue(), &shouting);
        // An engine without one leaves the one in place as it is.
        qf::Engine second{qf::Services{}};
        EXPECT_STREQ(qf::tr("Play"), "PLAY");
        EXPECT_EQ(&second.catalogue(), &shouting);
    }
    EXPECT_STREQ(qf::tr("Play"), "Play");
}

TEST(Tr, AProgramsOwnCatalogueBeforeAnyGame) {
    Shouting shouting;
    {
        qf::CatalogueInUse inUse(&shouting);
        EXPECT_STREQ(qf::tr("usage"), "USAGE");
        qf::CatalogueInUse none(nullptr);
        EXPECT_STREQ(qf::tr("usage"), "USAGE");
    }
    EXPECT_STREQ(qf::tr("usage"), "usage");
}

// The program's own pages open in the language the game speaks, where that page ships;
// English and the layout's pseudo-language read the page as it is, and so does a web page.
TEST(PagesInLanguage, AnOwnPageInTheGamesLanguage) {
    struct Case {
        const char* page;
        const char* language;
        const char* named;
    } cases[] = {
        {"privacy.html", "de", "privacy.de.html"},
        {"privacy.html", "pt-BR", "privacy.pt-BR.html"},
        {"privacy.html", "en", ""},
        {"privacy.html", "en-GB", ""},
        {"privacy.html", "en@pseudo", ""},
        {"privacy.html", "", ""},
        {"https://example.org/privacy.html", "de", ""},
        {"../privacy.html", "de", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::PagesInLanguage::pageIn(c.page, c.language), c.named)
            << c.page << " in " << c.language;
}

// What is opened, with the language's page there and not; a failure names the page the
// game asked for, so that the game tells it by its own name.
TEST(PagesInLanguage, OpensTheLanguagesPageWhereItShipsAndTellsTroubleByTheAskedName) {
    struct Failing : qf::RecordingUrls {
        bool open(const std::string& url) override {
            RecordingUrls::open(url);
            failed = {url, "no browser", failed.changes + 1};
            return false;
        }
        const qf::OpenTrouble& trouble() const override { return failed; }
        qf::OpenTrouble failed;
    };
    struct German : qf::Catalogue {
        std::string_view language() const override { return "de"; }
    } german;
    qf::CatalogueInUse inUse(&german);
    bool shipped = true;
    auto isShipped = [&shipped](const std::string&) { return shipped; };
    Failing inner;
    qf::PagesInLanguage pages(inner, qf::PagesInLanguage::Shipped::to(isShipped));
    pages.open("privacy.html");
    shipped = false;
    pages.open("privacy.html");
    pages.open("https://example.org/");
    EXPECT_EQ(inner.opened, (std::vector<std::string>{"privacy.de.html", "privacy.html",
                                                      "https://example.org/"}));
    shipped = true;
    pages.open("privacy.html");
    EXPECT_EQ(pages.trouble().url, "privacy.html");
    EXPECT_EQ(pages.trouble().changes, 4u);
}

} // namespace
