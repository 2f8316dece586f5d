#include "SaveNotice.h"

#include "host/Camera.h"
#include "host/Engine.h"

#include <algorithm>

namespace {

using Trouble = qf::StoreHealth::Trouble;

// Light mode: dark brown on pale yellow; dark mode: pale yellow on dark brown. Both far
// above the 4.5 : 1 that small text needs (about 12 : 1 and 11 : 1).
constexpr qf::Rgba kLightPanel{1.0f, 0.957f, 0.808f, 1.0f};
constexpr qf::Rgba kLightText{0.255f, 0.196f, 0.0f, 1.0f};
constexpr qf::Rgba kDarkPanel{0.239f, 0.204f, 0.098f, 1.0f};
constexpr qf::Rgba kDarkText{1.0f, 0.933f, 0.722f, 1.0f};

constexpr float kLine = 0.15f;         // line height of the notice's three lines
constexpr float kPanelHeight = 0.465f; // the room above the highest button top (3.13) of any screen
constexpr float kContentHalfWidth = 2.1f; // the widest row of any screen, with its margin
constexpr float kFullWidth = 3.9f;        // the panel's width where there is room
constexpr size_t kDetailChars = 64;       // what fits of the detail line at full width

} // namespace

// A tab marks where a line may break when the notice stands in a narrow margin.
std::string SaveNotice::messageFor(const qf::StoreHealth& h) {
    if (!h.retrying) return "Progress is not being saved:\t" + h.cause + ".";
    const char* why = ".\nIt will be saved\tas soon as it can be.";
    if (h.trouble == Trouble::Full)
        why = ":\tthe disk is full.\nIt will be saved\twhen there is room.";
    if (h.trouble == Trouble::NoAccess)
        why = ":\tno permission.\nIt will be saved\twhen writing is allowed.";
    if (h.trouble == Trouble::Busy)
        why = ":\tthe file is in use.\nIt will be saved when\tthe other program is done.";
    return std::string("Progress could not be saved") + why;
}

std::string SaveNotice::damagedMessage() {
    return "Saved progress could not be read:\tthe game starts afresh.\nThe damaged copy is "
           "kept\tunder this name:";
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
        words = messageFor(h);
        detail += ":\t" + h.cause;
        std::string line = words + " (" + detail + ")";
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
        std::string line = words + " " + detail;
        for (char& ch : line)
            if (ch == '\n' || ch == '\t') ch = ' ';
        engine().log().error(line);
    } else if (failing_) {
        failing_ = false;
        savedFor_ = 0;
        showFor_ = kSavedSeconds;
        words = "Progress saved.";
        engine().log().info("Progress saved (" + h.where + ")");
    } else {
        return;
    }
    // Said once, when it changes: a screen reader hears it as it shows.
    std::string said = words;
    for (char& ch : said)
        if (ch == '\n' || ch == '\t') ch = ' ';
    engine().accessibility().say(std::move(said));
    if (detail.size() > kDetailChars)
        detail = "..." + detail.substr(detail.size() - kDetailChars + 3);
    label_ = words + "\n" + detail;
    side_ = -1; // the label is laid out afresh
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
    if (shown_) place();
}

bool SaveNotice::idle() const {
    const qf::StoreHealth& health = engine().prefs().health();
    return !shown_ && savedFor_ < 0 && health.changes == seen_ && !(failing_ && health.retrying);
}

void SaveNotice::show(bool shown) {
    shown_ = shown;
    panel->renderer.visible = shown;
    if (shown) place();
}

void SaveNotice::place() {
    qf::Camera* cam = engine().mainCamera();
    if (!cam) return;
    const float halfH = cam->orthographicSize;
    const float halfW = halfH * static_cast<float>(engine().screenWidth()) /
                        static_cast<float>(std::max(1, engine().screenHeight()));
    // In the margin beside the content where the view is wide enough, else above it.
    const bool side = halfW - kContentHalfWidth >= 1.6f;
    float width = std::min(kFullWidth, 2 * halfW - 0.1f), x = 0, top = halfH - 0.003f;
    qf::Renderer& r = panel->renderer;
    if (side) {
        width = std::min(kFullWidth, halfW - kContentHalfWidth - 0.1f);
        x = -(halfW + kContentHalfWidth) * 0.5f;
        top = halfH - 0.05f;
    }
    if (side_ != static_cast<int>(side)) {
        side_ = side;
        r.label = label_;
        lines_ = 1;
        for (char& ch : r.label) {
            if (ch == '\t') ch = side ? '\n' : ' ';
            lines_ += ch == '\n';
        }
    }
    // Beside the content there is height to spare: larger words, each long line in two.
    const float line = side ? kLine * 1.4f : kLine;
    const float lines = static_cast<float>(lines_);
    const float height = std::max(kPanelHeight, lines * line + 0.015f);
    const float scale = std::min(1.0f, width / (side ? kFullWidth * 0.7f : kFullWidth));
    const qf::Vec3 c = cam->gameObject().position;
    const bool dark =
        cam->backgroundColor.r + cam->backgroundColor.g + cam->backgroundColor.b < 1.5f;
    panel->position = {c.x + x, c.y + top - height * scale * 0.5f, panel->position.z};
    r.width = width;
    r.height = height * scale;
    r.textSize = line * scale;
    r.material.color = dark ? kDarkPanel : kLightPanel;
    r.labelColor = dark ? kDarkText : kLightText;
}
