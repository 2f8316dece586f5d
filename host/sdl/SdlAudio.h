// Sound on the desktop: the tap and win sounds, mixed in SDL's audio callback. SDL
// audio is opened as a subsystem of its own, so a machine without an audio device
// (a server, CI) runs the game silently; it says so once, in the log.
//
// The device is open only while there is something to hear: SDL keeps a paused
// device's thread feeding silence (about a hundred wakeups a second), so a second of
// silence after the last sound closes it, and the next sound opens it again with that
// sound at the head of its first buffer (nothing of its start is lost).
//
// Opening, failing to open and closing the device take milliseconds (a failed open
// joins SDL's hotplug thread, which sleeps in steps of a tenth of a second), so a sound
// thread of the game's own does them: play() only hands the clip's name over, and the
// frame that shows the touch never waits for the device. The thread sleeps while there
// is nothing to do.
#pragma once

#include "host/Basic.h"
#include "host/Services.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qf::sdl {

class SdlAudio : public RecordingAudio {
  public:
    // `record`: also keep the names of the clips played (for scripted runs). Silent
    // until open().
    SdlAudio(Log& log, bool record);
    // Looks for an audio device and makes the sounds, before it returns; says once if
    // there is none.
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
    // The device is open now, or a sound on its way opens it (a sound plays, or played
    // less than a second ago).
    bool running() const;
    // The device went away (unplugged): close it and carry on silently.
    void deviceRemoved(SDL_AudioDeviceID id);
    // On the main thread, for the event below: says in the log what the sound thread
    // found (no device, a device gone).
    void news();
    // The event the sound thread sends when it has news (0 when SDL has none to give).
    static Uint32 newsEvent();

  private:
    struct Voice {
        const std::vector<float>* samples;
        size_t position;
    };
    bool openDevice();
    void closeDevice();
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, size_t frames);
    // Remembers why the game is silent, for news() (once).
    void silent(const std::string& why);
    void startThread();
    void work();
    // On the sound thread: the clips handed over, into the device (opened if need be).
    void start(const std::vector<std::string>& clips);
    // On the sound thread: a second of silence has passed; close the device.
    void rest();

    Log& log_;
    bool record_;
    bool opened_ = false;
    std::atomic<bool> available_ = false;
    std::atomic<SDL_AudioDeviceID> device_ = 0;

    // Between the main thread, the sound thread and SDL's audio callback.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // An SDL thread: SDL keeps data of its own for each thread that calls it (its error
    // text), which it frees only for the threads it made.
    SDL_Thread* thread_ = nullptr;
    std::vector<std::string> clips_; // handed over, not yet playing
    bool busy_ = false;              // the sound thread is at work on what it took
    bool restDue_ = false;           // the callback heard a second of silence
    SDL_AudioDeviceID removed_ = 0;  // a device SDL says went away
    bool quit_ = false;
    bool toldSilent_ = false;
    std::string news_; // why the game is silent, not yet in the log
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
