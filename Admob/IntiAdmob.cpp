/*
 * Keeps a bottom banner and an interstitial supplied from the ad SDK. start() initializes the SDK,
 * then requests both without waiting for the init callback, which does nothing. The interstitial
 * runs in a cycle: post() queues the load answer, handleAdEvent() stores the ad and attaches its
 * handlers, and a close or a failed opening queues another event that loads the next one. SDK
 * callbacks share only the queue behind eventsMutex_ with the main thread; they leave the ad
 * members alone.
 */
#include "IntiAdmob.h"

#include "Settings.h"

#include "host/Engine.h"

using qf::ads::AdError;
using qf::ads::InterstitialAd;

IntiAdmob::IntiAdmob()
    : _bannerViewId(qf::settings::kBannerAdUnit),
      _interstitialAdId(qf::settings::kInterstitialAdUnit) {}

void IntiAdmob::start() {
    engine().ads().initialize({[](const qf::ads::InitStatus&) {}});
    CreateBannerView();
    LoadInterstitialAd();
}

void IntiAdmob::CreateBannerView() {
    engine().log().info("Creating banner view");
    if (_bannerView) DestroyBannerView();
    _bannerView = engine().ads().createBanner(_bannerViewId, qf::ads::AdSize::Banner(),
                                              qf::ads::AdPosition::Bottom);
    LoadAd();
}

void IntiAdmob::LoadAd() {
    if (!_bannerView) CreateBannerView();
    qf::ads::AdRequest request;
    engine().log().info("Loading banner ad.");
    _bannerView->loadAd(request);
}

void IntiAdmob::DestroyBannerView() {
    if (!_bannerView) return;
    engine().log().info("Destroying banner view.");
    _bannerView->destroy();
    _bannerView.reset();
}

void IntiAdmob::LoadInterstitialAd() {
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    engine().log().info("Loading the interstitial ad.");
    qf::ads::AdRequest request;
    engine().ads().loadInterstitial(
        _interstitialAdId, request,
        qf::ads::InterstitialLoadCallback::bind<&IntiAdmob::onLoaded>(*this));
}

// The SDK may answer on any thread: its answers are handled on the main thread.
void IntiAdmob::onLoaded(std::unique_ptr<InterstitialAd> ad, const AdError* error) {
    // The error becomes text here, so the queued event keeps no pointer to the SDK's object.
    post({AdEvent::Loaded, std::move(ad), error != nullptr,
          error ? error->toString() : std::string()});
}

void IntiAdmob::onClosed() {
    post({AdEvent::Closed, {}, false, {}});
}

void IntiAdmob::onFailedToOpen(const AdError& error) {
    post({AdEvent::FailedToOpen, {}, true, error.toString()});
}

void IntiAdmob::post(AdEvent event) {
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        events_.push_back(std::move(event));
    }
    // One task per event, posted after the lock is released; the task carries no event and takes
    // the next unhandled one from the queue.
    engine().mainThread().post([this] { handleAdEvent(); }, this);
}

namespace {
// A log line: `prefix`, then `text`.
void logLine(qf::Log& log, bool error, const char* prefix, const std::string& text) {
    std::string line = prefix;
    line += text;
    error ? log.error(line) : log.info(line);
}
} // namespace

void IntiAdmob::handleAdEvent() {
    std::unique_lock<std::mutex> lock(eventsMutex_);
    if (handled_ == events_.size()) return;
    AdEvent e = std::move(events_[handled_++]);
    // With three events queued, handled_ goes 1, 2, 3; at 3 it equals the size, so the vector is
    // emptied and counting restarts at 0.
    if (handled_ == events_.size()) {
        events_.clear();
        handled_ = 0;
    }
    // Handling calls into the SDK; an answer given inside that call would reach post() and lock
    // this non-recursive mutex a second time.
    lock.unlock();
    switch (e.kind) {
    case AdEvent::Loaded:
        // No retry here: the next ShowInterstitialAd() that finds nothing to show requests again.
        if (!e.ad || e.failed) {
            logLine(engine().log(), true,
                    "interstitial ad failed to load an ad with error : ", e.error);
            return;
        }
        if (const qf::ads::ResponseInfo* info = e.ad->getResponseInfo())
            logLine(engine().log(), false,
                    "Interstitial ad loaded with response : ", info->toString());
        else
            engine().log().info("Interstitial ad loaded with response : ");
        _interstitialAd = std::move(e.ad);
        // The handlers are added to one ad object, so each new ad needs them or closing it would
        // load no successor.
        RegisterReloadHandler(*_interstitialAd);
        return;
    case AdEvent::Closed:
        engine().log().info("Interstitial Ad full screen content closed.");
        LoadInterstitialAd();
        return;
    case AdEvent::FailedToOpen:
        logLine(engine().log(), true,
                "Interstitial ad failed to open full screen content with error : ", e.error);
        LoadInterstitialAd();
        return;
    }
}

void IntiAdmob::RegisterReloadHandler(InterstitialAd& interstitialAd) {
    interstitialAd.addClosedHandler(qf::ads::Callback<>::bind<&IntiAdmob::onClosed>(*this));
    interstitialAd.addFailedToOpenHandler(
        qf::ads::Callback<const AdError&>::bind<&IntiAdmob::onFailedToOpen>(*this));
}

void IntiAdmob::ShowInterstitialAd() {
    if (_interstitialAd && _interstitialAd->canShowAd()) {
        engine().log().info("Showing interstitial ad.");
        _interstitialAd->show();
        return;
    }
    engine().log().error("Interstitial ad is not ready yet.");
    LoadInterstitialAd();
}
