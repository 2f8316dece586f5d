#include "SimulatedAds.h"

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
    o.frequencyCap = kPlayFrequencyCap;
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
class SimInterstitial;
class SimBanner;
} // namespace

struct SimulatedAds::Impl {
    // An answer or event, raised under the lock and delivered on the SDK's thread.
    struct Event {
        enum Kind { Initialized, LoadAnswered, Closed, FailedToOpen };
        explicit Event(Kind k, long id = 0, const char* text = nullptr)
            : kind(k), ad(id), error(text) {}
        Kind kind;
        long ad = 0;                 // Closed, FailedToOpen: the ad it is about
        const char* error = nullptr; // LoadAnswered without an ad, FailedToOpen
        bool ready = false;          // Initialized
        Callback<const InitStatus&> onInit;
        InterstitialLoadCallback onLoaded;
        std::unique_ptr<InterstitialAd> loaded; // LoadAnswered with an ad
    };
    struct PendingLoad {
        double due;
        std::string adUnitId;
        InterstitialLoadCallback onLoaded;
    };
    struct Banner {
        long id;
        AdSize size;
        bool showing = false;
        std::vector<double> loadsDue;
        SimBanner* handle = nullptr;
    };
    // A delivered interstitial until it is destroyed, or until neither its handle nor
    // the screen nor an event needs it any more.
    struct Ad {
        long id;
        SimInterstitial* handle;
        // Its event handlers in the order added, each for the closed event or the
        // failed-to-open one.
        struct Handler {
            Callback<> closed;
            Callback<const AdError&> failed;
        };
        std::vector<Handler> handlers;
    };

    mutable std::mutex mutex;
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
    std::vector<Banner> banners;      // by creation order; destroyed ones leave
    std::vector<Ad> ads;

    Banner* banner(long id) {
        for (Banner& b : banners)
            if (b.id == id) return &b;
        return nullptr;
    }
    Ad* ad(long id) {
        for (Ad& a : ads)
            if (a.id == id) return &a;
        return nullptr;
    }
    void raise(Event::Kind kind, long id, const char* error) {
        events.emplace_back(kind, id, error);
    }

    // Under the lock: a handle's show (`fresh`: not shown before) and destroy.
    void show(long id, bool fresh);
    void destroy(long id);
    // On the SDK's thread, without the lock: runs the batch's callbacks in order.
    void deliver(std::vector<Event>& batch);
};

namespace {

// The SDK's lock, while the SDK is there.
std::unique_lock<std::mutex> lockSdk(SimulatedAds::Impl* sdk) {
    return sdk ? std::unique_lock<std::mutex>(sdk->mutex) : std::unique_lock<std::mutex>();
}

class SimBanner : public BannerView {
  public:
    SimBanner(SimulatedAds::Impl* owner, long id) : sdk(owner), id_(id) {}
    ~SimBanner() override {
        auto lock = lockSdk(sdk);
        if (auto* b = sdk ? sdk->banner(id_) : nullptr) b->handle = nullptr;
    }

    void loadAd(const AdRequest&) override {
        auto lock = lockSdk(sdk);
        if (auto* b = sdk ? sdk->banner(id_) : nullptr)
            b->loadsDue.push_back(sdk->now + sdk->options.loadDelay);
    }

    void destroy() override {
        auto lock = lockSdk(sdk);
        if (!sdk) return;
        auto& all = sdk->banners;
        all.erase(std::remove_if(all.begin(), all.end(), [&](auto& b) { return b.id == id_; }),
                  all.end());
    }

    SimulatedAds::Impl* sdk; // none once the SDK has gone

  private:
    long id_;
};

class SimInterstitial : public InterstitialAd {
  public:
    enum State { Fresh, Used, Destroyed };

    SimInterstitial(SimulatedAds::Impl* owner, long id, std::string response)
        : sdk(owner), id_(id), response_{std::move(response)} {}
    ~SimInterstitial() override {
        auto lock = lockSdk(sdk);
        if (auto* a = sdk ? sdk->ad(id_) : nullptr) a->handle = nullptr;
    }

    bool canShowAd() const override {
        auto lock = lockSdk(sdk);
        return state == Fresh;
    }

    void show() override {
        auto lock = lockSdk(sdk);
        if (state == Destroyed) return;
        bool fresh = state == Fresh;
        state = Used;
        if (sdk) sdk->show(id_, fresh);
    }

    void destroy() override {
        auto lock = lockSdk(sdk);
        if (state == Destroyed) return;
        state = Destroyed;
        if (sdk) sdk->destroy(id_);
    }

    const ResponseInfo* getResponseInfo() const override { return &response_; }

    void addClosedHandler(Callback<> handler) override {
        auto lock = lockSdk(sdk);
        if (auto* a = sdk && handler.fn ? sdk->ad(id_) : nullptr)
            a->handlers.push_back({handler, {}});
    }

