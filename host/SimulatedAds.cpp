#include "SimulatedAds.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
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

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A web build without threads: the answers run on the calling thread, in order.
class SimulatedAds::Worker {
  public:
    void post(std::function<void()> job) { job(); }
    void waitIdle() {}
    std::thread::id id() const { return std::this_thread::get_id(); }
};
#else
// The SDK's own thread: runs the answers and events that a tick hands it, in order.
class SimulatedAds::Worker {
  public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    // Returns once every job posted so far has run to its end.
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    std::thread::id id() const { return thread_.get_id(); }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            job = nullptr; // whatever it held goes away on this thread, before idle
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is built
};
#endif

namespace {
class SimInterstitial;
}

struct SimulatedAds::Impl {
    struct PendingLoad {
        double due;
        std::string adUnitId;
        InterstitialLoadCallback onLoaded;
    };
    struct Banner {
        AdSize size;
        AdPosition position;
        bool showing = false;
        std::vector<double> loadsDue;
    };

    mutable std::mutex mutex;
    SimulatedAdsOptions options;
    double now = 0;
    int loads = 0;
    int shows = 0;
    long nextOrder = 0;
    int served = 0;
    std::optional<double> lastOpened;             // game time an interstitial last opened
    std::vector<PendingLoad> pending;             // in the order they are answered
    std::vector<std::function<void()>> events;    // for the worker, at the next tick
    std::vector<std::pair<long, Banner>> banners; // by creation order; destroyed ones leave

    Banner* banner(long id) {
        for (auto& [bid, b] : banners)
            if (bid == id) return &b;
        return nullptr;
    }
    std::vector<std::weak_ptr<SimInterstitial>> delivered;
    std::shared_ptr<SimInterstitial> shown;

    // Called by the ads themselves, without their own lock held.
    void opened(const std::shared_ptr<SimInterstitial>& ad);
    void destroyed(const SimInterstitial* ad);
};

namespace {

class SimBanner : public BannerView {
  public:
    SimBanner(std::weak_ptr<SimulatedAds::Impl> sdk, long id) : sdk_(std::move(sdk)), id_(id) {}

    void loadAd(const AdRequest&) override {
        auto sdk = sdk_.lock();
        if (!sdk) return;
        std::lock_guard<std::mutex> lock(sdk->mutex);
        if (auto* banner = sdk->banner(id_))
            banner->loadsDue.push_back(sdk->now + sdk->options.loadDelay);
    }

    void destroy() override {
        auto sdk = sdk_.lock();
        if (!sdk) return;
        std::lock_guard<std::mutex> lock(sdk->mutex);
        auto& all = sdk->banners;
        all.erase(std::remove_if(all.begin(), all.end(), [&](auto& b) { return b.first == id_; }),
                  all.end());
    }

  private:
    std::weak_ptr<SimulatedAds::Impl> sdk_;
    long id_;
};

class SimInterstitial : public InterstitialAd,
                        public std::enable_shared_from_this<SimInterstitial> {
  public:
    SimInterstitial(std::weak_ptr<SimulatedAds::Impl> sdk, std::string response)
        : sdk_(std::move(sdk)), response_(std::move(response)) {}

    bool canShowAd() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_ == Fresh;
    }

    void show() override {
        auto sdk = sdk_.lock();
        bool fresh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ == Destroyed) return;
            fresh = state_ == Fresh;
            state_ = Used;
        }
        if (!sdk) return;
        if (fresh) {
            sdk->opened(shared_from_this());
            return;
        }
        std::lock_guard<std::mutex> lock(sdk->mutex);
        auto self = shared_from_this();
        sdk->events.push_back([self] { self->fireFailedToOpen(AdError{kAlreadyShown}); });
    }

    void destroy() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ == Destroyed) return;
            state_ = Destroyed;
            closed_.clear();
            failed_.clear();
        }
        if (auto sdk = sdk_.lock()) sdk->destroyed(this);
    }

    std::optional<ResponseInfo> getResponseInfo() const override { return ResponseInfo{response_}; }

    void addClosedHandler(std::function<void()> handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != Destroyed && handler) closed_.push_back(std::move(handler));
    }

    void addFailedToOpenHandler(std::function<void(const AdError&)> handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != Destroyed && handler) failed_.push_back(std::move(handler));
    }

    // On the SDK's thread. The handlers run without the lock, so that they may use
    // the ad.
    void fireClosed() {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handlers = closed_;
        }
        for (auto& h : handlers)
            h();
    }

    void fireFailedToOpen(const AdError& error) {
        std::vector<std::function<void(const AdError&)>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handlers = failed_;
        }
        for (auto& h : handlers)
            h(error);
    }

  private:
    enum State { Fresh, Used, Destroyed };
    std::weak_ptr<SimulatedAds::Impl> sdk_;
    const std::string response_;
    mutable std::mutex mutex_;
    State state_ = Fresh;
    std::vector<std::function<void()>> closed_;
    std::vector<std::function<void(const AdError&)>> failed_;
};

} // namespace

void SimulatedAds::Impl::opened(const std::shared_ptr<SimInterstitial>& ad) {
    std::lock_guard<std::mutex> lock(mutex);
    if (options.openSucceeds && options.enabled) {
        // A newer ad opening puts the one on screen away, as a new activity would.
        shown = ad;
        ++shows;
        lastOpened = now;
        return;
    }
    events.push_back([ad] { ad->fireFailedToOpen(AdError{kOpenFailed}); });
}

