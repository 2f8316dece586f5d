#include "SaveNotice.h"

#include "host/Camera.h"
#include "host/Engine.h"

#include <algorithm>

namespace {

using Trouble = qf::StoreHealth::Trouble;

// Light mode: dark brown on pale yellow; dark mode: pale yellow on dark brown. Both far
// above the 4.5 : 1 that small text needs.
constexpr qf::Rgba kLightPanel{1.0f, 0.957f, 0.808f, 1.0f};
constexpr qf::Rgba kLightText{0.255f, 0.196f, 0.0f, 1.0f};
constexpr qf::Rgba kLightDetail{0.365f, 0.298f, 0.094f, 1.0f};
constexpr qf::Rgba kDarkPanel{0.239f, 0.204f, 0.098f, 1.0f};
constexpr qf::Rgba kDarkText{1.0f, 0.933f, 0.722f, 1.0f};
constexpr qf::Rgba kDarkDetail{0.918f, 0.855f, 0.667f, 1.0f};

constexpr float kPanelHeight = 0.465f;
constexpr float kLine = 0.16f;            // the words' line height
constexpr float kDetailLine = 0.135f;     // the detail's
constexpr float kContentHalfWidth = 2.1f; // the widest row of any screen, with its margin
constexpr float kContentTop = 3.13f;      // the highest button top of any screen
constexpr float kFullWidth = 3.9f;        // the panel's width where there is room

} // namespace

std::string SaveNotice::messageFor(const qf::StoreHealth& h) {
    if (!h.retrying) return "Progress is not being saved:\n" + h.cause + ".";
    switch (h.trouble) {
    case Trouble::Full:
        return "Progress could not be saved: the disk is full.\nIt will be saved when there is "
               "room.";
    case Trouble::NoAccess:
        return "Progress could not be saved: no permission.\nIt will be saved when writing is "
               "allowed.";
    case Trouble::Busy:
        return "Progress could not be saved: the file is in use.\nIt will be saved when the "
               "other program is done.";
    default:
        return "Progress could not be saved.\nIt will be saved as soon as it can be.";
    }
}

std::string SaveNotice::detailFor(const qf::StoreHealth& h) {
    std::string line = h.where + ": " + h.cause;
    constexpr size_t kMax = 66;
    if (line.size() > kMax) line = "..." + line.substr(line.size() - (kMax - 3));
    return line;
}

std::string SaveNotice::logLineFor(const qf::StoreHealth& h) {
    std::string text = messageFor(h);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text + " (" + h.where + ": " + h.cause + ")";
}

void SaveNotice::start() {
    show(false);
    // A store that could not be opened for writing is told at once.
    changed(engine().prefs().health());
}

void SaveNotice::changed(const qf::StoreHealth& h) {
    seen_ = h.changes;
    if (h.trouble != Trouble::None) {
        failing_ = true;
        savedFor_ = -1;
        sinceRetry_ = 0;
        message->renderer.label = messageFor(h);
        detail->renderer.label = detailFor(h);
        engine().log().error(logLineFor(h));
        show(true);
    } else if (failing_) {
        failing_ = false;
        savedFor_ = 0;
        message->renderer.label = "Progress saved.";
        detail->renderer.label = h.where;
        engine().log().info("Progress saved (" + h.where + ")");
        show(true);
    }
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
        if (savedFor_ >= kSavedSeconds) {
            savedFor_ = -1;
            show(false);
        }
    }
    if (shown_) place();
}

void SaveNotice::show(bool shown) {
    shown_ = shown;
    for (qf::SceneObject* o : {panel, message, detail})
        o->renderer.visible = shown;
    if (shown) place();
}

void SaveNotice::place() {
    qf::Camera* cam = engine().mainCamera();
    if (!cam) return;
    const float halfH = cam->orthographicSize;
    const float aspect = engine().screenHeight() > 0
                             ? static_cast<float>(engine().screenWidth()) /
                                   static_cast<float>(engine().screenHeight())
                             : 1.0f;
    const float halfW = halfH * aspect;
    // Above the content where the view is tall enough, else in the margin beside it.
    float width, x, top;
    if (halfH - kContentTop >= kPanelHeight || halfW - kContentHalfWidth < 1.6f) {
        width = std::min(kFullWidth, 2 * halfW - 0.1f);
        x = 0;
        top = halfH - 0.003f;
    } else {
        width = std::min(kFullWidth, halfW - kContentHalfWidth - 0.1f);
        x = -(halfW + kContentHalfWidth) * 0.5f;
        top = halfH - 0.05f;
    }
    const float scale = std::min(1.0f, width / kFullWidth);
    const float height = kPanelHeight * scale;
    const qf::Vec3 c = cam->gameObject().position;
    const qf::Vec3 at{c.x + x, c.y + top - height * 0.5f, panel->position.z};
    const float z = panel->position.z;
    // Two lines of words, then the detail, filling the panel from its top.
    const float line = kLine * scale, detailLine = kDetailLine * scale;
    const float first = top - (height - 2 * line - detailLine) * 0.5f;

    const bool dark =
        cam->backgroundColor.r + cam->backgroundColor.g + cam->backgroundColor.b < 1.5f;
    panel->position = at;
    panel->renderer.width = width;
    panel->renderer.height = height;
    panel->renderer.material.color = dark ? kDarkPanel : kLightPanel;

    message->position = {at.x, c.y + first - line, z};
    message->renderer.width = width;
    message->renderer.height = 2 * line;
    message->renderer.textSize = line;
    message->renderer.material.color = dark ? kDarkText : kLightText;

    detail->position = {at.x, c.y + first - 2 * line - detailLine * 0.5f, z};
    detail->renderer.width = width;
    detail->renderer.height = detailLine;
    detail->renderer.textSize = detailLine;
    detail->renderer.material.color = dark ? kDarkDetail : kLightDetail;
}
