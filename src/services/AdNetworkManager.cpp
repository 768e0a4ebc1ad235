#include "services/AdNetworkManager.h"

#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"

namespace qf {

namespace {

// Forgets the service's node when the engine tears it down.
class Anchor : public Component {
 public:
  // Address of the service's own node pointer, so that the pointer can be cleared from here.
  Node** slot = nullptr;
  void OnDestroy() override {
    if (slot && *slot == GetNode()) *slot = nullptr;
  }
};

}  // namespace

std::unique_ptr<AdNetworkManager> AdNetworkManager::mInstance;

AdNetworkManager& AdNetworkManager::Instance() {
  if (!mInstance) {
    // Outlives ResetInstance, so a service made again later does not add a second shutdown hook.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      App::AddShutdownHook([] { ResetInstance(); });
    }
    mInstance.reset(new AdNetworkManager());
  }
  return *mInstance;
}

void AdNetworkManager::ResetInstance() { mInstance.reset(); }

AdNetworkManager::AdNetworkManager() {
  AdNetwork::Initialize(AppId());
  mAdNetworkManager = Scenes::PersistentRoot().CreateChild("AdNetworkManager");
  mAdNetworkManager->AddComponent<Anchor>()->slot = &mAdNetworkManager;
}

AdNetworkManager::~AdNetworkManager() {
  // The pointer is null when the engine has already destroyed the node. Otherwise the anchor is
  // detached before Destroy, so that its OnDestroy cannot write into a service that is gone.
  if (mAdNetworkManager) {
    mAdNetworkManager->GetComponent<Anchor>()->slot = nullptr;
    mAdNetworkManager->Destroy();
  }
}

const char* AdNetworkManager::AppId() {
#ifdef QF_PLATFORM_IOS
  return IOS_APP_ID;
#else
  return ANDROID_APP_ID;
#endif
}

const char* AdNetworkManager::BannerId() {
#ifdef QF_PLATFORM_IOS
  return IOS_BANNER_ID;
#else
  return ANDROID_BANNER_ID;
#endif
}

const char* AdNetworkManager::InterId() {
#ifdef QF_PLATFORM_IOS
  return IOS_INTER_ID;
#else
  return ANDROID_INTER_ID;
#endif
}

const char* AdNetworkManager::TestDeviceId() {
#ifdef QF_PLATFORM_IOS
  return IOS_TEST_DEVICE_ID;
#else
  return ANDROID_TEST_DEVICE_ID;
#endif
}

void AdNetworkManager::LoadBanner(bool isAdaptive) { RequestBanner(isAdaptive); }

void AdNetworkManager::RequestBanner(bool isAdaptive) {
  // Every boot asks for the banner, also the one after a language switch or a data reset: the
  // adverts speak the game's language from here on.
  AdNetwork::SetLanguage(Global::Instance().IsEnglish() ? "en" : "ja");
  // Only the newest banner is kept; the one of an earlier boot goes off the screen with it.
  mBannerView =
      std::make_unique<BannerView>(BannerId(), isAdaptive ? AdSize::AdaptiveBanner : AdSize::Banner,
                                   AdPosition::Bottom);
  AdRequest request = AdRequest::Builder().AddTestDevice(TestDeviceId()).Build();
  mBannerView->LoadAd(request);
}

void AdNetworkManager::ShowBanner() {
  if (mBannerView) mBannerView->Show();
}

void AdNetworkManager::HideBanner() {
  if (mBannerView) mBannerView->Hide();
}

// `throughCnt` is the number of coming ShowInterstitial calls to let pass, and it replaces
// whatever was left of the old count.
void AdNetworkManager::LoadInterstitial(int throughCnt) {
  RequestInterstitial();
  mInterstitialThroughCnt = throughCnt;
}

void AdNetworkManager::RequestInterstitial() {
  if (mInterstitial && mInterstitialCloseFlg) mInterstitial->Destroy();
  // The title opens in the same frame as the advert that ends a run: that one is still on
  // screen and must not vanish with its replacement.
  std::erase_if(mShowingOld,
                [](const auto& ad) { return ad->GetState() != InterstitialAd::STATE::SHOWING; });
  if (mInterstitial && mInterstitial->GetState() == InterstitialAd::STATE::SHOWING) {
    // Without this, closing the old advert would set the close flag for its replacement.
    mInterstitial->onAdClosed = nullptr;
    mShowingOld.push_back(std::move(mInterstitial));
  }
  mInterstitial = std::make_unique<InterstitialAd>(InterId());
  mInterstitialRequest = AdRequest::Builder().AddTestDevice(TestDeviceId()).Build();
  mInterstitial->LoadAd(mInterstitialRequest);
  mInterstitial->onAdClosed = [this] { HandleInterstitialClosed(); };
  mInterstitialCloseFlg = false;
}

bool AdNetworkManager::IsLoadedInterstitial() const {
  return mInterstitial && mInterstitial->IsLoaded();
}

// With a count of 2, two calls return false and the third shows the advert. True means the count
// had run out, not that an advert is on screen. The count then stays at 0 until the next
// LoadInterstitial.
bool AdNetworkManager::ShowInterstitial() {
  if (mInterstitialThroughCnt <= 0) {
    if (mInterstitial) mInterstitial->Show();
    return true;
  }
  --mInterstitialThroughCnt;
  return false;
}

void AdNetworkManager::HandleInterstitialClosed() { mInterstitialCloseFlg = true; }

}  // namespace qf
