// A short notice at the edge of the screen while progress cannot be stored: what went
// wrong in plain words, that it will be stored later, and the file with the system's
// own cause. The store keeps what was set in memory; this asks it to write again every
// few seconds, and says once "Progress saved." when it has. The same words go to the
// log. A damaged store that was put aside for a fresh one is told the same way, for a
// little longer, with the name the old file is kept under. It looks and stands as
// NoticePanel has it, never near a button.
#pragma once

#include "NoticePanel.h"

#include "host/Language.h"
#include "host/Scene.h"
#include "host/Services.h"

#include <string>

class SaveNotice : public qf::Component {
  public:
    static constexpr float kRetrySeconds = 3.0f;
    static constexpr float kSavedSeconds = 4.0f; // how long "Progress saved." stays
    // How long the word stays that a damaged store was put aside and the game starts
    // afresh (its second line names where the old file is).
    static constexpr float kDamagedSeconds = 12.0f;

    // A rounded box, its label the notice's three lines; the component moves it with
    // the view.
    qf::SceneObject* panel = nullptr;

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Nothing to do while hidden, with no change of the store's health to tell.
    bool idle() const override;

    // The notice's two lines of words for a store in this state, on the page (the
    // browser's storage) or elsewhere (a file), in the catalogue's language (the log's
    // line is English).
    static std::string messageFor(const qf::StoreHealth& health, bool page,
                                  const qf::Catalogue& in = qf::currentCatalogue());
    // Its two lines of words for a damaged store put aside (StoreHealth::keptAside).
    static std::string damagedMessage(const qf::Catalogue& in = qf::currentCatalogue());

  private:
    void changed(const qf::StoreHealth& health);
    void show(bool shown);
    unsigned long seen_ = 0;
    bool failing_ = false;
    bool shown_ = false;
    float sinceRetry_ = 0;
    float savedFor_ = -1; // < 0 unless "Progress saved." (or word of a damaged store) shows
    float showFor_ = kSavedSeconds;
    std::string toldAside_; // the damaged store last told of
    NoticePanel look_;
};
