// Sound on the desktop: the tap and win sounds, mixed in SDL's audio callback. SDL
// audio is opened as a subsystem of its own, so a machine without an audio device
// (a server, CI) runs the game silently; it says so once, in the log.
//
// The device is open only while there is something to hear: SDL keeps a paused
// device's thread feeding silence (about a hundred wakeups a second), so a second of
// silence after the last sound closes it, and the next sound opens it again with that
// sound at the head of its first buffer (nothing of its start is lost).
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
    // Looks for an audio device and makes the sounds; says once if there is none.
    void open();
    // Has sound from now on, the device looked for when the first sound plays: until
    // then no sound library does any work (nor holds memory for it). Says once if
    // there is none, at that sound.
    void openAtFirstSound();
    bool opened() const { return opened_; }
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const AudioClip& clip) override;

    // The game has sound: a device was found and has not gone away.
    bool hasDevice() const { return available_; }
    // The device is open now (a sound plays, or played less than a second ago).
    bool running() const { return device_ != 0; }
    // The device went away (unplugged): close it and carry on silently.
    void deviceRemoved(SDL_AudioDeviceID id);
    // The audio thread's word that a second of silence has passed: close the device.
    void rest();
    // The event the audio thread sends for rest() (0 when SDL has none to give).
    static Uint32 restEvent();

  private:
    struct Voice {
        const std::vector<float>* samples;
        size_t position;
    };
    bool openDevice();
    void closeDevice();
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, size_t frames);
    void silent(const std::string& why);

    Log& log_;
    bool record_;
    bool toldSilent_ = false;
    bool opened_ = false;
    bool available_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
    int channels_ = 1;
    int bankRate_ = 0; // the rate the sounds were made at
    std::map<std::string, std::vector<float>> bank_;
    // Touched only with the device locked, or while it is closed.
    std::vector<Voice> voices_;
    size_t quietFrames_ = 0; // frames of silence since the last sound ended
    bool toldRest_ = false;
    std::vector<float> mono_;
};

} // namespace qf::sdl