    void addFailedToOpenHandler(Callback<const AdError&> handler) override {
        auto lock = lockSdk(sdk);
        if (auto* a = sdk && handler.fn ? sdk->ad(id_) : nullptr)
            a->handlers.push_back({{}, handler});
    }

    SimulatedAds::Impl* sdk; // none once the SDK has gone
    State state = Fresh;     // under the SDK's lock while there is one

  private:
    long id_;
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
    // A destroyed ad leaves the screen at once, and sends no event.
    if (shown == id) shown = 0;
    ads.erase(std::remove_if(ads.begin(), ads.end(), [id](const Ad& a) { return a.id == id; }),
              ads.end());
}

void SimulatedAds::Impl::deliver(std::vector<Event>& batch) {
    for (Event& e : batch) {
        AdError error{e.error ? e.error : ""};
        if (e.kind == Event::Initialized) {
            e.onInit(InitStatus{e.ready});
        } else if (e.kind == Event::LoadAnswered) {
            e.onLoaded(std::move(e.loaded), e.error ? &error : nullptr);
        } else {
            // The handlers run without the lock, so that they may use the ad.
            std::vector<Ad::Handler> handlers;
            {
                std::lock_guard<std::mutex> lock(mutex);
                Ad* a = ad(e.ad);
                if (!a) continue;
                handlers = a->handlers;
            }
            for (const Ad::Handler& h : handlers)
                e.kind == Event::Closed ? h.closed() : h.failed(error);
        }
    }
    batch.clear(); // whatever the answers held goes away on this thread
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
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (Impl::Ad& a : impl_->ads)
        if (a.handle) a.handle->sdk = nullptr;
    for (Impl::Banner& b : impl_->banners)
        if (b.handle) b.handle->sdk = nullptr;
}

SimulatedAdsOptions SimulatedAds::options() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->options;
}

void SimulatedAds::setOptions(const SimulatedAdsOptions& options) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->options = options;
}

void SimulatedAds::initialize(Callback<const InitStatus&> onComplete) {
    if (!onComplete.fn) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl::Event e(Impl::Event::Initialized);
    e.ready = impl_->options.enabled;
    e.onInit = onComplete;
    impl_->events.push_back(std::move(e));
}

std::unique_ptr<BannerView> SimulatedAds::createBanner(const std::string&, AdSize size,
                                                       AdPosition) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    long id = impl_->nextId++;
    auto handle = std::make_unique<SimBanner>(impl_.get(), id);
    impl_->banners.push_back({id, size, false, {}, handle.get()});
    return handle;
}

void SimulatedAds::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                    InterstitialLoadCallback onLoaded) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    ++impl_->loads;
    // Answered by due time, and in the order asked among those due at once.
    auto& pending = impl_->pending;
    pending.push_back({impl_->now + impl_->options.loadDelay, adUnitId, onLoaded});
    for (size_t i = pending.size() - 1; i > 0 && pending[i - 1].due > pending[i].due; --i)
        std::swap(pending[i - 1], pending[i]);
}

void SimulatedAds::forget(const void* context) {
    // What was asked still runs its course (a load is answered, and counted as served
    // if it fills); only the calls go.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& s = *impl_;
    for (Impl::PendingLoad& p : s.pending)
        if (p.onLoaded.context == context) p.onLoaded = {};
    for (Impl::Event& e : s.events)
        if (e.onInit.context == context) e.onInit = {};
    for (Impl::Ad& a : s.ads) {
        for (Impl::Ad::Handler& h : a.handlers) {
            if (h.closed.context == context) h.closed = {};
            if (h.failed.context == context) h.failed = {};
        }
    }
}

AdOverlay SimulatedAds::overlay() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    AdOverlay o;
    if (impl_->options.enabled)
        for (const Impl::Banner& banner : impl_->banners)
            if (banner.showing) {
                o.bannerVisible = true;
                o.bannerSize = banner.size; // the newest one is on top
            }
    o.interstitialShown = impl_->shown != 0;
    return o;
}

bool SimulatedAds::coversGame() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shown != 0;
}

void SimulatedAds::closeShown() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->shown) return;
    impl_->raise(Impl::Event::Closed, impl_->shown, nullptr);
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

