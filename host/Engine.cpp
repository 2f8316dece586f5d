/*
 * Runs one scene frame by frame and keeps what hangs on it: waiting starts, the update list,
 * coroutines, posted tasks and held log lines. A step ticks the ads, runs posted tasks, starts new
 * components, updates, resumes routines, and only then loads a scene asked for on the way. The
 * lists of components and routines hold plain pointers, so componentRemoved() must take a
 * component out of them. inUpdates_ and resuming_ mark when a list is being walked and must not
 * shift. nextDue() and atRest() tell a host when rest() can replace a step.
 */
#include "Engine.h"

#include "Basic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf {

void MainThreadQueue::post(std::function<void()> task, const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    owners_.push_back(owner);
}

// Tasks are swapped out under the lock and run by the caller without it, so a task may itself post
// without deadlocking; what it posts waits for the next takeAll().
std::vector<std::function<void()>> MainThreadQueue::takeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::function<void()>> out;
    out.swap(tasks_);
    owners_.clear();
    return out;
}

void MainThreadQueue::forget(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = owners_.size(); i-- > 0;)
        if (owners_[i] == owner) {
            tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(i));
            owners_.erase(owners_.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

bool MainThreadQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.empty();
}

struct Engine::Fallbacks {
    BufferLog log;
    MemoryPrefs prefs;
    SeededRandom random;
    RecordingAudio audio;
    RecordingUrls urls;
    ads::NoAds ads;
};

Engine::Engine(Services services, RuntimePlatform platform, int screenWidth, int screenHeight)
    : fallbacks_(std::make_unique<Fallbacks>()), services_(services),
      catalogueInUse_(services.catalogue), platform_(platform), screenWidth_(screenWidth),
      screenHeight_(screenHeight) {
    if (!services_.log) services_.log = &fallbacks_->log;
    if (!services_.prefs) services_.prefs = &fallbacks_->prefs;
    if (!services_.random) services_.random = &fallbacks_->random;
    if (!services_.audio) services_.audio = &fallbacks_->audio;
    if (!services_.urls) services_.urls = &fallbacks_->urls;
    if (!services_.ads) services_.ads = &fallbacks_->ads;
    frameLog_.to = services_.log;
    services_.log = &frameLog_;
    scene_ = std::make_unique<Scene>(*this, "Empty");
    sceneAwake_ = true;
}

Engine::~Engine() {
    destroyScene();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

void Engine::registerScene(const std::string& name, SceneBuilder build) {
    builders_[name] = std::move(build);
}

void Engine::addSceneUnloadHook(std::function<void()> hook) {
    unloadHooks_.push_back(std::move(hook));
}

bool Engine::loadScene(const std::string& name) {
    if (!builders_.contains(name)) return false;
    // Within a frame the load only notes the name, because the components still running belong to
    // the scene it would destroy; a later request in the same frame replaces it. True then means
    // accepted, not loaded.
    if (inFrame_)
        pendingScene_ = name;
    else
        doLoadScene(name);
    return true;
}

void Engine::destroyScene() {
    sceneAwake_ = false;
    wideAspect_ = 0; // the next scene says whether it has a wide layout
    toStart_.clear();
    scene_.reset();
    accessibility_.clear();
    shortcuts_.clear();
    for (auto& hook : unloadHooks_)
        hook();
}

void Engine::doLoadScene(const std::string& name) {
    destroyScene();
    scene_ = std::make_unique<Scene>(*this, name);
    // A copy: a builder may register the scene again, in place of itself.
    SceneBuilder build = builders_.at(name);
    build(*scene_);
    // Every component of the new scene wakes before any of them starts.
    sceneAwake_ = true;
    // Indexes, not iterators, because an awake() may add objects or components and grow these
    // lists. With sceneAwake_ already true, such additions wake at once through componentAdded(),
    // and awoken_ keeps this loop from waking them twice.
    for (size_t i = 0; i < scene_->objects().size(); ++i) {
        SceneObject& o = *scene_->objects()[i];
        for (size_t j = 0; j < o.components().size(); ++j)
            wake(*o.components()[j]);
    }
}

void Engine::wake(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.awake();
    toStart_.push_back(&c);
}

void Engine::join(Component& c) {
    // The newest component of its object: after every one of an object made before
    // it, and after its object's own.
    const unsigned uid = c.owner_->uid;
    // upper_bound lands behind the last entry with the same uid: into uids 1, 1, 3 a new component
    // of object 1 goes at index 2, before object 3's. The comparison reads every entry it meets,
    // so updateAll() clears out the nulls before it joins.
    auto at = std::upper_bound(updating_.begin(), updating_.end(), uid,
                               [](unsigned u, const Component* e) { return u < e->owner_->uid; });
    updating_.insert(at, &c);
}

void Engine::componentAdded(Component& c) {
    // Another scene's components (one built aside, as a test does) are not this frame's.
    if (c.hasUpdate() && &c.owner_->scene() == scene_.get()) {
        if (inUpdates_)
            joining_.push_back(&c);
        else
            join(c);
    }
    if (sceneAwake_) wake(c);
}

void Engine::componentRemoved(Component& c) {
    services_.ads->forget(&c);
    mainThread_.forget(&c);
    toStart_.erase(std::remove(toStart_.begin(), toStart_.end(), &c), toStart_.end());
    joining_.erase(std::remove(joining_.begin(), joining_.end(), &c), joining_.end());
    auto at = std::find(updating_.begin(), updating_.end(), &c);
    if (at != updating_.end()) {
        // During updateAll() the slot is only emptied: erasing would shift the later components
        // and make the loop skip one.
        if (inUpdates_)
            *at = nullptr;
        else
            updating_.erase(at);
    }
    for (auto& r : routines_) {
        if (r.owner == &c) {
            if (r.handle) r.handle.destroy();
            r.handle = {};
            r.owner = nullptr;
        }
    }
    // resumeRoutines() walks by index and drops the ended entries itself, so while it runs they
    // stay as empty slots.
    if (!resuming_) dropEnded();
}

void Engine::dropEnded() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RunningRoutine& r) { return !r.handle; }),
                    routines_.end());
}

