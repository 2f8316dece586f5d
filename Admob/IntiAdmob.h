// The advertising controller: a banner at the bottom and at most one interstitial
// at hand, shown after wins and on restarts, replaced after every close or failure.
#pragma once

#include "host/Ads.h"
#include "host/Scene.h"

#include <memory>
#include <string>

class IntiAdmob : public qf::Component {
  public:
    IntiAdmob();

    std::string _bannerViewId;
    std::string _interstitialAdId;
    std::shared_ptr<qf::ads::BannerView> _bannerView;
    std::shared_ptr<qf::ads::InterstitialAd> _interstitialAd;
    bool interstitialAdShowFlag = true; // the next win may show an interstitial

    void start() override;
    void CreateBannerView();
    void LoadAd();
    void DestroyBannerView();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void RegisterReloadHandler(const std::shared_ptr<qf::ads::InterstitialAd>& interstitialAd);

  private:
    void onInterstitialLoaded(std::shared_ptr<qf::ads::InterstitialAd> ad,
                              std::optional<qf::ads::AdError> error);
    void onClosed();
    void onFailedToOpen(const qf::ads::AdError& error);
};
