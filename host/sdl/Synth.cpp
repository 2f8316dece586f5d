#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace qf::sdl {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A bell-like partial: sine with a fast attack and an exponential fall.
void addPartial(std::vector<float>& out, int rate, double startSec, double freq, double amp,
                double attackSec, double decaySec) {
    size_t first = static_cast<size_t>(startSec * rate);
    for (size_t i = first; i < out.size(); ++i) {
        double t = static_cast<double>(i - first) / rate;
        double env = t < attackSec ? t / attackSec : std::exp(-(t - attackSec) / decaySec);
        out[i] += static_cast<float>(amp * env * std::sin(kTwoPi * freq * t));
    }
}

// Fades the last `sec` seconds to silence so that no sound ends in a click.
void fadeTail(std::vector<float>& out, int rate, double sec) {
    size_t n = std::min(out.size(), static_cast<size_t>(sec * rate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        out[out.size() - 1 - i] *= g;
    }
}

std::vector<float> samples(int rate, double seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * std::max(rate, 1)), 0.0f);
}

} // namespace

std::vector<float> synthTap(int rate) {
    auto out = samples(rate, 0.075);
    // A wooden knock: a low body, a brighter overtone that dies first.
    addPartial(out, rate, 0, 660, 0.42, 0.002, 0.018);
    addPartial(out, rate, 0, 1320, 0.16, 0.001, 0.008);
    addPartial(out, rate, 0, 2310, 0.06, 0.001, 0.004);
    fadeTail(out, rate, 0.015);
    return out;
}

std::vector<float> synthWin(int rate) {
    auto out = samples(rate, 0.9);
    // C major arpeggio, C5 E5 G5 C6, each note ringing on under the next.
    const double notes[4] = {523.25, 659.25, 783.99, 1046.50};
    for (int k = 0; k < 4; ++k) {
        double start = 0.09 * k;
        double amp = k == 3 ? 0.24 : 0.2;
        addPartial(out, rate, start, notes[k], amp, 0.006, k == 3 ? 0.28 : 0.16);
        addPartial(out, rate, start, notes[k] * 2, amp * 0.25, 0.004, 0.07);
    }
    fadeTail(out, rate, 0.08);
    return out;
}

size_t mixInto(float* mix, size_t mixLength, const std::vector<float>& voice, size_t offset,
               float gain) {
    if (offset >= voice.size()) return 0;
    size_t n = std::min(mixLength, voice.size() - offset);
    for (size_t i = 0; i < n; ++i)
        mix[i] += voice[offset + i] * gain;
    return n;
}

float softLimit(float x) {
    constexpr float knee = 0.8f;
    float a = std::fabs(x);
    if (a <= knee) return x;
    // Above the knee the rest of the headroom is approached along tanh.
    float bent = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
    return x < 0 ? -bent : bent;
}

} // namespace qf::sdl
