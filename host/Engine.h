// The engine: owns the scene, runs the frame loop, resumes routines, casts rays and
// hands the platform's services to the components.
#pragma once

#include "Accessibility.h"
#include "Ads.h"
#include "Camera.h"
#include "Input.h"
#include "KeyShortcuts.h"
#include "Language.h"
#include "Scene.h"
#include "Services.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qf {

struct RaycastHit {
    SceneObject* object = nullptr;
    Vec3 point{};
    float distance = 0;
};

class TextMeasure;

// Everything the engine borrows from its platform. The caller owns these and keeps
// them alive longer than the Engine.
struct Services {
    Log* log = nullptr;
    PrefsStore* prefs = nullptr;
    Random* random = nullptr;
    AudioSink* audio = nullptr;
    UrlOpener* urls = nullptr;
    ads::AdsSdk* ads = nullptr;
    Catalogue* catalogue = nullptr; // the player's language; none: English
    // How the back end draws text wide; none: texts are set at their size, unmeasured.
    const TextMeasure* textMeasure = nullptr;
};

// Work handed to the main thread from other threads; drained at the start of every
// frame. A task posted for an `owner` is dropped by forget(owner), as the engine does
// for a component that goes away. The engine's queue lives as long as the engine:
// other threads post to it only while their owner lives, or until they are told to
// stop (SpawnUrlOpener::reportOn).
class MainThreadQueue {
  public:
    void post(std::function<void()> task, const void* owner = nullptr);
    std::vector<std::function<void()>> takeAll();
    bool empty() const;
    void forget(const void* owner);

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<const void*> owners_; // one for each task
};

class Engine {
  public:
    using SceneBuilder = std::function<void(Scene&)>;

    explicit Engine(Services services, RuntimePlatform platform = RuntimePlatform::Desktop,
                    int screenWidth = 1080, int screenHeight = 1920);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scenes ---
    void registerScene(const std::string& name, SceneBuilder builder);
    // Builds the named scene now, replacing the current one, and wakes it. Inside a
    // frame the load waits until that frame has ended.
    bool loadScene(const std::string& name);
    Scene& scene() { return *scene_; }
    const Scene& scene() const { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    // Called after a scene's objects are gone, before the next one is built.
    void addSceneUnloadHook(std::function<void()> hook);

    // --- the frame ---
    // One frame: main-thread work, starts, updates in component order, then the
    // routines that are due. `touches` are this frame's touches.
    void step(float dt, const std::vector<Touch>& touches = {});
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    long frameCount() const { return frameCount_; }
    const std::vector<Touch>& touches() const { return touches_; }

    // --- rest ---
    // True when a step of `dt` with no touches would change nothing but the clock:
    // no work from other threads, nothing to start, no key held, every updating
    // component idle, no routine waiting for the next frame, and no routine or ads
    // answer due by the end of that step.
    bool atRest(float dt) const;
    // Game time at which the next routine wait or ads answer is due; infinity when
    // nothing is.
    double nextDue() const;
    // A frame at rest: the clock and the frame count move, the ads see the time,
    // nothing else runs. Only when atRest(dt).
    void rest(float dt);

    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    RuntimePlatform platform() const { return platform_; }
    void setPlatform(RuntimePlatform p) { platform_ = p; }
    bool getKey(KeyCode key) const { return keysHeld_.contains(key); }
    void setKeyHeld(KeyCode key, bool held);

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }
    // A scene that has a layout for screens wider than tall says how wide it wants them
    // (width / height); 0, as it starts: none. A window at least that wide then shows the
    // game in a frame of that shape (FramePath), and says so with wideScreen(). Without a
    // window (the headless runner) the screen is never wide, whatever its size.
    void setWideAspect(float aspect) { wideAspect_ = aspect; }
    float wideAspect() const { return wideAspect_; }
    bool wideScreen() const { return wideScreen_; }
    void setWideScreen(bool wide) { wideScreen_ = wide; }
    // The player's sound switch: off, no audio source plays anything (AudioSource).
    void setSoundOn(bool on) { soundOn_ = on; }
    bool soundOn() const { return soundOn_; }
    // The player asked for less motion (the page's prefers-reduced-motion, the desktop's
    // option): the game's glides and fades take their end at once, tiles turn instantly.
    void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
    bool reducedMotion() const { return reducedMotion_; }

