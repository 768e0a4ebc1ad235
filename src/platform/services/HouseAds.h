#pragma once
// The house adverts behind AdNetwork, BannerView, InterstitialAd and RewardedVideo (internal to
// the platform layer): their shared state, the record of every call, the per-frame driver and
// the persistent canvas on which (with a window, or when a test asks) the banner strip, the
// interstitial card and the rewarded video are drawn above the game.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/RewardedVideo.h"
#include "platform/ui/UiText.h"

namespace qf {

class Node;
class Sprite;
class UiImage;

namespace house {

inline constexpr const char* SETTINGS_FILE = "ads_settings.json";
inline constexpr int ADS_CANVAS_SORT_ORDER = 9000;  // above the game, below the share sheet
inline constexpr size_t MAX_RECORDED_CALLS = 2000;
inline constexpr float BANNER_HEIGHT = 16;  // and so the height of the window's banner strip

struct RewardedState {
  bool initialized = false;
  std::string gameId;
  bool testMode = false;
  double defaultReadyAt = 0;
  std::map<std::string, double> readyAt;  // per placement, after a show
  bool showing = false;
  bool drawn = false;
  bool attended = false;
  std::string placement;
  double start = 0;
  std::function<void(RewardedVideo::ShowResult)> callback;
  std::optional<RewardedVideo::ShowResult> pendingAnswer;
  Node* overlay = nullptr;
  UiText* countdown = nullptr;
  UiImage* bar = nullptr;
  Node* bob = nullptr;
};

struct State {
  bool initialized = false;
  std::string appId;
  std::string language;  // empty: the system's
  HouseAdSettings settings;
  std::vector<nlohmann::json> calls;
  AdNetwork::Listener listener;
  int eventsEnabled = -1;   // -1: on in scripted runs
  int overlayEnabled = -1;  // -1: on with a window
  std::vector<BannerView*> banners;
  std::vector<InterstitialAd*> interstitials;
  Node* root = nullptr;  // the persistent canvas of the adverts
  RewardedState rv;
};

State& S();
double Now();
bool English();
const Sprite* UiSprite(const char* path);
// Adverts are drawn: house adverts are on and so is the overlay.
bool Drawn();
// Someone is there to tap the adverts: a window, or a test that switched the overlay on.
bool Attended();

// --- widgets of the adverts' canvas ---
Node* MakeRect(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec2 pos);
UiImage* MakeBox(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec2 pos,
                 Color color);
UiText* MakeLabel(Node& parent, const char* name, const std::string& text, Vec2 size, Vec2 pos,
                  Color color = {1, 1, 1, 1}, TextAlign align = TextAlign::MiddleCenter);
void MakeBadge(Node& parent, Vec2 pivot, Vec2 anchor, Vec2 pos);

// Forgets nodes of ours when they go, closed or torn down with the engine.
class NodeGuard : public Component {
 public:
  std::function<void()> onGone;
  void OnDestroy() override {
    if (onGone) onGone();
  }
};

// Destroys a node of ours; its guard is disarmed first, since its owner may be gone by the end
// of the frame, when the node really goes.
void DestroyNode(Node*& n);

// The persistent canvas of the adverts, made on first use; nullptr without an engine.
Node* Root();
std::string ResultText(RewardedVideo::ShowResult r);
// Reads the settings file of the data folder into S().settings (defaults when missing or bad).
void LoadSettingsFile();

}  // namespace house

struct BannerView::Impl {
  bool loading = false;
  bool loaded = false;
  bool failed = false;
  bool destroyed = false;
  double loadStart = 0;
  Node* strip = nullptr;
};

struct InterstitialAd::Impl {
  STATE state = STATE::NONE;
  double loadStart = 0;
  double showStart = 0;
  bool drawn = false;
  bool attended = false;
  Node* overlay = nullptr;
  Node* closeButton = nullptr;
  UiText* countdown = nullptr;
};

// The per-frame step of every advert: loading, the banner strip, the interstitial's close button
// and the rewarded video's clock.
struct HouseAdDriver {
  static void LoadStep(BannerView& b);
  static void LoadStep(InterstitialAd& ad);
  static void BannerStep(BannerView& b);
  // Whether the banner is drawn in the window's strip below the game (a bottom banner on screen).
  static bool InBannerStrip(const BannerView& b);
  static void InterstitialStep(InterstitialAd& ad);
  static void Close(InterstitialAd& ad);
  static void RewardedStep();
  static void EndVideo(RewardedVideo::ShowResult result);
  static void BuildInterstitial(InterstitialAd& ad);
  static void BuildVideo();
  static void BuildBanner(BannerView& b);
};

}  // namespace qf