void SimulatedAds::drawOverlay(int w, int h, Emitter& out) const {
    AdOverlay ad = overlay();
    float s = dpScale(w, h);
    if (ad.bannerVisible) {
        PixelRect b = bannerRect(w, h);
        out.push({DrawCmd::Kind::Rect, b, {0.93f, 0.93f, 0.90f, 1}, 0, {}, 0, false});
        out.push({DrawCmd::Kind::Rect,
                  {b.x, b.y, b.w, nearest(2 * s)},
                  {0.75f, 0.75f, 0.72f, 1},
                  0,
                  {},
                  0,
                  false});
        DrawCmd t{DrawCmd::Kind::Text,
                  b,
                  {0.25f, 0.25f, 0.25f, 1},
                  0,
                  "Test Ad \xC2\xB7 banner 320\xC3\x97"
                  "50",
                  nearest(16 * s),
                  false};
        out.push(t);
    }
    if (ad.interstitialShown) {
        PixelRect full{0, 0, static_cast<float>(w), static_cast<float>(h)};
        out.push({DrawCmd::Kind::Rect, full, {0.12f, 0.13f, 0.16f, 1}, 0, {}, 0, false});
        PixelRect mid{0, static_cast<float>(h) * 0.40f, static_cast<float>(w), nearest(40 * s)};
        out.push({DrawCmd::Kind::Text, mid, {1, 1, 1, 1}, 0, "Test Ad", nearest(34 * s), true});
        PixelRect sub{0, static_cast<float>(h) * 0.40f + nearest(44 * s), static_cast<float>(w),
                      nearest(24 * s)};
        out.push({DrawCmd::Kind::Text,
                  sub,
                  {0.8f, 0.8f, 0.8f, 1},
                  0,
                  "interstitial \xC2\xB7 tap \xC3\x97 to close",
                  nearest(17 * s),
                  false});
        PixelRect x = adCloseRect(w, h);
        out.push({DrawCmd::Kind::Rect, x, {1, 1, 1, 1}, nearest(x.w * 0.5f), {}, 0, false});
        out.push(
            {DrawCmd::Kind::Text, x, {0.1f, 0.1f, 0.1f, 1}, 0, "\xC3\x97", nearest(28 * s), true});
    }
}

bool SimulatedAds::takeTouches(std::vector<Touch>& touches, int w, int h, bool bannerTakes) {
    if (coversGame()) {
        PixelRect close = adCloseRect(w, h);
        for (const Touch& t : touches)
            if (t.phase == TouchPhase::Began && close.contains(t.x, t.y)) {
                closeShown();
                break;
            }
        return true;
    }
    if (bannerTakes && overlay().bannerVisible) {
        PixelRect banner = bannerRect(w, h);
        touches.erase(
            std::remove_if(touches.begin(), touches.end(),
                           [&banner](const Touch& t) { return banner.contains(t.x, t.y); }),
            touches.end());
    }
    return false;
}

void SimulatedAds::tick(double gameTime) {
    std::vector<Impl::Event> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& s = *impl_;
        s.now = gameTime;
        const SimulatedAdsOptions& opt = s.options;

        for (Impl::Banner& banner : s.banners) {
            // A load that fills shows the banner; one that fails leaves it as it was.
            if (std::erase_if(banner.loadsDue, [&](double t) { return t <= gameTime; }) &&
                opt.enabled && opt.bannerFill)
                banner.showing = true;
        }

        // Ads that nothing can reach any more go.
        std::erase_if(s.ads, [&s](const Impl::Ad& a) {
            return !a.handle && a.id != s.shown &&
                   std::none_of(s.events.begin(), s.events.end(),
                                [&a](const Impl::Event& e) { return e.ad == a.id; });
        });

        // Events first: they were raised before anything due now was answered.
        batch = std::move(s.events);
        s.events.clear();

        // The loads due now are the first ones waiting.
        auto split = s.pending.begin();
        for (; split != s.pending.end() && split->due <= gameTime; ++split) {
            bool capped = opt.frequencyCap > 0 && gameTime - s.lastOpened < opt.frequencyCap;
            bool fills = opt.enabled && opt.fill && !capped;
            if (fills) ++s.served;
            if (!split->onLoaded.fn) continue; // forgotten: answered to no one
            Impl::Event e(Impl::Event::LoadAnswered);
            e.onLoaded = split->onLoaded;
            if (fills) {
                long id = s.nextId++;
                auto ad = std::make_unique<SimInterstitial>(impl_.get(), id,
                                                            "SimulatedAds test ad #" +
                                                                std::to_string(s.served) + " for " +
                                                                split->adUnitId);
                s.ads.push_back({id, ad.get(), {}});
                e.loaded = std::move(ad);
            } else {
                e.error = kNoFill;
            }
            batch.push_back(std::move(e));
        }
        s.pending.erase(s.pending.begin(), split);
    }
    if (!batch.empty()) worker_->run(batch);
}

double SimulatedAds::nextDue() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->events.empty()) return -std::numeric_limits<double>::infinity();
    double due = impl_->pending.empty() ? std::numeric_limits<double>::infinity()
                                        : impl_->pending.front().due;
    for (const Impl::Banner& banner : impl_->banners)
        for (double t : banner.loadsDue)
            due = std::min(due, t);
    return due;
}

SimulatedAds::State SimulatedAds::interstitialState() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->shown) return State::Shown;
    for (const Impl::Ad& a : impl_->ads)
        if (a.handle && a.handle->state == SimInterstitial::Fresh) return State::Ready;
    if (!impl_->pending.empty()) return State::Loading;
    return State::None;
}

int SimulatedAds::loads() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->loads;
}

int SimulatedAds::shows() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shows;
}

bool SimulatedAds::bannerShown() const {
    return overlay().bannerVisible;
}

std::thread::id SimulatedAds::sdkThread() const {
    return worker_->id();
}

} // namespace qf::ads