void Engine::setKeyHeld(KeyCode key, bool held) {
    if (held)
        keysHeld_.insert(key);
    else
        keysHeld_.erase(key);
}

void Engine::startPending() {
    // Components added by a start are started in the same pass.
    for (size_t i = 0; i < toStart_.size(); ++i) {
        Component* c = toStart_[i];
        if (c->started_) continue;
        c->started_ = true;
        c->start();
    }
    toStart_.clear();
}

void Engine::step(float dt, const std::vector<Touch>& touches) {
    inFrame_ = true;
    deltaTime_ = dt;
    time_ += static_cast<double>(dt);
    ++frameCount_;
    touches_ = touches; // into the room of the last frame's: no allocation
    heldFrame();
    inFrame_ = false;
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        doLoadScene(name);
    }
}

// The order matters: tasks posted by the ads tick run in this same frame, and components they add
// are started before the updates. Log lines wait in frameLog_ until the frame's work, the commit
// of preferences included, is over.
void Engine::heldFrame() {
    services_.prefs->holdWrites();
    frameLog_.holding = true;
    if (services_.ads) services_.ads->tick(time_);
    for (auto& task : mainThread_.takeAll())
        task();
    startPending();
    updateAll();
    resumeRoutines();
    services_.prefs->commitWrites();
    frameLog_.release();
}

void Engine::FrameLog::info(std::string_view text) {
    if (holding)
        lines_.emplace_back(false, std::string(text));
    else
        to->info(text);
}

void Engine::FrameLog::error(std::string_view text) {
    if (holding)
        lines_.emplace_back(true, std::string(text));
    else
        to->error(text);
}

void Engine::FrameLog::release() {
    holding = false;
    for (const auto& [isError, text] : lines_) {
        if (isError)
            to->error(text);
        else
            to->info(text);
    }
    lines_.clear();
}

void Engine::updateAll() {
    inUpdates_ = true;
    for (size_t i = 0; i < updating_.size(); ++i) {
        Component* c = updating_[i];
        if (c && c->started_ && c->owner_->active) c->update();
    }
    inUpdates_ = false;
    updating_.erase(std::remove(updating_.begin(), updating_.end(), nullptr), updating_.end());
    for (Component* c : joining_)
        join(*c);
    joining_.clear();
}

double Engine::nextDue() const {
    double due = services_.ads->nextDue();
    for (const RunningRoutine& r : routines_)
        if (r.handle && r.resumeAt < due) due = r.resumeAt;
    return due;
}

bool Engine::atRest(float dt) const {
    if (!toStart_.empty() || !pendingScene_.empty() || !keysHeld_.empty() || !mainThread_.empty())
        return false;
    const double end = time_ + static_cast<double>(dt);
    // A step may be skipped only if nothing falls due within it: at time 10 with dt 0.5, a routine
    // due at 10.25 ends the rest, one due at 11 does not. A wait that is not in seconds needs a
    // full step.
    for (const RunningRoutine& r : routines_)
        if (r.handle && (r.handle.promise().wait != WaitKind::Seconds || end >= r.resumeAt))
            return false;
    if (end >= services_.ads->nextDue()) return false;
    for (const Component* c : updating_)
        if (c && c->started_ && c->owner_->active && !c->idle()) return false;
    return true;
}

