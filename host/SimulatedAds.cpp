#include "SimulatedAds.h"

#include "ScriptRunner.h"
#include "Sorting.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

namespace qf::ads {

namespace {
const char* const kNoFill = "No fill";
const char* const kOpenFailed = "The ad could not be opened.";
const char* const kAlreadyShown = "The ad has already been shown.";
} // namespace

SimulatedAdsOptions SimulatedAdsOptions::scripted(bool adsOn) {
    SimulatedAdsOptions o;
    o.enabled = adsOn;
    o.fill = false;
    return o;
}

SimulatedAdsOptions SimulatedAdsOptions::played(bool adsOn) {
    SimulatedAdsOptions o;
    o.enabled = adsOn;
    o.setCap(kPlayFrequencyCap);
    return o;
}

const char* stateName(SimulatedAds::State state) {
    switch (state) {
    case SimulatedAds::State::None:
        return "none";
    case SimulatedAds::State::Loading:
        return "loading";
    case SimulatedAds::State::Ready:
        return "ready";
    case SimulatedAds::State::Shown:
        return "shown";
    }
    return "none";
}

namespace {
struct Link;

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A web build without threads: there is nothing to lock.
struct SdkMutex {
    void lock() {}
    void unlock() {}
};
#else
using SdkMutex = std::mutex;
#endif
using Guard = std::lock_guard<SdkMutex>;
} // namespace

struct SimulatedAds::Impl {
    // An answer or event, raised under the lock and delivered on the SDK's thread.
    struct Event {
        enum Kind { Initialized, LoadAnswered, Closed, FailedToOpen };
        explicit Event(Kind k, long id = 0, const char* text = nullptr)
            : kind(k), ad(id), error(text) {}
        Kind kind;
        long ad = 0;                      // Closed, FailedToOpen: the ad it is about
        const char* error = nullptr;      // LoadAnswered without an ad, FailedToOpen
        bool ready = false;               // Initialized
        InterstitialAd* loaded = nullptr; // LoadAnswered with an ad: the callee's from then on
        Callback<const InitStatus&> onInit;
        InterstitialLoadCallback onLoaded;
    };
    // A load asked of a banner (`banner`: its id) or for an interstitial of an ad
    // unit (`unit`: its place in `units`).
    struct PendingLoad {
        double due;
        long banner;
        size_t unit;
        InterstitialLoadCallback onLoaded;
    };
    // Its event handlers in the order added, each for the closed event or the
    // failed-to-open one.
    struct Handler {
        Callback<> closed;
        Callback<const AdError&> failed;
    };
    // A banner until it is destroyed; a delivered interstitial until it is destroyed,
    // or until neither its handle nor the screen nor an event needs it any more.
    struct Record {
        Record(long ad, bool isInterstitial, Link* link, AdSize adSize = {})
            : id(ad), interstitial(isInterstitial), handle(link), size(adSize) {}
        long id;
        bool interstitial;
        Link* handle;
        AdSize size{};        // banner
        bool showing = false; // banner: a load has filled it
        std::vector<Handler> handlers;
    };

    mutable SdkMutex mutex;
    SimulatedAdsOptions options;
    double now = 0;
    int loads = 0;
    int shows = 0;
    int served = 0;
    long nextId = 1;
    long shown = 0; // the ad on screen; 0: none
    double lastOpened = -std::numeric_limits<double>::infinity();
    std::vector<PendingLoad> pending; // in the order they are answered
    std::vector<Event> events;        // for the SDK's thread, at the next tick
    std::vector<Record> records;      // by creation order; destroyed ones leave
    std::vector<std::string> units;   // the interstitial ad units asked for

