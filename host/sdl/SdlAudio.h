// Sound on the desktop: the tap and win sounds, mixed in SDL's audio callback. SDL
// audio is opened as a subsystem of its own, so a machine without an audio device
// (a server, CI) runs the game silently; it says so once, in the log.
#pragma once

#include "host/Basic.h"
#include "host/Services.h"

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace qf::sdl {

class SdlAudio : public RecordingAudio {
  public:
    // `record`: also keep the names of the clips played (for scripted runs). Silent
    // until open().
    SdlAudio(Log& log, bool record);
    // Opens the audio device and makes the sounds; says once if there is none.
    void open();
    bool opened() const { return opened_; }
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const AudioClip& clip) override;

    bool hasDevice() const { return device_ != 0; }
    // The device went away (unplugged): close it and carry on silently.
    void deviceRemoved(SDL_AudioDeviceID id);

  private:
    struct Voice {
        const std::vector<float>* samples;
        size_t position;
    };
    bool openDevice();
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, size_t frames);
    void silent(const std::string& why);

    Log& log_;
    bool record_;
    bool toldSilent_ = false;
    bool opened_ = false;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    SDL_AudioSpec obtained_{};
    int channels_ = 1;
    std::map<std::string, std::vector<float>> bank_;
    std::vector<Voice> voices_; // touched only with the device locked
    std::vector<float> mono_;
};

} // namespace qf::sdl
