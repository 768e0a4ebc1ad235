#pragma once
// The ad network: a banner along the bottom edge and full-screen interstitials.
//
// This build carries no third-party advert SDK, so the network serves the game's own house
// adverts: the banner is a strip along the bottom edge, the interstitial a full-screen card that
// the player closes once it has shown for a moment. Loading takes a little simulated game time,
// so an advert asked for right before it is needed is really "not loaded yet".
//
// The settings file "ads_settings.json" in the persistent data folder is read at every
// Initialize (and by RewardedVideo::Initialize); every key is optional:
//   {"house_ads": true,          false: nothing is drawn; the calls, loading times and
//                                notifications stay the same, an interstitial closes at once
//    "fill": true,               false: nothing ever loads (no advert to serve)
//    "load_seconds": 1.5,        simulated loading time of every advert
//    "close_after_seconds": 2,   the interstitial's close button shows after this long
//    "video_seconds": 5,         length of a rewarded video
//    "rewarded_answer": "finished"}  how an unattended video ends (see RewardedVideo.h)
// A missing or malformed file leaves the defaults (a malformed one is logged).
//
// Every call is recorded (Calls(), the listener) and, in scripted runs, printed as a JSON line
// {"event":"ad","ad":"banner|interstitial|rewarded|network","call":...}. Without a window the
// adverts are not drawn unless a test switches the overlay on; an interstitial shown then is
// closed by itself after close_after_seconds, as a player would.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf {

struct HouseAdSettings {
  bool houseAds = true;
  bool fill = true;
  float loadSeconds = 1.5f;
  float closeAfterSeconds = 2.0f;
  float videoSeconds = 5.0f;
  std::string rewardedAnswer = "finished";
};

// What an advert is asked for with: the test devices that must get test adverts.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& AddTestDevice(std::string deviceId);
    AdRequest Build() const;

   private:
    std::vector<std::string> devices_;
  };
  const std::vector<std::string>& TestDevices() const { return devices_; }

 private:
  std::vector<std::string> devices_;
};

enum class AdSize {
  Banner,          // the standard fixed banner (320 x 50 on a phone)
  AdaptiveBanner,  // anchored adaptive: the full screen width, height from the orientation
};
enum class AdPosition { Bottom, Top };

class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // The banner shows by itself once loaded, unless hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool IsLoaded() const;
  bool IsHidden() const { return hidden_; }
  // Loaded, not hidden and drawn (there is a window or the overlay is on, and house ads are on).
  bool IsOnScreen() const;
  const std::string& UnitId() const { return unitId_; }
  AdSize Size() const { return size_; }

  struct Impl;

 private:
  friend struct HouseAdDriver;
  friend class AdNetwork;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  bool hidden_ = false;
  std::unique_ptr<Impl> impl_;
};

class InterstitialAd {
 public:
  enum class STATE { NONE, LOADING, LOADED, FAILED, SHOWING, CLOSED, DESTROYED };

  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Shows a loaded advert; anything else is refused (recorded, nothing shows).
  void Show();
  void Destroy();
  STATE GetState() const;
  const std::string& UnitId() const { return unitId_; }

  // Runs once when the player closes the advert.
  std::function<void()> onAdClosed;

  struct Impl;

 private:
  friend struct HouseAdDriver;
  friend class AdNetwork;
  std::string unitId_;
  std::unique_ptr<Impl> impl_;
};

class AdNetwork {
 public:
  // Starts the network with the application id; reads the settings file.
  static void Initialize(const std::string& appId);
  static bool IsInitialized();
  static const std::string& AppId();

  // The settings in force (from the file at the last Initialize); tests may change them.
  static HouseAdSettings& Settings();
  // Reads the settings file of the data folder again.
  static void ReloadSettings();

  // --- record ---
  static const std::vector<nlohmann::json>& Calls();
  static void ClearCalls();
  using Listener = std::function<void(const nlohmann::json& call)>;
  static void SetListener(Listener listener);  // nullptr removes it
  // Print the calls as event lines: on in scripted runs, off otherwise.
  static void SetEventsEnabled(bool on);

  // --- drawing ---
  // On by default when the game has a window; tests may switch it on headless.
  static void SetOverlayEnabled(bool on);
  static bool OverlayEnabled();
  // The interstitial or rewarded video on screen now, if any.
  static bool IsFullScreenAdShowing();
  // The close button of the interstitial on screen (as the player's tap); false when there is
  // none or it cannot be closed yet.
  static bool CloseInterstitial();

  // Everything back to the start (tests); live adverts stop drawing.
  static void Reset();

  // Platform internal: one recorded call.
  static void Record(nlohmann::json call);
};

}  // namespace qf
