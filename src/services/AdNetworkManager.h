#pragma once
// The ad network as the game uses it: the banner along the bottom edge and the full-screen
// interstitial between runs. When an interstitial may show (the play-count pacing and the ad
// guards) is the player record's and the world's business; this service only requests, reports
// and shows. Main thread only.
//
// The identifiers are build settings, one set per platform (-DQF_ADS_ANDROID_APP_ID=\"...\" and
// so on); the desktop build uses the Android set.
#include <memory>
#include <vector>

#include "platform/services/AdNetwork.h"

namespace qf {

class Node;

class AdNetworkManager {
 public:
#ifdef QF_ADS_ANDROID_APP_ID
  static constexpr const char* ANDROID_APP_ID = QF_ADS_ANDROID_APP_ID;
#else
  static constexpr const char* ANDROID_APP_ID = "house-app-android-0000000001";
#endif
#ifdef QF_ADS_ANDROID_BANNER_ID
  static constexpr const char* ANDROID_BANNER_ID = QF_ADS_ANDROID_BANNER_ID;
#else
  static constexpr const char* ANDROID_BANNER_ID = "house-banner-android-0000000001";
#endif
#ifdef QF_ADS_ANDROID_INTER_ID
  static constexpr const char* ANDROID_INTER_ID = QF_ADS_ANDROID_INTER_ID;
#else
  static constexpr const char* ANDROID_INTER_ID = "house-inter-android-0000000001";
#endif
#ifdef QF_ADS_IOS_APP_ID
  static constexpr const char* IOS_APP_ID = QF_ADS_IOS_APP_ID;
#else
  static constexpr const char* IOS_APP_ID = "house-app-ios-0000000001";
#endif
#ifdef QF_ADS_IOS_BANNER_ID
  static constexpr const char* IOS_BANNER_ID = QF_ADS_IOS_BANNER_ID;
#else
  static constexpr const char* IOS_BANNER_ID = "house-banner-ios-0000000001";
#endif
#ifdef QF_ADS_IOS_INTER_ID
  static constexpr const char* IOS_INTER_ID = QF_ADS_IOS_INTER_ID;
#else
  static constexpr const char* IOS_INTER_ID = "house-inter-ios-0000000001";
#endif
#ifdef QF_ADS_ANDROID_TEST_DEVICE_ID
  static constexpr const char* ANDROID_TEST_DEVICE_ID = QF_ADS_ANDROID_TEST_DEVICE_ID;
#else
  static constexpr const char* ANDROID_TEST_DEVICE_ID = "house-test-device-android";
#endif
#ifdef QF_ADS_IOS_TEST_DEVICE_ID
  static constexpr const char* IOS_TEST_DEVICE_ID = QF_ADS_IOS_TEST_DEVICE_ID;
#else
  static constexpr const char* IOS_TEST_DEVICE_ID = "house-test-device-ios";
#endif

  // Made on first use: starts the ad network and makes the service's persistent node.
  static AdNetworkManager& Instance();
  // Forgets the service and its adverts (tests; also when the engine shuts down).
  static void ResetInstance();

  void LoadBanner(bool isAdaptive);
  void ShowBanner();
  void HideBanner();

  void LoadInterstitial(int throughCnt);
  int GetInterstitialThroughCount() const { return mInterstitialThroughCnt; }
  bool IsLoadedInterstitial() const;
  // Shows at once when no show requests are left to skip; otherwise counts one off.
  bool ShowInterstitial();

  // For tests and the scripted runner.
  BannerView* GetBannerView() const { return mBannerView.get(); }
  InterstitialAd* GetInterstitial() const { return mInterstitial.get(); }
  bool IsInterstitialClosed() const { return mInterstitialCloseFlg; }

  // This platform's identifiers.
  static const char* AppId();
  static const char* BannerId();
  static const char* InterId();
  static const char* TestDeviceId();

  AdNetworkManager(const AdNetworkManager&) = delete;
  AdNetworkManager& operator=(const AdNetworkManager&) = delete;
  ~AdNetworkManager();

 private:
  AdNetworkManager();
  void RequestBanner(bool isAdaptive);
  void RequestInterstitial();
  void HandleInterstitialClosed();

  static std::unique_ptr<AdNetworkManager> mInstance;

  Node* mAdNetworkManager = nullptr;
  std::unique_ptr<BannerView> mBannerView;
  std::unique_ptr<InterstitialAd> mInterstitial;
  AdRequest mInterstitialRequest;
  bool mInterstitialCloseFlg = false;
  int mInterstitialThroughCnt = 0;
  // Replaced interstitials still on screen: they stay until the player closes them.
  std::vector<std::unique_ptr<InterstitialAd>> mShowingOld;
};

}  // namespace qf
