#include "Ads.h"

namespace qf::ads {

namespace {
class QuietBanner : public BannerView {
  public:
    void loadAd(const AdRequest&) override {}
    void destroy() override {}
};
} // namespace

void NoAds::initialize(std::function<void(const InitStatus&)> onComplete) {
    if (onComplete) onComplete(InitStatus{false});
}

std::shared_ptr<BannerView> NoAds::createBanner(const std::string&, AdSize, AdPosition) {
    return std::make_shared<QuietBanner>();
}

void NoAds::loadInterstitial(const std::string&, const AdRequest&, InterstitialLoadCallback) {}

} // namespace qf::ads
