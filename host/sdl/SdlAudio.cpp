#include "SdlAudio.h"

#include "Synth.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qf::sdl {

namespace {
constexpr size_t kMaxVoices = 8; // a burst of taps never piles up without end
constexpr float kGain = 0.9f;
} // namespace

namespace {

// Some sound libraries (ALSA) print their own complaints while SDL looks for a
// device. The game reports a missing device itself, once; those lines are held back.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

} // namespace

SdlAudio::SdlAudio(Log& log, bool record) : log_(log), record_(record) {}

void SdlAudio::open() {
    if (opened_) return;
    opened_ = true;
    if (!openDevice()) return;
    channels_ = std::max<int>(obtained_.channels, 1);
    bank_["tap"] = synthTap(obtained_.freq);
    bank_["win"] = synthWin(obtained_.freq);
    SDL_PauseAudioDevice(device_, 0);
}

bool SdlAudio::openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent(SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512; // about 10 ms: a tap is heard with the touch
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        silent(SDL_GetError());
        // Without a device the subsystem would only keep a thread looking for one,
        // waking the program several times a second for a sound it will never play.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    return true;
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::silent(const std::string& why) {
    if (toldSilent_) return;
    toldSilent_ = true;
    log_.info("no audio device (" + why + "): the game plays silently");
}

void SdlAudio::deviceRemoved(SDL_AudioDeviceID id) {
    if (!device_ || id != device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO); // plays silently from now on: nothing to look for
    subsystem_ = false;
    silent("the audio device was removed");
}

void SdlAudio::play(const AudioClip& clip) {
    if (record_) RecordingAudio::play(clip);
    if (!device_) return;
    auto it = bank_.find(clip.name);
    if (it == bank_.end()) return;
    SDL_LockAudioDevice(device_);
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin()); // the oldest makes room
    voices_.push_back({&it->second, 0});
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    size_t frames =
        static_cast<size_t>(len) / sizeof(float) / static_cast<size_t>(audio->channels_);
    audio->fill(reinterpret_cast<float*>(stream), frames);
}

// Runs on SDL's audio thread with the device locked.
void SdlAudio::fill(float* out, size_t frames) {
    mono_.assign(frames, 0.0f);
    for (Voice& v : voices_)
        v.position += mixInto(mono_.data(), frames, *v.samples, v.position, kGain);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.position >= v.samples->size(); }),
                  voices_.end());
    size_t ch = static_cast<size_t>(channels_);
    for (size_t i = 0; i < frames; ++i) {
        float s = softLimit(mono_[i]);
        for (size_t c = 0; c < ch; ++c)
            out[i * ch + c] = s;
    }
}

} // namespace qf::sdl