    // --- world queries ---
    Camera* mainCamera() const;
    // Nearest enabled collider of an active object on a layer in `layerMask`.
    bool raycast(const Ray& ray, std::uint32_t layerMask, RaycastHit& hit) const;

    // --- services ---
    Log& log() { return *services_.log; }
    PrefsStore& prefs() { return *services_.prefs; }
    Random& random() { return *services_.random; }
    AudioSink& audio() { return *services_.audio; }
    UrlOpener& urls() { return *services_.urls; }
    Catalogue& catalogue() {
        return services_.catalogue ? *services_.catalogue : currentCatalogue();
    }
    ads::AdsSdk& ads() { return *services_.ads; }
    const ads::AdsSdk& ads() const { return *services_.ads; }
    const TextMeasure* textMeasure() const { return services_.textMeasure; }
    MainThreadQueue& mainThread() { return mainThread_; }
    // What the game tells players who use a keyboard or a screen reader; cleared with
    // the scene that set it.
    Accessibility& accessibility() { return accessibility_; }
    const Accessibility& accessibility() const { return accessibility_; }
    // The keys that touch a button; cleared with the scene that set them.
    KeyShortcuts& shortcuts() { return shortcuts_; }
    const KeyShortcuts& shortcuts() const { return shortcuts_; }

    // --- routines (used by Component) ---
    void startRoutine(Component& owner, DelayedRoutine routine);
    size_t routineCount() const { return routines_.size(); }

    // Called by SceneObject when a component is added to a live scene, and when a
    // component goes away: the ads SDK and the main-thread queue then forget what
    // was meant for it (the component as context or owner).
    void componentAdded(Component& c);
    void componentRemoved(Component& c);

  private:
    struct RunningRoutine {
        DelayedRoutine::Handle handle;
        Component* owner;
        long suspendedAt; // frame in which it last suspended
        double resumeAt;  // game time at which a seconds wait is over
    };
    void wake(Component& c);
    void join(Component& c); // into updating_, in its place
    void updateAll();
    void startPending();
    void resumeRoutines();
    void doLoadScene(const std::string& name);
    void destroyScene();
    bool settle(RunningRoutine& r); // false when the routine has ended
    void dropEnded();               // routines that have ended leave the list

    // The platform's log, which holds what a frame says until the frame's writes to the
    // store are committed: a line that says something was stored comes after it was.
    class FrameLog : public Log {
      public:
        Log* to = nullptr;
        bool holding = false;
        void info(std::string_view text) override;
        void error(std::string_view text) override;
        void release();

      private:
        std::vector<std::pair<bool, std::string>> lines_; // error?, text
    };
    // A frame's work between holdWrites and commitWrites, what it says told afterwards.
    void heldFrame();

    struct Fallbacks;
    std::unique_ptr<Fallbacks> fallbacks_; // stands in for services the caller left out
    FrameLog frameLog_;
    Services services_;
    CatalogueInUse catalogueInUse_; // its catalogue is tr()'s while it lives
    RuntimePlatform platform_;
    int screenWidth_, screenHeight_;
    float wideAspect_ = 0;
    bool wideScreen_ = false;
    bool soundOn_ = true;
    bool reducedMotion_ = false;
    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::function<void()>> unloadHooks_;
    std::unique_ptr<Scene> scene_;
    bool sceneAwake_ = false;
    bool inFrame_ = false;
    bool resuming_ = false;
    std::string pendingScene_;
    std::vector<Component*> toStart_;
    // Every component of scene_ with an update, in scene order (objects in the order
    // they were made, which is the order of their uids, then each object's components
    // in order). While updateAll walks it, what is added waits in joining_ (none of
    // it has started, so none of it would be updated or asked yet) and what goes away
    // leaves a null behind, swept out once the walk is over.
    std::vector<Component*> updating_;
    std::vector<Component*> joining_;
    bool inUpdates_ = false;
    std::vector<RunningRoutine> routines_;
    std::set<KeyCode> keysHeld_;
    std::vector<Touch> touches_;
    float deltaTime_ = 0;
    double time_ = 0;
    long frameCount_ = 0;
    int targetFrameRate_ = -1;
    bool quitRequested_ = false;
    MainThreadQueue mainThread_;
    Accessibility accessibility_;
    KeyShortcuts shortcuts_;
};

} // namespace qf
