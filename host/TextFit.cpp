// Setting a text that is too wide for its box smaller, then wrapping it: the painter asks
// a back end's measure for it (TextMeasure::fit). Apart from the painter, so that a back
// end that measures no text (the page) links none of it.
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// The label's lines, each at most `room` wide at font size `size`: a line wider than that
// is broken at its last space that leaves the part before it in the room (a word wider
// than the room alone stays whole on its line).
std::vector<std::string> wrapped(const std::string& label, float room, float size, bool bold,
                                 const TextMeasure& measure) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= label.size();) {
        size_t nl = label.find('\n', start);
        size_t end = nl == std::string::npos ? label.size() : nl;
        std::string rest = label.substr(start, end - start);
        while (measure.width(rest, size, bold) > room) {
            size_t cut = std::string::npos;
            for (size_t sp = rest.find(' '); sp != std::string::npos; sp = rest.find(' ', sp + 1)) {
                if (measure.width(rest.substr(0, sp), size, bold) > room) break;
                cut = sp;
            }
            if (cut == std::string::npos) break;
            out.push_back(rest.substr(0, cut));
            rest.erase(0, cut + 1);
        }
        out.push_back(std::move(rest));
        start = end + 1;
    }
    return out;
}

} // namespace

bool TextMeasure::fit(const std::string& label, float boxWidth, float room, float boxHeight,
                      bool bold, float& size, std::string& fitted) const {
    float widest = 0;
    for (size_t start = 0; start <= label.size();) {
        size_t nl = label.find('\n', start);
        size_t end = nl == std::string::npos ? label.size() : nl;
        widest = std::max(widest, width(label.substr(start, end - start), size, bold));
        start = end + 1;
    }
    if (widest <= boxWidth) return false;
    const float lineHeight = nearest(size / kTextOfLine);
    const float least = std::min(size, kLegibleTextPx);
    float smaller = std::max(least, std::floor(size * room / widest));
    // Smaller by whole pixels (as the back ends draw them) while a line is still too wide
    // or the wrapped lines are taller than the box.
    std::vector<std::string> lines;
    auto spills = [&] {
        const float tall = nearest(smaller / kTextOfLine) * static_cast<float>(lines.size());
        if (tall > std::max(boxHeight, lineHeight)) return true;
        for (const std::string& l : lines)
            if (width(l, smaller, bold) > room) return true;
        return false;
    };
    lines = wrapped(label, room, smaller, bold, *this);
    while (smaller > least && spills()) {
        smaller = std::max(least, smaller - 1);
        lines = wrapped(label, room, smaller, bold, *this);
    }
    size = smaller;
    fitted.clear();
    for (const std::string& l : lines)
        fitted += (fitted.empty() && &l == &lines.front() ? "" : "\n") + l;
    return true;
}

} // namespace qf
