#include "IntiAdmob.h"

#include "Settings.h"

#include "host/Engine.h"

using qf::ads::AdError;
using qf::ads::InterstitialAd;

IntiAdmob::IntiAdmob()
    : _bannerViewId(qf::settings::kBannerAdUnit),
      _interstitialAdId(qf::settings::kInterstitialAdUnit) {}

void IntiAdmob::start() {
    engine().ads().initialize([](const qf::ads::InitStatus&) {});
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
    // The SDK may answer on any thread; the answer is handled on the main thread.
    engine().ads().loadInterstitial(
        _interstitialAdId, request,
        qf::mainThreadCallback<std::shared_ptr<InterstitialAd>, std::optional<AdError>>(
            *this, [this](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                onInterstitialLoaded(std::move(ad), std::move(error));
            }));
}

void IntiAdmob::onInterstitialLoaded(std::shared_ptr<InterstitialAd> ad,
                                     std::optional<AdError> error) {
    if (!ad || error) {
        engine().log().error("interstitial ad failed to load an ad with error : " +
                             (error ? error->toString() : std::string()));
        return;
    }
    auto info = ad->getResponseInfo();
    engine().log().info("Interstitial ad loaded with response : " +
                        (info ? info->toString() : std::string()));
    _interstitialAd = ad;
    RegisterReloadHandler(ad);
}

void IntiAdmob::RegisterReloadHandler(const std::shared_ptr<InterstitialAd>& interstitialAd) {
    interstitialAd->addClosedHandler(qf::mainThreadCallback<>(*this, [this]() { onClosed(); }));
    interstitialAd->addFailedToOpenHandler(qf::mainThreadCallback<const AdError&>(
        *this, [this](const AdError& error) { onFailedToOpen(error); }));
}

void IntiAdmob::onClosed() {
    engine().log().info("Interstitial Ad full screen content closed.");
    LoadInterstitialAd();
}

void IntiAdmob::onFailedToOpen(const AdError& error) {
    engine().log().error("Interstitial ad failed to open full screen content with error : " +
                         error.toString());
    LoadInterstitialAd();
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