void SimulatedAds::Impl::destroyed(const SimInterstitial* ad) {
    std::lock_guard<std::mutex> lock(mutex);
    // A destroyed ad leaves the screen at once, and sends no event.
    if (shown.get() == ad) shown.reset();
}

SimulatedAds::SimulatedAds(SimulatedAdsOptions options)
    : impl_(std::make_shared<Impl>()), worker_(std::make_unique<Worker>()) {
    impl_->options = options;
}

SimulatedAds::~SimulatedAds() {
    worker_.reset(); // joins; nothing is running, ticks wait for their deliveries
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->pending.clear();
    impl_->events.clear();
    impl_->shown.reset();
}

SimulatedAdsOptions SimulatedAds::options() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->options;
}

void SimulatedAds::setOptions(const SimulatedAdsOptions& options) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->options = options;
}

void SimulatedAds::initialize(std::function<void(const InitStatus&)> onComplete) {
    if (!onComplete) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    bool ready = impl_->options.enabled;
    impl_->events.push_back(
        [onComplete = std::move(onComplete), ready] { onComplete(InitStatus{ready}); });
}

std::shared_ptr<BannerView> SimulatedAds::createBanner(const std::string&, AdSize size,
                                                       AdPosition position) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    long id = impl_->nextOrder++;
    impl_->banners.push_back({id, Impl::Banner{size, position, false, {}}});
    return std::make_shared<SimBanner>(impl_, id);
}

void SimulatedAds::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                    InterstitialLoadCallback onLoaded) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    ++impl_->loads;
    // Answered by due time, and in the order asked among those due at once.
    double due = impl_->now + impl_->options.loadDelay;
    auto& pending = impl_->pending;
    auto at = pending.begin();
    while (at != pending.end() && at->due <= due)
        ++at;
    pending.insert(at, {due, adUnitId, std::move(onLoaded)});
}

AdOverlay SimulatedAds::overlay() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    AdOverlay o;
    if (impl_->options.enabled)
        for (auto& [id, banner] : impl_->banners)
            if (banner.showing) {
                o.bannerVisible = true;
                o.bannerSize = banner.size; // the newest one is on top
            }
    o.interstitialShown = impl_->shown != nullptr;
    return o;
}

bool SimulatedAds::coversGame() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shown != nullptr;
}

void SimulatedAds::closeShown() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->shown) return;
    auto ad = std::move(impl_->shown);
    impl_->shown.reset();
    impl_->events.push_back([ad] { ad->fireClosed(); });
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
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& s = *impl_;
        s.now = gameTime;
        const SimulatedAdsOptions& opt = s.options;

        for (auto& [id, banner] : s.banners) {
            auto& due = banner.loadsDue;
            auto answered =
                std::remove_if(due.begin(), due.end(), [&](double t) { return t <= gameTime; });
            // A load that fills shows the banner; one that fails leaves it as it was.
            if (answered != due.end() && opt.enabled && opt.bannerFill) banner.showing = true;
            due.erase(answered, due.end());
        }

        // Events first: they were raised before anything due now was answered.
        jobs = std::move(s.events);
        s.events.clear();

        // The loads due now are the first ones waiting.
        auto split = s.pending.begin();
        while (split != s.pending.end() && split->due <= gameTime)
            ++split;
        std::vector<Impl::PendingLoad> due(std::make_move_iterator(s.pending.begin()),
                                           std::make_move_iterator(split));
        s.pending.erase(s.pending.begin(), split);

        s.delivered.erase(
            std::remove_if(s.delivered.begin(), s.delivered.end(),
                           [](const std::weak_ptr<SimInterstitial>& w) { return w.expired(); }),
            s.delivered.end());
        for (auto& p : due) {
            if (!p.onLoaded) continue;
            bool capped =
                opt.frequencyCap > 0 && s.lastOpened && gameTime - *s.lastOpened < opt.frequencyCap;
            if (opt.enabled && opt.fill && !capped) {
                ++s.served;
                auto ad = std::make_shared<SimInterstitial>(impl_, "SimulatedAds test ad #" +
                                                                       std::to_string(s.served) +
                                                                       " for " + p.adUnitId);
                s.delivered.push_back(ad);
                jobs.push_back([cb = std::move(p.onLoaded), ad]() mutable {
                    cb(std::move(ad), std::nullopt);
                });
            } else {
                jobs.push_back([cb = std::move(p.onLoaded)] { cb(nullptr, AdError{kNoFill}); });
            }
        }
    }
    if (jobs.empty()) return;
    for (auto& job : jobs)
        worker_->post(std::move(job));
    worker_->waitIdle();
}

double SimulatedAds::nextDue() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->events.empty()) return -std::numeric_limits<double>::infinity();
    double due = impl_->pending.empty() ? std::numeric_limits<double>::infinity()
                                        : impl_->pending.front().due;
    for (auto& [id, banner] : impl_->banners)
        for (double t : banner.loadsDue)
            due = std::min(due, t);
    return due;
}

SimulatedAds::State SimulatedAds::interstitialState() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->shown) return State::Shown;
    for (auto& w : impl_->delivered)
        if (auto ad = w.lock(); ad && ad->canShowAd()) return State::Ready;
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
