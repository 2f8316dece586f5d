// Tells the player when a page the game asked for could not be shown (no browser took
// it, the opener failed, the game's own copy is missing): a notice in the save notice's
// look for a few seconds, and the same words in the log with the system's own. What the privacy
// button does stays as it is; this only watches what became of the page.
#pragma once

#include "NoticePanel.h"

#include "host/Language.h"
#include "host/Scene.h"
#include "host/Services.h"

#include <string>

class PageNotice : public qf::Component {
  public:
    static constexpr float kShownSeconds = 8.0f;

    // A rounded box, its label the notice's lines; the component moves it with the view.
    qf::SceneObject* panel = nullptr;
    // The panel of a notice placed before this one in each frame (the save notice's):
    // while both show, this one stands clear of it.
    const qf::SceneObject* above = nullptr;

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Nothing to do while hidden, with no new failure to tell.
    bool idle() const override;

    // The notice's words for this failure, the page named as the player knows it, in the
    // catalogue's language; the log's line (English) adds what the system said (an
    // opener's exit status, say), which is the developer's and not the player's.
    static std::string messageFor(const qf::OpenTrouble& trouble,
                                  const qf::Catalogue& in = qf::currentCatalogue());
    static std::string logLineFor(const qf::OpenTrouble& trouble);

  private:
    unsigned long seen_ = 0;
    float shownFor_ = -1; // < 0 while hidden
    NoticePanel look_;
};
