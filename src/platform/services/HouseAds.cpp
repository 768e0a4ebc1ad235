/*
 * Keeps the state that the adverts share and moves them on once a frame. Root() builds a
 * persistent canvas node carrying the driver component, which steps the registered banners, then
 * the interstitials, then the rewarded video. Without an engine there is no canvas, hence no
 * driver, and the clock reads 0. The settings read from the data folder decide whether loads
 * succeed, how long the waits last and whether adverts are drawn at all.
 */
#include "platform/services/HouseAds.h"

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/render/Resources.h"
#include "platform/services/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace qf::house {

State& S() {
  static State s;
  return s;
}

double Now() { return Engine::Exists() ? Engine::Get().gameTime : 0.0; }

bool English() {
  const std::string& lang = S().language.empty() ? System::Language() : S().language;
  // rfind from position 0 tests the prefix only: "ja" and "ja-JP" select Japanese, while "fr" or
  // any other language gets English.
  return lang.rfind("ja", 0) != 0;
}

const Sprite* UiSprite(const char* path) {
  auto sprites = Resources::LoadAllSprites(path);
  return sprites.empty() ? nullptr : sprites[0];
}

bool Drawn() { return S().settings.houseAds && AdNetwork::OverlayEnabled(); }

bool Attended() {
  // 1 forces attendance even when headless, a negative value follows the window, and 0 means
  // nobody is there even with a window.
  const int e = S().overlayEnabled;
  return e == 1 || (e < 0 && !System::IsHeadless());
}

Node* MakeRect(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec2 pos) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<UiRect>(size, pivot, anchor);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n;
}

UiImage* MakeBox(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec2 pos,
                 Color color) {
  auto* img = MakeRect(parent, name, size, pivot, anchor, pos)->AddComponent<UiImage>();
  img->SetColor(color);
  return img;
}

UiText* MakeLabel(Node& parent, const char* name, const std::string& text, Vec2 size, Vec2 pos,
                  Color color, TextAlign align) {
  // Pivot and anchor are both the centre, so pos is the offset of the label's middle from the
  // middle of its parent.
  Node* n = MakeRect(parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetText(text);
  t->SetAlign(align);
  t->SetColor(color);
  t->SetWrap(true);
  return t;
}

void MakeBadge(Node& parent, Vec2 pivot, Vec2 anchor, Vec2 pos) {
  UiImage* badge = MakeBox(parent, "AdBadge", {14, 9}, pivot, anchor, pos, {1, 0.82f, 0.2f, 1});
  badge->SetRaycastTarget(false);
  MakeLabel(*badge->GetNode(), "Label", "AD", {14, 9}, {0, 0}, {0.1f, 0.1f, 0.1f, 1});
}

// Clears the caller's pointer even if the node was null or already destroyed, so a second call
// does nothing.
void DestroyNode(Node*& n) {
  if (n && !n->IsDestroyed()) {
    if (auto* guard = n->GetComponent<NodeGuard>()) guard->onGone = nullptr;
    n->Destroy();
  }
  n = nullptr;
}

namespace {

class DriverComponent : public Component {
 public:
  void Update(float) override {
    State& s = S();
    // Copies (kept from frame to frame, so that a frame allocates nothing): a step may destroy an
    // advert's overlay, never the advert itself.
    bool strip = false;
    banners_.assign(s.banners.begin(), s.banners.end());
    for (BannerView* b : banners_) {
      // Loading goes first, so the step after it already sees a load that finished in this frame.
      HouseAdDriver::LoadStep(*b);
      HouseAdDriver::BannerStep(*b);
      strip = strip || HouseAdDriver::InBannerStrip(*b);
    }
    // A banner on screen at the bottom has its own strip of the window, below the game's
    // picture, as a phone's banner has; the game gets the room back when it goes.
    if (Engine::Exists()) Engine::Get().wantedBannerStripH = strip ? int(BANNER_HEIGHT) : 0;
    // Closing an advert runs its onAdClosed, which may construct another advert and so grow the
    // shared list; walking the copy keeps this loop's iterators valid. A new advert gets its first
    // step in the next frame.
    interstitials_.assign(s.interstitials.begin(), s.interstitials.end());
    for (InterstitialAd* ad : interstitials_) {
      HouseAdDriver::LoadStep(*ad);
      HouseAdDriver::InterstitialStep(*ad);
    }
    HouseAdDriver::RewardedStep();
  }

 private:
  std::vector<BannerView*> banners_;
  std::vector<InterstitialAd*> interstitials_;
};

}  // namespace

// Reuses the canvas while it lives and builds a new one after it was torn down, so callers should
// ask again rather than keep the pointer.
Node* Root() {
  State& s = S();
  if (s.root && !s.root->IsDestroyed()) return s.root;
  s.root = nullptr;
  if (!Engine::Exists()) return nullptr;
  // Outlives the canvas: the canvas may be rebuilt many times, but the shutdown hook is added
  // once.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    App::AddShutdownHook([] { AdNetwork::Reset(); });  // a new engine starts with no adverts
  }
  Node* root = Scenes::PersistentRoot().CreateChild("HouseAds");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->SetSortOrder(ADS_CANVAS_SORT_ORDER);
  canvas->SetDrawsInBannerStrip(true);
  root->AddComponent<DriverComponent>();
  auto* guard = root->AddComponent<NodeGuard>();
  guard->onGone = [root] {
    State& st = S();
    // The node really goes later than it is destroyed, and a newer canvas may have taken its place
    // by then; the comparison keeps that one registered.
    if (st.root == root) st.root = nullptr;  // everything drawn went with it
    if (Engine::Exists()) Engine::Get().wantedBannerStripH = 0;
  };
  s.root = root;
  return root;
}