void Engine::rest(float dt) {
    deltaTime_ = dt;
    time_ += static_cast<double>(dt);
    // Frames are counted here too, so time spent at rest counts as passed for a waiting routine.
    // Updates, starts and posted tasks do not run, hence the need to ask atRest(dt) first.
    ++frameCount_;
    touches_.clear();
    services_.ads->tick(time_);
}

bool Engine::settle(RunningRoutine& r) {
    if (!r.handle || r.handle.done()) {
        if (r.handle) r.handle.destroy();
        r.handle = {};
        return false;
    }
    auto& p = r.handle.promise();
    r.suspendedAt = frameCount_;
    // A wait of 0.5 seconds begun at time 2 comes due at 2.5; any other wait is due at once and is
    // held back only by suspendedAt, until a later frame.
    r.resumeAt = p.wait == WaitKind::Seconds ? time_ + static_cast<double>(p.seconds) : time_;
    return true;
}

void Engine::startRoutine(Component& owner, DelayedRoutine routine) {
    auto handle = routine.release();
    if (!handle) return;
    handle.resume(); // runs up to its first wait
    RunningRoutine r{handle, &owner, frameCount_, time_};
    if (settle(r)) routines_.push_back(r);
}

void Engine::resumeRoutines() {
    // Routines started while this runs wait at least until the next frame.
    size_t count = routines_.size();
    resuming_ = true;
    for (size_t i = 0; i < count; ++i) {
        if (!routines_[i].handle) continue;
        // A routine started earlier in this frame, say by an update(), is held over to a later one
        // even if its wait was 0 seconds.
        if (routines_[i].suspendedAt >= frameCount_ || time_ < routines_[i].resumeAt) continue;
        auto handle = routines_[i].handle;
        handle.resume();
        // resume() may have started routines and grown the vector: index again.
        RunningRoutine& r = routines_[i];
        if (r.handle && !settle(r)) r.owner = nullptr;
    }
    resuming_ = false;
    dropEnded();
}

Camera* Engine::mainCamera() const {
    for (auto& o : scene_->objects()) {
        if (!o->active) continue;
        if (auto* cam = o->getComponent<Camera>()) return cam;
    }
    return nullptr;
}

// Cuts the ray against the three pairs of box faces: each axis gives an entry and an exit
// distance, and the box is hit when the latest entry is not after the earliest exit. From z 0
// along +z, a box at z 10 with depth 2 gives 9 and 11, so the distance is 9.
bool Engine::raycast(const Ray& ray, std::uint32_t layerMask, RaycastHit& hit) const {
    bool found = false;
    float best = std::numeric_limits<float>::infinity();
    for (auto& o : scene_->objects()) {
        if (!o->active || !o->collider || !o->collider->enabled) continue;
        const Collider& c = *o->collider;
        if (c.layer < 0 || c.layer > 31 || !(layerMask & (1u << c.layer))) continue;
        const float half[3] = {c.width * 0.5f, c.height * 0.5f, c.depth * 0.5f};
        const float centre[3] = {o->position.x, o->position.y, o->position.z};
        const float org[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float dir[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        float tmin = -std::numeric_limits<float>::infinity();
        float tmax = std::numeric_limits<float>::infinity();
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            float lo = centre[k] - half[k], hi = centre[k] + half[k];
            // A ray parallel to these faces never crosses them: it misses unless it starts between
            // them, and a division by 0 is avoided.
            if (dir[k] == 0.0f) {
                if (org[k] < lo || org[k] > hi) miss = true;
                continue;
            }
            float t1 = (lo - org[k]) / dir[k], t2 = (hi - org[k]) / dir[k];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) miss = true;
        }
        // A ray that starts inside a box does not hit it.
        if (miss || tmin < 0.0f) continue;
        // Strictly nearer, so among equal distances the object earlier in the scene keeps the hit.
        if (tmin < best) {
            best = tmin;
            found = true;
            hit.object = o.get();
            hit.distance = tmin;
            hit.point = ray.origin + ray.direction * tmin;
        }
    }
    // A miss resets hit, so no result of an earlier call survives in it.
    if (!found) hit = RaycastHit{};
    return found;
}

} // namespace qf