    Record* find(long id) {
        for (Record& r : records)
            if (r.id == id) return &r;
        return nullptr;
    }
    void keep(long id, bool interstitial, Link* handle, AdSize size = {}) {
        records.emplace_back(id, interstitial, handle, size);
    }
    void raise(Event::Kind kind, long id = 0, const char* error = nullptr) {
        const Event e(kind, id, error);
        events.push_back(e);
    }
    // Answered by due time, and in the order asked among those due at once.
    void request(long banner, size_t unit, InterstitialLoadCallback onLoaded) {
        insertSorted(pending, PendingLoad{now + options.loadDelay, banner, unit, onLoaded},
                     [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
    }
    // Under the lock: a load due now answered, into `batch` for an interstitial.
    void answer(const PendingLoad& load, std::vector<Event>& batch);

    // A copy of an ad's handlers (none when it has gone), taken under the lock.
    std::vector<Handler> handlersOf(long id) {
        Guard lock(mutex);
        Record* a = find(id);
        return a ? a->handlers : std::vector<Handler>();
    }
    // Under the lock: a handle's show (`fresh`: not shown before) and destroy.
    void show(long id, bool fresh);
    void destroy(long id);
    // On the SDK's thread, without the lock: runs the batch's callbacks in order.
    void deliver(std::vector<Event>& batch);
};

namespace {

// The SDK's lock, while the SDK is there.
std::unique_lock<SdkMutex> lockSdk(SimulatedAds::Impl* sdk) {
    return sdk ? std::unique_lock<SdkMutex>(sdk->mutex) : std::unique_lock<SdkMutex>();
}

// What a handle holds of its ad: the SDK (none once it has gone), the ad's id and,
// for an interstitial, whether it has been shown or destroyed.
struct Link {
    enum State { Fresh, Used, Destroyed };
    SimulatedAds::Impl* sdk;
    long id;
    State state = Fresh; // under the SDK's lock while there is one

    SimulatedAds::Impl::Record* record() const { return sdk ? sdk->find(id) : nullptr; }
    ~Link() {
        auto lock = lockSdk(sdk);
        if (auto* r = record()) r->handle = nullptr;
    }
};

class SimBanner : public BannerView, public Link {
  public:
    SimBanner(SimulatedAds::Impl* owner, long ad) : Link{owner, ad} {}

    void loadAd(const AdRequest&) override {
        auto lock = lockSdk(sdk);
        if (record()) sdk->request(id, 0, {});
    }

    void destroy() override {
        auto lock = lockSdk(sdk);
        if (sdk) sdk->destroy(id);
    }
};

class SimInterstitial : public InterstitialAd, public Link {
  public:
    SimInterstitial(SimulatedAds::Impl* owner, long ad, std::string response)
        : Link{owner, ad}, response_{std::move(response)} {}

    bool canShowAd() const override {
        auto lock = lockSdk(sdk);
        return state == Fresh;
    }

    void show() override {
        auto lock = lockSdk(sdk);
        if (state == Destroyed) return;
        bool fresh = state == Fresh;
        state = Used;
        if (sdk) sdk->show(id, fresh);
    }

    void destroy() override {
        auto lock = lockSdk(sdk);
        if (state == Destroyed) return;
        state = Destroyed;
        if (sdk) sdk->destroy(id);
    }

    const ResponseInfo* getResponseInfo() const override { return &response_; }

    void addClosedHandler(Callback<> handler) override {
        add({handler, {}}, static_cast<bool>(handler));
    }
    void addFailedToOpenHandler(Callback<const AdError&> handler) override {
        add({{}, handler}, static_cast<bool>(handler));
    }

  private:
    void add(SimulatedAds::Impl::Handler handler, bool given) {
        auto lock = lockSdk(sdk);
        if (auto* r = given ? record() : nullptr) r->handlers.push_back(handler);
    }

    const ResponseInfo response_;
};

} // namespace

void SimulatedAds::Impl::show(long id, bool fresh) {
    if (!fresh) {
        raise(Event::FailedToOpen, id, kAlreadyShown);
    } else if (options.openSucceeds && options.enabled) {
        // A newer ad opening puts the one on screen away, as a new activity would.
        shown = id;
        ++shows;
        lastOpened = now;
    } else {
        raise(Event::FailedToOpen, id, kOpenFailed);
    }
}

void SimulatedAds::Impl::destroy(long id) {
    // A destroyed ad leaves the screen at once, and sends no event; a destroyed
    // banner's loads go with it.
    if (shown == id) shown = 0;
    std::erase_if(records, [id](const Record& r) { return r.id == id; });
    std::erase_if(pending, [id](const PendingLoad& p) { return p.banner == id; });
}

void SimulatedAds::Impl::answer(const PendingLoad& load, std::vector<Event>& batch) {
    if (load.banner) {
        // A load that fills shows the banner; one that fails leaves it as it was.
        Record* b = find(load.banner);
        if (b && options.enabled && options.bannerFill) b->showing = true;
        return;
    }
    bool capped = (options.frequencyCap > 0 && now - lastOpened < options.frequencyCap) ||
                  now < options.startCap;
    bool fills = options.enabled && options.fill && !capped;
    if (fills) ++served;
    if (!load.onLoaded) return; // forgotten: answered to no one
    Event e(Event::LoadAnswered);
    e.onLoaded = load.onLoaded;
    if (fills) {
        long id = nextId++;
        std::string response = "SimulatedAds test ad #";
        appendInt(response, served);
        response += " for ";
        response += units[load.unit];
        auto* ad = new SimInterstitial(this, id, std::move(response));
        keep(id, true, ad);
        e.loaded = ad;
    } else {
        e.error = kNoFill;
    }
    batch.push_back(e);
}

void SimulatedAds::Impl::deliver(std::vector<Event>& batch) {
    for (Event& e : batch) {
        AdError error{e.error ? e.error : ""};
        if (e.kind == Event::Initialized) {
            e.onInit(InitStatus{e.ready});
        } else if (e.kind == Event::LoadAnswered) {
            e.onLoaded(std::unique_ptr<InterstitialAd>(e.loaded), e.error ? &error : nullptr);
        } else {
            // The handlers run without the lock, so that they may use the ad.
            const std::vector<Handler> handlers = handlersOf(e.ad);
            for (const Handler& h : handlers)
                e.kind == Event::Closed ? h.closed() : h.failed(error);
        }
    }
    batch.clear();
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A web build without threads: the answers run on the calling thread, in order.
class SimulatedAds::Worker {
  public:
    explicit Worker(Impl& sdk) : sdk_(sdk) {}
    void run(std::vector<Impl::Event>& batch) { sdk_.deliver(batch); }
    std::thread::id id() const { return std::this_thread::get_id(); }

  private:
    Impl& sdk_;
};
#else
// The SDK's own thread: delivers the answers and events that a tick hands it.
class SimulatedAds::Worker {
  public:
    explicit Worker(Impl& sdk) : sdk_(sdk), thread_([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Returns once the SDK's thread has delivered the whole batch.
    void run(std::vector<Impl::Event>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return batch_ == nullptr; });
        batch_ = &batch;
        wake_.notify_all();
        done_.wait(lock, [this] { return batch_ == nullptr; });
    }

    std::thread::id id() const { return thread_.get_id(); }

  private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || batch_ != nullptr; });
            if (stop_) return;
            std::vector<Impl::Event>* batch = batch_;
            lock.unlock();
            sdk_.deliver(*batch);
            lock.lock();
            batch_ = nullptr;
            done_.notify_all();
        }
    }

