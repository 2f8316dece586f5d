#include "Accessibility.h"

#include "Scene.h"

#include <algorithm>

namespace qf {

std::string Accessibility::describe(const SceneObject& o) const {
    if (describer_) {
        std::string name = describer_->describe(o);
        if (!name.empty()) return name;
    }
    // A label of more than one line reads as one: the page folds its line breaks.
    return o.renderer.label.empty() ? o.name : o.renderer.label;
}

Reading Accessibility::Describer::reading(const SceneObject&) const {
    return {};
}

std::string Accessibility::readable(std::string s) {
    size_t to = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Four bytes from a space: " · " or a space and an arrow (U+2190 to U+21FF).
        const bool four = s[i] == ' ' && i + 3 < s.size();
        if (four && s[i + 1] == '\xC2' && s[i + 2] == '\xB7' && s[i + 3] == ' ') {
            s[to++] = ',';
            s[to++] = ' ';
            i += 3;
        } else if (four && s[i + 1] == '\xE2' && (s[i + 2] == '\x86' || s[i + 2] == '\x87')) {
            i += 3;
        } else if (s[i] == '\xC3' && i + 1 < s.size() && s[i + 1] == '\x97') {
            // The multiplication sign: "320×50" is 320 by 50; alone it is a close button's.
            const bool between = to > 0 && s[to - 1] >= '0' && s[to - 1] <= '9';
            std::string rest = (between ? " by " : "the close button") + s.substr(i + 2);
            s.resize(to);
            return s + readable(std::move(rest));
        } else {
            s[to++] = s[i];
        }
    }
    s.resize(to);
    return s;
}

constexpr size_t kKept = 16;

void Accessibility::say(std::string line) {
    if (said_.size() >= kKept) said_.erase(said_.begin());
    said_.push_back(std::move(line));
    ++saidCount_;
}

std::vector<std::string> Accessibility::saidSince(long from) const {
    long first = saidCount_ - static_cast<long>(said_.size());
    std::vector<std::string> out;
    for (long i = std::max(from, first); i < saidCount_; ++i)
        out.push_back(said_[static_cast<size_t>(i - first)]);
    return out;
}

void Accessibility::clear() {
    describer_ = nullptr;
    firstChoices_ = {};
    arrival_.reset();
    focusAsked_.clear();
}

} // namespace qf
