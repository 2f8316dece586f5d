// The synthesised sounds: short, audible, never clipping, no click at either end.
#include "host/sdl/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qf::sdl;

namespace {

// Takes magnitudes, so a negative swing counts as much as a positive one; an empty buffer gives 0.
float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    // The squares are summed in double so that thousands of tiny terms keep their precision. An
    // empty buffer gives 0 instead of a division by zero.
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

} // namespace

TEST(Synth, SoundsAreShortAudibleAndClean) {
    struct Sound {
        const char* name;
        std::vector<float> (*make)(int);
        float maxSeconds;
    };
    const Sound sounds[] = {{"tap", synthTap, 0.1f}, {"win", synthWin, 1.0f}};
    for (int rate : {22050, 44100, 48000, 96000}) {
        for (const Sound& s : sounds) {
            std::vector<float> v = s.make(rate);
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(rate));
            ASSERT_FALSE(v.empty());
            // Samples divided by samples per second give seconds: at 48000, a tap may hold at most
            // 4800 samples.
            EXPECT_LE(static_cast<float>(v.size()) / static_cast<float>(rate), s.maxSeconds);
            EXPECT_LT(peak(v), 0.9f) << "headroom for a tap over a win";
            EXPECT_GT(rms(v), 0.01f) << "loud enough to hear";
            EXPECT_LT(std::fabs(v.front()), 0.02f) << "starts without a click";
            EXPECT_LT(std::fabs(v.back()), 0.002f) << "ends without a click";
            // No jump between neighbouring samples that a speaker would click on.
            float jump = 0;
            for (size_t i = 1; i < v.size(); ++i)
                jump = std::max(jump, std::fabs(v[i] - v[i - 1]));
            EXPECT_LT(jump, 0.5f);
        }
    }
}

TEST(Synth, MixOfManyVoicesStaysInRange) {
    const int rate = 48000;
    std::vector<float> tap = synthTap(rate), win = synthWin(rate);
    // At 48000 samples a second this buffer covers about 85 ms, so the voices are summed only over
    // their openings.
    std::vector<float> mix(4096, 0.0f);
    // A win and eight taps on top of each other, the worst the game can do.
    mixInto(mix.data(), mix.size(), win, 0, 0.9f);
    for (int k = 0; k < 8; ++k)
        mixInto(mix.data(), mix.size(), tap, 0, 0.9f);
    // Without a raw sum above 1, the limiter check below could pass without any limiting.
    EXPECT_GT(peak(mix), 1.0f) << "the raw sum does overflow";
    float limited = 0;
    for (float v : mix)
        limited = std::max(limited, std::fabs(softLimit(v)));
    EXPECT_LE(limited, 1.0f);
}

TEST(Synth, MixStopsAtEitherEnd) {
    std::vector<float> voice(10, 1.0f), mix(4, 0.0f);
    // The count returned is how many samples were added, bounded by both buffers: 4 fit from
    // position 0, 2 of the 10 remain from 8, none from 10.
    EXPECT_EQ(mixInto(mix.data(), mix.size(), voice, 0, 0.5f), 4u);
    EXPECT_EQ(mixInto(mix.data(), mix.size(), voice, 8, 0.5f), 2u);
    EXPECT_EQ(mixInto(mix.data(), mix.size(), voice, 10, 0.5f), 0u);
    // The first two calls each add 1.0 * 0.5 here, while mix[2] was reached by the first call
    // alone.
    EXPECT_FLOAT_EQ(mix[0], 1.0f);
    EXPECT_FLOAT_EQ(mix[2], 0.5f);
}

TEST(Synth, SoftLimitIsQuietBelowTheKneeAndBoundedAbove) {
    const float quiet[] = {-0.8f, -0.3f, 0.0f, 0.25f, 0.8f};
    for (float x : quiet)
        EXPECT_FLOAT_EQ(softLimit(x), x);
    // Starts below any value within the bound of 1, so the first comparison cannot fail for a
    // bounded result. Equal neighbours pass too, so the curve may flatten.
    float last = -2;
    for (float x = -4.0f; x <= 4.0f; x += 0.01f) {
        float y = softLimit(x);
        EXPECT_LE(std::fabs(y), 1.0f);
        EXPECT_GE(y, last) << "the limit never turns the wave over at " << x;
        last = y;
    }
}
