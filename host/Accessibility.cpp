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
}

} // namespace qf