std::string ResultText(RewardedVideo::ShowResult r) { return RewardedVideo::ResultName(r); }

void LoadSettingsFile() {
  State& s = S();
  // Reset first, so that each early return below leaves the defaults and not values from an
  // earlier read.
  s.settings = HouseAdSettings{};
  const std::string dir = Files::PersistentDataPath();
  if (dir.empty()) return;
  const std::string path = dir + "/" + SETTINGS_FILE;
  if (!Files::Exists(path)) return;
  auto bytes = Files::ReadAll(path);
  if (!bytes) {
    Log::Debug("ads: cannot read ", path, ": ", Files::LastError());
    return;
  }
  // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
  nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Debug("ads: ", path, " is not a JSON object; the default settings stay");
    return;
  }
  // Starts from the defaults. A key that is absent or has a bad value keeps its default while the
  // other keys still count.
  HouseAdSettings out;
  auto readBool = [&](const char* key, bool& v) {
    if (!j.contains(key)) return;
    if (j[key].is_boolean()) v = j[key].get<bool>();
    else Log::Debug("ads: ", key, " in ", path, " must be true or false");
  };
  auto readSeconds = [&](const char* key, float& v) {
    if (!j.contains(key)) return;
    // Both ends are allowed: 0 and 600 are taken, 601 or -1 is logged and the default stays.
    if (j[key].is_number() && j[key].get<double>() >= 0 && j[key].get<double>() <= 600) {
      v = j[key].get<float>();
    } else {
      Log::Debug("ads: ", key, " in ", path, " must be a number of seconds from 0 to 600");
    }
  };
  readBool("house_ads", out.houseAds);
  readBool("fill", out.fill);
  readSeconds("load_seconds", out.loadSeconds);
  readSeconds("close_after_seconds", out.closeAfterSeconds);
  readSeconds("video_seconds", out.videoSeconds);
  if (j.contains("rewarded_answer")) {
    // ParseResult serves only as a check here; the settings keep the text itself.
    if (j["rewarded_answer"].is_string() &&
        RewardedVideo::ParseResult(j["rewarded_answer"].get<std::string>())) {
      out.rewardedAnswer = j["rewarded_answer"].get<std::string>();
    } else {
      Log::Debug("ads: rewarded_answer in ", path, " must be finished, skipped or failed");
    }
  }
  s.settings = out;
}

}  // namespace qf::house