    Impl& sdk_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Impl::Event>* batch_ = nullptr;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is built
};
#endif

SimulatedAds::SimulatedAds(SimulatedAdsOptions options)
    : impl_(std::make_unique<Impl>()), worker_(std::make_unique<Worker>(*impl_)) {
    impl_->options = options;
}

SimulatedAds::~SimulatedAds() {
    worker_.reset(); // joins; nothing is running, ticks wait for their deliveries
    // The handles still held stay usable, on their own.
    Guard lock(impl_->mutex);
    for (Impl::Record& r : impl_->records)
        if (r.handle) r.handle->sdk = nullptr;
}

SimulatedAdsOptions SimulatedAds::options() const {
    Guard lock(impl_->mutex);
    return impl_->options;
}

void SimulatedAds::setOptions(const SimulatedAdsOptions& options) {
    Guard lock(impl_->mutex);
    impl_->options = options;
}

void SimulatedAds::initialize(Callback<const InitStatus&> onComplete) {
    if (!onComplete) return;
    Guard lock(impl_->mutex);
    Impl::Event e(Impl::Event::Initialized);
    e.ready = impl_->options.enabled;
    e.onInit = onComplete;
    impl_->events.push_back(e);
}

std::unique_ptr<BannerView> SimulatedAds::createBanner(const std::string&, AdSize size,
                                                       AdPosition) {
    Guard lock(impl_->mutex);
    long id = impl_->nextId++;
    auto handle = std::make_unique<SimBanner>(impl_.get(), id);
    impl_->keep(id, false, handle.get(), size);
    return handle;
}

