#include "SdlAudio.h"

#include "Synth.h"

#include <algorithm>
#include <cstdio>
#include <utility>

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

Uint32 SdlAudio::newsEvent() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type == static_cast<Uint32>(-1) ? 0 : type;
}

void SdlAudio::open() {
    if (opened_) return;
    opened_ = true;
    bool found = openDevice();
    news(); // at once: a scripted run reads it before its first frame
    if (!found) return;
    available_ = true;
    // Running with nothing to play: it closes itself after a second of silence.
    SDL_PauseAudioDevice(device_, 0);
    startThread();
}

void SdlAudio::openAtFirstSound() {
    if (opened_) return;
    opened_ = true;
    // As after a second of silence: the first sound opens the device, at its head.
    available_ = true;
    startThread();
}

void SdlAudio::startThread() {
    thread_ = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlAudio*>(self)->work();
            return 0;
        },
        "quadflip sound", this);
    if (!thread_) {
        available_ = false; // no thread, no sound: the game plays silently
        silent(std::string("no thread for it: ") + SDL_GetError());
    }
}

bool SdlAudio::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ != 0 || busy_ || !clips_.empty();
}

void SdlAudio::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || !clips_.empty() || restDue_ || removed_; });
        if (quit_) break;
        busy_ = true;
        SDL_AudioDeviceID removed = std::exchange(removed_, 0);
        bool rest = std::exchange(restDue_, false);
        std::vector<std::string> clips = std::move(clips_);
        clips_.clear();
        lock.unlock();
        if (removed && removed == device_) {
            closeDevice();
            available_ = false; // plays silently from now on: nothing to look for
            silent("the audio device was removed");
        } else {
            if (rest) this->rest();
            if (!clips.empty() && available_) start(clips);
        }
        lock.lock();
        busy_ = false;
    }
    lock.unlock();
    closeDevice();
}

bool SdlAudio::openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512; // about 10 ms: a tap is heard with the touch
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0) {
        silent(SDL_GetError());
        // Without a device the subsystem would only keep a thread looking for one,
        // waking the program several times a second for a sound it will never play.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Opened paused: nothing runs until SDL_PauseAudioDevice(device_, 0).
    channels_ = std::max<int>(obtained_.channels, 1);
    quietFrames_ = 0;
    toldRest_ = false;
    if (bankRate_ != obtained_.freq) {
        bankRate_ = obtained_.freq;
        bank_["tap"] = synthTap(bankRate_);
        bank_["win"] = synthWin(bankRate_);
    }
    device_ = device;
    return true;
}

void SdlAudio::closeDevice() {
    SDL_AudioDeviceID device = device_;
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device_ = 0;
    voices_.clear();
    // The subsystem too: some drivers keep a thread of their own for it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudio::~SdlAudio() {
    if (thread_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        SDL_WaitThread(thread_, nullptr); // the thread closes the device on its way out
    } else {
        closeDevice();
    }
}

void SdlAudio::silent(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (toldSilent_) return;
        toldSilent_ = true;
        news_ = "no audio device (" + why + "): the game plays silently";
    }
    // Wakes the main thread to say it (open() says it itself, at once).
    if (Uint32 type = newsEvent()) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

void SdlAudio::news() {
    std::string line;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        line = std::move(news_);
        news_.clear();
    }
    if (!line.empty()) log_.info(line);
}

void SdlAudio::deviceRemoved(SDL_AudioDeviceID id) {
    if (!thread_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        removed_ = id;
    }
    wake_.notify_one();
}

void SdlAudio::rest() {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    bool quiet = toldRest_ && voices_.empty();
    SDL_UnlockAudioDevice(device_);
    if (quiet) closeDevice();
}

void SdlAudio::play(const AudioClip& clip) {
    if (record_) RecordingAudio::play(clip);
    if (!available_ || !thread_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (clips_.size() >= kMaxVoices) clips_.erase(clips_.begin()); // the oldest makes room
        clips_.push_back(clip.name);
    }
    wake_.notify_one();
}

void SdlAudio::start(const std::vector<std::string>& clips) {
    bool start = device_ == 0;
    if (start && !openDevice()) {
        available_ = false; // said why once; no second try for every touch
        return;
    }
    SDL_LockAudioDevice(device_);
    for (const std::string& name : clips) {
        auto it = bank_.find(name);
        if (it == bank_.end()) continue;
        if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin()); // the oldest makes room
        voices_.push_back({&it->second, 0});
        quietFrames_ = 0;
        toldRest_ = false;
    }
    SDL_UnlockAudioDevice(device_);
    // The sound is in place before the first buffer is asked for.
    if (start) SDL_PauseAudioDevice(device_, 0);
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
    if (!voices_.empty()) {
        quietFrames_ = 0;
    } else if (!toldRest_ && (quietFrames_ += frames) >= static_cast<size_t>(bankRate_)) {
        // A second of silence: the sound thread closes the device (not from here,
        // since closing waits for this thread).
        toldRest_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            restDue_ = true;
        }
        wake_.notify_one();
    }
    size_t ch = static_cast<size_t>(channels_);
    for (size_t i = 0; i < frames; ++i) {
        float s = softLimit(mono_[i]);
        for (size_t c = 0; c < ch; ++c)
            out[i * ch + c] = s;
    }
}

} // namespace qf::sdl
