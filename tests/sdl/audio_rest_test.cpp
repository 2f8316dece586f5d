// The sound device at rest: closed after a second of silence (a paused SDL device
// still wakes the program about a hundred times a second), opened again by the next
// sound with that sound's first samples at the head of what the device plays. SDL's
// disk driver stands in for the speaker: it writes what it plays to a file, anew each
// time the device opens.
#include "host/sdl/Desktop.h"
#include "host/sdl/SdlAudio.h"
#include "host/sdl/Synth.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

using namespace qf::sdl;

namespace {

class AudioRest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("qf-audio-rest-" + std::to_string(::getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(file_);
    }
    // Hands the window's events to the sound, as the game's loop does, until the
    // device has closed (false after `seconds`).
    static bool waitForRest(SdlAudio& audio, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (audio.running() && std::chrono::steady_clock::now() < end) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 50)) audioEvent(audio, e);
        }
        return !audio.running();
    }
    std::vector<float> played() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> s(bytes.size() / sizeof(float));
        std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
        return s;
    }

    std::filesystem::path file_;
};

} // namespace

TEST_F(AudioRest, ClosesWhenQuietAndTheNextSoundPlaysFromItsFirstSample) {
    qf::BufferLog log;
    SdlAudio audio(log, false);
    audio.open();
    ASSERT_TRUE(audio.hasDevice()) << (log.lines.empty() ? "" : log.lines[0].text);
    EXPECT_TRUE(audio.running());
    ASSERT_TRUE(waitForRest(audio, 5)) << "the device stays open with nothing to play";
    EXPECT_TRUE(audio.hasDevice()) << "closed for now, not silent for good";

    audio.play({"tap"});
    EXPECT_TRUE(audio.running());
    ASSERT_TRUE(waitForRest(audio, 5)) << "the device stays open after the tap";
    EXPECT_TRUE(log.lines.empty());

    // Asked for 48 kHz stereo floats, which the disk driver gives as asked.
    std::vector<float> tap = synthTap(48000), out = played();
    ASSERT_GE(out.size(), tap.size() * 2) << "less played than the tap is long";
    // From the device's very first frame on, both channels are the tap at one gain:
    // no silence before it, no sample of its start lost, nothing cut at its end.
    size_t loudest = 0;
    for (size_t i = 0; i < tap.size(); ++i)
        if (std::fabs(tap[i]) > std::fabs(tap[loudest])) loudest = i;
    float gain = out[loudest * 2] / tap[loudest];
    EXPECT_GT(gain, 0.5f);
    EXPECT_LE(gain, 1.0f);
    for (size_t i = 0; i < tap.size(); ++i) {
        ASSERT_NEAR(out[i * 2], gain * tap[i], 1e-4f) << "frame " << i;
        ASSERT_EQ(out[i * 2 + 1], out[i * 2]) << "frame " << i;
    }
    for (size_t i = tap.size() * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "after the tap, sample " << i;
}

TEST_F(AudioRest, SoundsInQuickSuccessionKeepTheDeviceOpen) {
    qf::BufferLog log;
    SdlAudio audio(log, false);
    audio.open();
    ASSERT_TRUE(audio.hasDevice());
    // A tap every 0.2 s for a second and a half: never a second of silence.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) {
        audio.play({"tap"});
        auto next = start + std::chrono::milliseconds(200 * (i + 1));
        while (std::chrono::steady_clock::now() < next) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 20)) audioEvent(audio, e);
        }
        EXPECT_TRUE(audio.running()) << "closed between taps, after tap " << i;
    }
    EXPECT_TRUE(waitForRest(audio, 5));
}
