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
// {"event":"ad","ad":"banner|interstitial|rewarded|network","call":...}. The adverts are drawn
// with a window and without one alike (headless pictures show what the window shows). Without a
// window nobody is there to tap them: an interstitial closes by itself after
// close_after_seconds, as a player would, and a video ends as "rewarded_answer" says; a test that
// switches the overlay on explicitly plays the player itself (SetOverlayEnabled).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/AdRequest.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"

namespace qf {

struct HouseAdSettings {
  bool houseAds = true;
  bool fill = true;
  float loadSeconds = 1.5f;
  float closeAfterSeconds = 2.0f;
  float videoSeconds = 5.0f;
  std::string rewardedAnswer = "finished";
};

class AdNetwork {
 public:
  // Starts the network with the application id; reads the settings file.
  static void Initialize(const std::string& appId);
  static bool IsInitialized();
  static const std::string& AppId();
  // The language the house adverts speak ("ja…" Japanese, anything else English): the game's
  // own, which the player may switch; empty (as at the start) for the system's.
  static void SetLanguage(std::string lang);
  static const std::string& Language();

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
  // On by default, with a window or without. Set explicitly, it also says whether a player is
  // there to close the adverts (on) or nothing is drawn at all (off).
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