void SimulatedAds::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                    InterstitialLoadCallback onLoaded) {
    Guard lock(impl_->mutex);
    Impl& s = *impl_;
    ++s.loads;
    size_t unit = 0;
    while (unit < s.units.size() && s.units[unit] != adUnitId)
        ++unit;
    if (unit == s.units.size()) s.units.push_back(adUnitId);
    s.request(0, unit, onLoaded);
}

void SimulatedAds::forget(const void* context) {
    // What was asked still runs its course (a load is answered, and counted as served
    // if it fills); only the calls go.
    Guard lock(impl_->mutex);
    Impl& s = *impl_;
    for (Impl::PendingLoad& p : s.pending)
        if (p.onLoaded.object() == context) p.onLoaded = {};
    for (Impl::Event& e : s.events)
        if (e.onInit.object() == context) e.onInit = {};
    for (Impl::Record& r : s.records) {
        for (Impl::Handler& h : r.handlers) {
            if (h.closed.object() == context) h.closed = {};
            if (h.failed.object() == context) h.failed = {};
        }
    }
}

AdOverlay SimulatedAds::overlay() const {
    Guard lock(impl_->mutex);
    AdOverlay o;
    if (impl_->options.enabled)
        for (const Impl::Record& r : impl_->records)
            if (r.showing) {
                o.bannerVisible = true;
                o.bannerSize = r.size; // the newest one is on top
            }
    o.interstitialShown = impl_->shown != 0;
    return o;
}

bool SimulatedAds::coversGame() const {
    Guard lock(impl_->mutex);
    return impl_->shown != 0;
}

bool SimulatedAds::closeButton(int w, int h, PixelRect& out) const {
    if (!coversGame()) return false;
    out = adCloseRect(w, h);
    return true;
}

void SimulatedAds::closeShown() {
    Guard lock(impl_->mutex);
    if (!impl_->shown) return;
    impl_->raise(Impl::Event::Closed, impl_->shown);
    impl_->shown = 0;
}

// ---- what the player sees and touches ----

PixelRect bannerRect(int w, int h) {
    float s = dpScale(w, h);
    float bw = 320.0f * s, bh = 50.0f * s;
    return {(static_cast<float>(w) - bw) * 0.5f, static_cast<float>(h) - bh, bw, bh};
}

PixelRect adCloseRect(int w, int h) {
    float s = dpScale(w, h);
    float size = 44.0f * s, margin = 12.0f * s;
    return {static_cast<float>(w) - size - margin, margin, size, size};
}

namespace {

// The test banner in the game's light mode, and in its dark one (both inks well over 4.5:1
// on their paper).
constexpr Rgba kBannerPaper{0.93f, 0.93f, 0.90f, 1}, kBannerEdge{0.75f, 0.75f, 0.72f, 1},
    kBannerInk{0.25f, 0.25f, 0.25f, 1}, kDarkBannerPaper{0.16f, 0.17f, 0.19f, 1},
    kDarkBannerEdge{0.33f, 0.34f, 0.37f, 1}, kDarkBannerInk{0.84f, 0.84f, 0.82f, 1},
    kCurtain{0.12f, 0.13f, 0.16f, 1}, kWhite{1, 1, 1, 1}, kGrey{0.8f, 0.8f, 0.8f, 1},
    kCrossInk{0.1f, 0.1f, 0.1f, 1};

// One box of the overlay: a rectangle with corners of `radius`, or with `text`, a line
// `size` pixels high.
void put(Emitter& out, const PixelRect& box, const Rgba& color, const char* text = nullptr,
         float size = 0, bool bold = false, float radius = 0) {
    DrawCmd& c = out.next();
    c.kind = text ? DrawCmd::Kind::Text : DrawCmd::Kind::Rect;
    c.box = box;
    c.color = color;
    c.radius = radius;
    c.text = text ? text : "";
    c.textSize = size;
    c.bold = bold;
}

} // namespace

