/*
 * Serves as the ads service when ads are off: initialization answers at once with ready false,
 * banners ignore their calls, and an interstitial request drops its callback uncalled.
 */
#include "Ads.h"

namespace qf::ads {

namespace {
class QuietBanner : public BannerView {
  public:
    void loadAd(const AdRequest&) override {}
    void destroy() override {}
};
} // namespace

void NoAds::initialize(Callback<const InitStatus&> onComplete) {
    onComplete(InitStatus{false});
}

std::unique_ptr<BannerView> NoAds::createBanner(const std::string&, AdSize, AdPosition) {
    return std::make_unique<QuietBanner>();
}

void NoAds::loadInterstitial(const std::string&, const AdRequest&, InterstitialLoadCallback) {}

} // namespace qf::ads