void SimulatedAds::drawOverlay(int w, int h, bool dark, Emitter& out) const {
    AdOverlay ad = overlay();
    float s = dpScale(w, h);
    auto px = [s](float dp) { return nearest(dp * s); };
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (ad.bannerVisible) {
        PixelRect b = bannerRect(w, h);
        put(out, b, dark ? kDarkBannerPaper : kBannerPaper);
        put(out, {b.x, b.y, b.w, px(2)}, dark ? kDarkBannerEdge : kBannerEdge);
        put(out, b, dark ? kDarkBannerInk : kBannerInk,
            "Test Ad \xC2\xB7 banner 320\xC3\x97"
            "50",
            px(16));
    }
    if (ad.interstitialShown) {
        put(out, {0, 0, fw, fh}, kCurtain);
        put(out, {0, fh * 0.40f, fw, px(40)}, kWhite, "Test Ad", px(34), true);
        put(out, {0, fh * 0.40f + px(44), fw, px(24)}, kGrey,
            "interstitial \xC2\xB7 tap \xC3\x97 to close", px(17));
        PixelRect x = adCloseRect(w, h);
        put(out, x, kWhite, nullptr, 0, false, nearest(x.w * 0.5f));
        put(out, x, kCrossInk, "\xC3\x97", px(28), true);
    }
}

bool SimulatedAds::takeTouches(std::vector<Touch>& touches, int w, int h, bool bannerTakes) {
    AdOverlay ad = overlay();
    if (ad.interstitialShown) {
        PixelRect close = adCloseRect(w, h);
        for (const Touch& t : touches)
            if (t.phase == TouchPhase::Began && close.contains(t.x, t.y)) {
                closeShown();
                break;
            }
        return true;
    }
    if (bannerTakes && ad.bannerVisible) {
        PixelRect banner = bannerRect(w, h);
        std::erase_if(touches, [&banner](const Touch& t) { return banner.contains(t.x, t.y); });
    }
    return false;
}

void SimulatedAds::tick(double gameTime) {
    std::vector<Impl::Event> batch;
    {
        Guard lock(impl_->mutex);
        Impl& s = *impl_;
        s.now = gameTime;

        // Ads that nothing can reach any more go.
        std::erase_if(s.records, [&s](const Impl::Record& r) {
            // (An event about it on its way still reaches it.)
            const bool awaited = std::any_of(s.events.begin(), s.events.end(),
                                             [&r](const Impl::Event& e) { return e.ad == r.id; });
            return r.interstitial && !r.handle && r.id != s.shown && !awaited;
        });

        // Events first: they were raised before anything due now was answered.
        batch.swap(s.events);

        // The loads due now are the first ones waiting.
        size_t due = 0;
        for (; due < s.pending.size() && s.pending[due].due <= gameTime; ++due)
            s.answer(s.pending[due], batch);
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(due));
    }
    if (!batch.empty()) worker_->run(batch);
}

double SimulatedAds::nextDue() const {
    Guard lock(impl_->mutex);
    if (!impl_->events.empty()) return -std::numeric_limits<double>::infinity();
    return impl_->pending.empty() ? std::numeric_limits<double>::infinity()
                                  : impl_->pending.front().due;
}

SimulatedAds::State SimulatedAds::interstitialState() const {
    Guard lock(impl_->mutex);
    if (impl_->shown) return State::Shown;
    for (const Impl::Record& r : impl_->records)
        if (r.interstitial && r.handle && r.handle->state == Link::Fresh) return State::Ready;
    for (const Impl::PendingLoad& p : impl_->pending)
        if (!p.banner) return State::Loading;
    return State::None;
}

int SimulatedAds::loads() const {
    Guard lock(impl_->mutex);
    return impl_->loads;
}

int SimulatedAds::shows() const {
    Guard lock(impl_->mutex);
    return impl_->shows;
}

bool SimulatedAds::bannerShown() const {
    return overlay().bannerVisible;
}

std::thread::id SimulatedAds::sdkThread() const {
    return worker_->id();
}

} // namespace qf::ads
