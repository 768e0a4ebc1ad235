// The house adverts behind AdNetwork and RewardedVideo: simulated loading, the record of every
// call, and (with a window, or when a test asks) the banner strip, the interstitial card and the
// rewarded video drawn on a canvas of their own above the game.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "platform/AdNetwork.h"
#include "platform/App.h"
#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/RewardedVideo.h"
#include "platform/Scenes.h"
#include "platform/System.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/UiText.h"

namespace qf {

namespace {

// Looked up in the persistent data folder by LoadSettingsFile; without the file the defaults of
// HouseAdSettings apply.
constexpr const char* SETTINGS_FILE = "ads_settings.json";
constexpr int ADS_CANVAS_SORT_ORDER = 9000;  // above the game, below the share sheet
// Once the list holds this many entries, Record drops the oldest before it adds another, so
// Calls() is a sliding window and not the whole history.
constexpr size_t MAX_RECORDED_CALLS = 2000;
constexpr float BANNER_HEIGHT = 16;

// There is one of these for the whole program, so two videos cannot run at once, whatever their
// placements.
struct RewardedState {
  bool initialized = false;
  std::string gameId;
  bool testMode = false;
  // Game time from which a placement without an entry of its own in readyAt may show.
  double defaultReadyAt = 0;
  std::map<std::string, double> readyAt;  // per placement, after a show
  bool showing = false;
  // Taken from Drawn() when the show starts, so switching the overlay during a video does not
  // change how that video ends.
  bool drawn = false;
  std::string placement;
  double start = 0;
  std::function<void(RewardedVideo::ShowResult)> callback;
  // An answer given while no video runs. The next Show that is ready uses it up; a refused Show
  // leaves it in place.
  std::optional<RewardedVideo::ShowResult> pendingAnswer;
  // The node tree owns the overlay, and the three pointers below lead into it, so they must be
  // cleared whenever it goes.
  Node* overlay = nullptr;
  UiText* countdown = nullptr;
  UiImage* bar = nullptr;
  Node* bob = nullptr;
};

struct State {
  bool initialized = false;
  std::string appId;
  HouseAdSettings settings;
  std::vector<nlohmann::json> calls;
  AdNetwork::Listener listener;
  int eventsEnabled = -1;   // -1: on in scripted runs
  int overlayEnabled = -1;  // -1: on with a window
  // Not owned: the constructors of the adverts add themselves and the destructors take themselves
  // out.
  std::vector<BannerView*> banners;
  std::vector<InterstitialAd*> interstitials;
  Node* root = nullptr;  // the persistent canvas of the adverts
  RewardedState rv;
};

// Built on first use. An advert's constructor calls this, so the state is complete before the
// advert is and, for static adverts, is destroyed after it.
State& S() {
  static State s;
  return s;
}

// Without an engine the clock stands at 0, so a load with a positive loadSeconds does not finish
// until an engine runs.
double Now() { return Engine::Exists() ? Engine::Get().gameTime : 0.0; }

// Only the start of the tag counts: "ja" and "ja-JP" give Japanese texts, while "fr" gets the
// English ones.
bool English() { return System::Language().rfind("ja", 0) != 0; }

// Null when nothing is found under the path; the builders then put a text label in the picture's
// place.
const Sprite* UiSprite(const char* path) {
  auto sprites = Resources::LoadAllSprites(path);
  return sprites.empty() ? nullptr : sprites[0];
}

// BannerStep asks this every frame, so a banner follows a change of setting at once. Interstitials
// and videos ask once, when their show begins.
bool Drawn() { return S().settings.houseAds && AdNetwork::OverlayEnabled(); }

// --------------------------------------------------------------------------- widgets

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

// Pivot and anchor are both the middle, so pos is the offset of the label's centre from the
// parent's centre.
UiText* MakeLabel(Node& parent, const char* name, const std::string& text, Vec2 size, Vec2 pos,
                  Color color = {1, 1, 1, 1}, TextAlign align = TextAlign::MiddleCenter) {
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
  // Keeps the badge's box from catching presses; on the banner they are meant for the button of
  // the strip behind it.
  badge->SetRaycastTarget(false);
  MakeLabel(*badge->GetNode(), "Label", "AD", {14, 9}, {0, 0}, {0.1f, 0.1f, 0.1f, 1});
}

// Forgets nodes of ours when they go, closed or torn down with the engine.
class NodeGuard : public Component {
 public:
  // Empty means disarmed: the node then goes without telling anyone.
  std::function<void()> onGone;
  void OnDestroy() override {
    if (onGone) onGone();
  }
};

// Destroys a node of ours; its guard is disarmed first, since its owner may be gone by the end
// of the frame, when the node really goes.
void DestroyNode(Node*& n) {
  if (n && !n->IsDestroyed()) {
    if (auto* guard = n->GetComponent<NodeGuard>()) guard->onGone = nullptr;
    n->Destroy();
  }
  // The caller's own pointer is cleared even if the node was already destroyed, so a second call
  // does nothing. Pointers to children of the node are not touched and are the caller's to clear.
  n = nullptr;
}

Node* Root();

}  // namespace

// ----------------------------------------------------------------------------- adverts' state

struct BannerView::Impl {
  // At most one of loading, loaded and failed is set: LoadAd starts with loading, and LoadStep
  // swaps it for one of the other two.
  bool loading = false;
  bool loaded = false;
  bool failed = false;
  bool destroyed = false;
  double loadStart = 0;
  Node* strip = nullptr;
};

struct InterstitialAd::Impl {
  // Runs from NONE through LOADING to LOADED or FAILED, then SHOWING and CLOSED. LoadAd may start
  // it again from any state but SHOWING and DESTROYED, and DESTROYED is final.
  STATE state = STATE::NONE;
  double loadStart = 0;
  double showStart = 0;
  bool drawn = false;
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
  static void InterstitialStep(InterstitialAd& ad);
  static void Close(InterstitialAd& ad);
  static void RewardedStep();
  static void EndVideo(RewardedVideo::ShowResult result);
  static void BuildInterstitial(InterstitialAd& ad);
  static void BuildVideo();
  static void BuildBanner(BannerView& b);
};

namespace {

class DriverComponent : public Component {
 public:
  void Update(float) override {
    State& s = S();
    // Copies: a step may destroy an advert's overlay, never the advert itself.
    for (BannerView* b : std::vector<BannerView*>(s.banners)) {
      // Loading goes first, so a banner whose load ends in this frame is also built in this frame.
      HouseAdDriver::LoadStep(*b);
      HouseAdDriver::BannerStep(*b);
    }
    // InterstitialStep can run the game's onAdClosed, which may create another advert; looping
    // over a copy keeps the iteration valid when the list grows.
    for (InterstitialAd* ad : std::vector<InterstitialAd*>(s.interstitials)) {
      HouseAdDriver::LoadStep(*ad);
      HouseAdDriver::InterstitialStep(*ad);
    }
    HouseAdDriver::RewardedStep();
  }
};

// Makes the canvas on demand and returns the same one while it lives. The canvas also carries the
// DriverComponent, which is why loads and shows call this even when they ignore the result:
// without it nothing steps them each frame. Returns null when there is no engine.
Node* Root() {
  State& s = S();
  if (s.root && !s.root->IsDestroyed()) return s.root;
  s.root = nullptr;
  if (!Engine::Exists()) return nullptr;
  // Outlives the root, which may be made many times in one process, so the hook is registered only
  // for the first.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    App::AddShutdownHook([] { AdNetwork::Reset(); });  // a new engine starts with no adverts
  }
  Node* root = Scenes::PersistentRoot().CreateChild("HouseAds");
  root->AddComponent<Canvas>()->SetSortOrder(ADS_CANVAS_SORT_ORDER);
  root->AddComponent<DriverComponent>();
  auto* guard = root->AddComponent<NodeGuard>();
  guard->onGone = [root] {
    State& st = S();
    // A replaced root can go after its successor was stored; the comparison keeps the old one's
    // guard from clearing the new pointer.
    if (st.root == root) st.root = nullptr;  // everything drawn went with it
  };
  s.root = root;
  return root;
}

std::string ResultText(RewardedVideo::ShowResult r) { return RewardedVideo::ResultName(r); }

void LoadSettingsFile() {
  State& s = S();
  // Defaults come first, so every early return below leaves them in force. Changes made through
  // Settings() are lost on each reload.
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
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
  // catches, instead of a throw.
  nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Debug("ads: ", path, " is not a JSON object; the default settings stay");
    return;
  }
  // Starts from the defaults and is filled key by key, so a bad value costs only its own setting
  // and the good ones still apply.
  HouseAdSettings out;
  auto readBool = [&](const char* key, bool& v) {
    if (!j.contains(key)) return;
    if (j[key].is_boolean()) v = j[key].get<bool>();
    else Log::Debug("ads: ", key, " in ", path, " must be true or false");
  };
  // Both ends are allowed: 0 and 600 are taken, while -1, 601 or "5" in quotes are logged and the
  // default stays.
  auto readSeconds = [&](const char* key, float& v) {
    if (!j.contains(key)) return;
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
  // Kept as text and parsed again when a video ends. The match is exact, so "skipped" is accepted
  // and "Skipped" is not.
  if (j.contains("rewarded_answer")) {
    if (j["rewarded_answer"].is_string() &&
        RewardedVideo::ParseResult(j["rewarded_answer"].get<std::string>())) {
      out.rewardedAnswer = j["rewarded_answer"].get<std::string>();
    } else {
      Log::Debug("ads: rewarded_answer in ", path, " must be finished, skipped or failed");
    }
  }
  s.settings = out;
}

}  // namespace

// ------------------------------------------------------------------------------- AdRequest

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
  devices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest AdRequest::Builder::Build() const {
  AdRequest r;
  r.devices_ = devices_;
  return r;
}

// ------------------------------------------------------------------------------ BannerView

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position), impl_(std::make_unique<Impl>()) {
  // The driver reaches the view through this address, so it has to be taken out again before the
  // object goes.
  S().banners.push_back(this);
  AdNetwork::Record({{"ad", "banner"},
                     {"call", "create"},
                     {"unit", unitId_},
                     {"size", size == AdSize::AdaptiveBanner ? "adaptive" : "standard"},
                     {"position", position == AdPosition::Bottom ? "bottom" : "top"}});
}

BannerView::~BannerView() {
  // The guard on the strip holds a plain pointer to impl_, which dies with this object, so the
  // strip must be let go through DestroyNode and not left to the canvas.
  DestroyNode(impl_->strip);
  auto& v = S().banners;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void BannerView::LoadAd(const AdRequest& request) {
  if (impl_->destroyed) return;
  impl_->loading = true;
  // Loading again takes the old advert off the screen: with loaded false, the next BannerStep
  // removes the strip until the new load is through.
  impl_->loaded = impl_->failed = false;
  impl_->loadStart = Now();
  Root();
  AdNetwork::Record({{"ad", "banner"}, {"call", "load"}, {"unit", unitId_},
                     {"test_devices", request.TestDevices()}});
}

void BannerView::Show() {
  // Only the wish is noted here, so this may come before the load has finished; BannerStep builds
  // the strip once both hold.
  hidden_ = false;
  AdNetwork::Record({{"ad", "banner"}, {"call", "show"}, {"unit", unitId_}});
}

void BannerView::Hide() {
  hidden_ = true;
  // Removed right here and not at the driver's next step, so nothing of it is left to a later
  // frame's decision.
  DestroyNode(impl_->strip);
  AdNetwork::Record({{"ad", "banner"}, {"call", "hide"}, {"unit", unitId_}});
}

void BannerView::Destroy() {
  if (impl_->destroyed) return;
  impl_->destroyed = true;
  impl_->loading = impl_->loaded = false;
  DestroyNode(impl_->strip);
  AdNetwork::Record({{"ad", "banner"}, {"call", "destroy"}, {"unit", unitId_}});
}

bool BannerView::IsLoaded() const {
  // Brings the load up to date first, so the answer is right even if the driver has not run yet in
  // this frame. This const query can therefore change the state and record "loaded" or
  // "failed_to_load".
  HouseAdDriver::LoadStep(const_cast<BannerView&>(*this));
  return impl_->loaded;
}

// Uses the same conditions as BannerStep but not the strip itself, so it can be true shortly
// before the strip is built.
bool BannerView::IsOnScreen() const { return IsLoaded() && !hidden_ && Drawn(); }

void HouseAdDriver::LoadStep(BannerView& b) {
  BannerView::Impl& i = *b.impl_;
  // The setting is read anew at each step, so changing it affects a load under way. With a start
  // at 10 and loadSeconds 2, the load ends at the first step where Now() is 12 or more.
  if (!i.loading || Now() < i.loadStart + S().settings.loadSeconds) return;
  i.loading = false;
  // The fill setting alone decides the outcome. After a failure nothing tries again until the game
  // calls LoadAd.
  i.loaded = S().settings.fill;
  i.failed = !i.loaded;
  AdNetwork::Record({{"ad", "banner"}, {"call", i.loaded ? "loaded" : "failed_to_load"},
                     {"unit", b.unitId_}});
}

void HouseAdDriver::BannerStep(BannerView& b) {
  BannerView::Impl& i = *b.impl_;
  // Compares what should be there with what is, and builds or removes to match. If the strip is
  // destroyed from elsewhere, its guard clears the pointer and a later step builds it anew.
  const bool want = i.loaded && !b.hidden_ && Drawn();
  if (want && !i.strip) BuildBanner(b);
  if (!want && i.strip) DestroyNode(i.strip);
}

void HouseAdDriver::BuildBanner(BannerView& b) {
  Node* root = Root();
  if (!root) return;
  const bool eng = English();
  const bool bottom = b.position_ == AdPosition::Bottom;
  const float width = b.size_ == AdSize::AdaptiveBanner ? 200 : 178;
  // Pivot and anchor share the same edge, 0 for the bottom and 1 for the top, so the strip lies
  // flush against it.
  Node* strip = MakeRect(*root, "AdBanner", {width, BANNER_HEIGHT}, {0.5f, bottom ? 0.0f : 1.0f},
                         {0.5f, bottom ? 0.0f : 1.0f}, {0, 0});
  strip->AddComponent<UiImage>()->SetColor({0.1f, 0.16f, 0.34f, 1});
  MakeBox(*strip, "Rule", {width, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {1, 0.82f, 0.2f, 1})
      ->SetRaycastTarget(false);
  MakeBadge(*strip, {0, 0.5f}, {0, 0.5f}, {3, 0});
  // Leaves room for the badge. With width 178 the text is 156 wide and centred 9 right of the
  // middle, so it runs from 20 to 176, while the badge takes 3 to 17.
  MakeLabel(*strip, "Text", eng ? "Quilby Fardon: how high can you climb?" : "どこまで登れる？クイルビーファードン",
            {width - 22, 10}, {9, 0}, {1, 0.95f, 0.8f, 1}, TextAlign::MiddleLeft)
      ->SetWrap(false);
  auto* button = strip->AddComponent<UiButton>();
  // The click handler gets its own copy of the unit id, so it does not depend on the view.
  const std::string unit = b.unitId_;
  button->onClick = [unit] { AdNetwork::Record({{"ad", "banner"}, {"call", "click"}, {"unit", unit}}); };
  BannerView::Impl* impl = b.impl_.get();
  auto* guard = strip->AddComponent<NodeGuard>();
  guard->onGone = [impl, strip] {
    // Clears the pointer only if it still names this strip, so a strip built since then is left
    // alone.
    if (impl->strip == strip) impl->strip = nullptr;
  };
  b.impl_->strip = strip;
}

// -------------------------------------------------------------------------- InterstitialAd

InterstitialAd::InterstitialAd(std::string unitId)
    : unitId_(std::move(unitId)), impl_(std::make_unique<Impl>()) {
  S().interstitials.push_back(this);
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "create"}, {"unit", unitId_}});
}

InterstitialAd::~InterstitialAd() {
  DestroyNode(impl_->overlay);
  auto& v = S().interstitials;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void InterstitialAd::LoadAd(const AdRequest& request) {
  // A load during a show would move the state off SHOWING; Close would then return early and
  // onAdClosed would not run for that show.
  if (impl_->state == STATE::DESTROYED || impl_->state == STATE::SHOWING) return;
  impl_->state = STATE::LOADING;
  impl_->loadStart = Now();
  Root();
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "load"}, {"unit", unitId_},
                     {"test_devices", request.TestDevices()}});
}

bool InterstitialAd::IsLoaded() const {
  HouseAdDriver::LoadStep(const_cast<InterstitialAd&>(*this));
  return impl_->state == STATE::LOADED;
}

InterstitialAd::STATE InterstitialAd::GetState() const {
  HouseAdDriver::LoadStep(const_cast<InterstitialAd&>(*this));
  return impl_->state;
}

void InterstitialAd::Show() {
  // Each show needs a load of its own: after a close the state is CLOSED, so a second Show without
  // LoadAd is refused and only recorded.
  if (!IsLoaded()) {
    AdNetwork::Record({{"ad", "interstitial"}, {"call", "show_refused"}, {"unit", unitId_},
                       {"reason", "not loaded"}});
    return;
  }
  Root();
  impl_->state = STATE::SHOWING;
  impl_->showStart = Now();
  impl_->drawn = Drawn();
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "show"}, {"unit", unitId_}});
  if (!S().settings.houseAds) {
    // The state must already be SHOWING for Close to act. onAdClosed runs before Show returns in
    // this case.
    HouseAdDriver::Close(*this);  // nothing to look at: closed at once
    return;
  }
  // If the card is not drawn, or no root can be had, the overlay stays null and InterstitialStep
  // closes the advert after the wait.
  if (impl_->drawn) HouseAdDriver::BuildInterstitial(*this);
}

void InterstitialAd::Destroy() {
  if (impl_->state == STATE::DESTROYED) return;
  // Destroying an advert while it shows does not call onAdClosed, because Close acts only on
  // SHOWING.
  impl_->state = STATE::DESTROYED;
  DestroyNode(impl_->overlay);
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "destroy"}, {"unit", unitId_}});
}

void HouseAdDriver::LoadStep(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  if (i.state != InterstitialAd::STATE::LOADING) return;
  if (Now() < i.loadStart + S().settings.loadSeconds) return;
  i.state = S().settings.fill ? InterstitialAd::STATE::LOADED : InterstitialAd::STATE::FAILED;
  AdNetwork::Record({{"ad", "interstitial"},
                     {"call", S().settings.fill ? "loaded" : "failed_to_load"},
                     {"unit", ad.unitId_}});
}

void HouseAdDriver::Close(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  // The button, CloseInterstitial and the per-frame step can all end up here; this check makes
  // sure a show is closed, recorded and reported once.
  if (i.state != InterstitialAd::STATE::SHOWING) return;
  i.state = InterstitialAd::STATE::CLOSED;
  DestroyNode(i.overlay);
  // DestroyNode disarmed the guard that would have cleared these, so it has to be done by hand
  // before the overlay's children go.
  i.closeButton = nullptr;
  i.countdown = nullptr;
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "closed"}, {"unit", ad.unitId_}});
  // Comes last, with the state already CLOSED, so the game may call LoadAd from inside it; during
  // SHOWING that call would be ignored.
  if (ad.onAdClosed) ad.onAdClosed();
}

void HouseAdDriver::InterstitialStep(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  if (i.state != InterstitialAd::STATE::SHOWING) return;
  const double shown = Now() - i.showStart;
  const double wait = S().settings.closeAfterSeconds;
  if (!i.drawn || !i.overlay) {
    // Nobody to look at it: the simulated player closes it once it may be closed.
    if (shown >= wait) Close(ad);
    return;
  }
  const bool closable = shown >= wait;
  // The countdown and the button take turns. With a wait of 5 and 3.2 seconds shown, the text is 2
  // (1.8 rounded up) and the button is hidden; from 5 on the button is there and the text is not.
  if (i.closeButton) i.closeButton->SetActive(closable);
  if (i.countdown) {
    i.countdown->GetNode()->SetActive(!closable);
    i.countdown->SetText(std::to_string(static_cast<int>(std::ceil(wait - shown))));
  }
}

void HouseAdDriver::BuildInterstitial(InterstitialAd& ad) {
  Node* root = Root();
  if (!root) return;
  const bool eng = English();
  Node* overlay = root->CreateChild("AdInterstitial");
  overlay->AddComponent<UiRect>()->SetStretch(true);
  overlay->AddComponent<UiImage>()->SetColor({0.02f, 0.02f, 0.06f, 0.92f});  // takes every press

  Node* card = MakeRect(*overlay, "Card", {176, 250}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  card->AddComponent<UiImage>()->SetColor({0.1f, 0.16f, 0.34f, 1});
  MakeBadge(*card, {0, 1}, {0, 1}, {4, -4});
  if (const Sprite* logo = UiSprite("Sprites/Ui/title_logo")) {
    Node* l = MakeRect(*card, "Logo", {95, 38}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 62});
    auto* img = l->AddComponent<UiImage>();
    img->SetSprite(logo);
    img->SetRaycastTarget(false);
  } else {
    MakeLabel(*card, "Logo", "Quilby Fardon", {160, 16}, {0, 62});
  }
  MakeLabel(*card, "Text",
            eng ? "An endless tower, one thumb.\r\nMonsters move only when you do.\r\nHow high can you climb?"
                : "片手で登る、終わりのない塔。\r\nモンスターはあなたが動くときだけ動く。\r\nどこまで登れる？",
            {160, 40}, {0, 0}, {1, 1, 1, 1});
  MakeLabel(*card, "Tag", "#QuilbyFardon", {160, 10}, {0, -40}, {1, 0.82f, 0.2f, 1});

  UiImage* close = MakeBox(*card, "ad_close", {18, 18}, {1, 1}, {1, 1}, {-3, -3}, {0.8f, 0.2f, 0.2f, 1});
  if (const Sprite* x = UiSprite("Sprites/Ui/btn_close")) {
    close->SetSprite(x);
    close->SetColor({1, 1, 1, 1});
  } else {
    MakeLabel(*close->GetNode(), "Label", "X", {18, 18}, {0, 0});
  }
  auto* closeButton = close->GetNode()->AddComponent<UiButton>();
  InterstitialAd* target = &ad;
  closeButton->onClick = [target] { HouseAdDriver::Close(*target); };
  // Close does not check the wait itself, so for a press it is the hidden button that enforces it;
  // InterstitialStep shows it in time.
  close->GetNode()->SetActive(false);

  // Sits exactly where the close button will be: an 18 by 18 box, 3 in from the top right corner
  // of a 176 by 250 card, has its centre at 88 - 3 - 9 = 76 and 125 - 3 - 9 = 113.
  UiText* countdown = MakeLabel(*card, "Countdown", "", {18, 18}, {76, 113}, {0.8f, 0.8f, 0.8f, 1});

  InterstitialAd::Impl* impl = ad.impl_.get();
  auto* guard = overlay->AddComponent<NodeGuard>();
  // Covers an overlay destroyed from outside. The show itself goes on, and InterstitialStep treats
  // it as undrawn and closes it when the wait is over.
  guard->onGone = [impl, overlay] {
    if (impl->overlay == overlay) {
      impl->overlay = nullptr;
      impl->closeButton = nullptr;
      impl->countdown = nullptr;
    }
  };
  impl->overlay = overlay;
  impl->closeButton = close->GetNode();
  impl->countdown = countdown;
  // Fills in the countdown at once instead of a frame later. It must follow the assignments above,
  // since a null overlay would be taken for an undrawn advert.
  InterstitialStep(ad);
}

// ------------------------------------------------------------------------------- AdNetwork

void AdNetwork::Initialize(const std::string& appId) {
  State& s = S();
  // Read before the record below, which reports house_ads.
  LoadSettingsFile();
  s.initialized = true;
  s.appId = appId;
  Root();
  Record({{"ad", "network"}, {"call", "init"}, {"app", appId}, {"house_ads", s.settings.houseAds}});
}

bool AdNetwork::IsInitialized() { return S().initialized; }
const std::string& AdNetwork::AppId() { return S().appId; }
// A live reference: the steps read the settings as they go, so a change takes effect without a
// reload, until the next reload or Reset overwrites it.
HouseAdSettings& AdNetwork::Settings() { return S().settings; }
void AdNetwork::ReloadSettings() { LoadSettingsFile(); }

const std::vector<nlohmann::json>& AdNetwork::Calls() { return S().calls; }
void AdNetwork::ClearCalls() { S().calls.clear(); }
void AdNetwork::SetListener(Listener listener) { S().listener = std::move(listener); }
void AdNetwork::SetEventsEnabled(bool on) { S().eventsEnabled = on ? 1 : 0; }

void AdNetwork::SetOverlayEnabled(bool on) { S().overlayEnabled = on ? 1 : 0; }

bool AdNetwork::OverlayEnabled() {
  const int e = S().overlayEnabled;
  if (e >= 0) return e == 1;
  return !System::IsHeadless();
}

bool AdNetwork::IsFullScreenAdShowing() {
  // Asks for the state and not the overlay, so adverts that run undrawn count as showing too.
  for (InterstitialAd* ad : S().interstitials)
    if (ad->GetState() == InterstitialAd::STATE::SHOWING) return true;
  return S().rv.showing;
}

bool AdNetwork::CloseInterstitial() {
  for (InterstitialAd* ad : std::vector<InterstitialAd*>(S().interstitials)) {
    if (ad->GetState() != InterstitialAd::STATE::SHOWING) continue;
    // Holds to the same wait as the close button: a call that comes too early returns false and
    // leaves the advert showing.
    if (Now() - ad->impl_->showStart < S().settings.closeAfterSeconds) return false;
    HouseAdDriver::Close(*ad);
    return true;
  }
  return false;
}

void AdNetwork::Record(nlohmann::json call) {
  State& s = S();
  call["event"] = "ad";
  if (s.calls.size() >= MAX_RECORDED_CALLS) s.calls.erase(s.calls.begin());
  // Stored before the listener is called, so a listener that looks at Calls() already finds this
  // entry at the end.
  s.calls.push_back(call);
  if (s.listener) s.listener(call);
  // A choice made with SetEventsEnabled wins; otherwise events go out only while an engine runs
  // with a script.
  const bool events = s.eventsEnabled >= 0
                          ? s.eventsEnabled == 1
                          : Engine::Exists() && !Engine::Get().options.script.empty();
  if (events) Events::Emit(call);
}

void AdNetwork::Reset() {
  State& s = S();
  RewardedVideo::Reset();
  // The overlays go one by one before the root, so each guard is disarmed and each pointer
  // cleared. The adverts themselves stay registered and keep their load state.
  for (BannerView* b : s.banners) DestroyNode(b->impl_->strip);
  for (InterstitialAd* ad : s.interstitials) DestroyNode(ad->impl_->overlay);
  DestroyNode(s.root);
  s.initialized = false;
  s.appId.clear();
  s.settings = HouseAdSettings{};
  s.calls.clear();
  s.listener = nullptr;
  s.eventsEnabled = -1;
  s.overlayEnabled = -1;
}

// --------------------------------------------------------------------------- RewardedVideo

void RewardedVideo::Initialize(const std::string& gameId, bool testMode) {
  State& s = S();
  LoadSettingsFile();
  RewardedState& rv = s.rv;
  rv.initialized = true;
  rv.gameId = gameId;
  rv.testMode = testMode;
  // One load stands for all placements: until a placement has shown a video, it becomes ready at
  // this moment.
  rv.defaultReadyAt = Now() + s.settings.loadSeconds;
  rv.readyAt.clear();
  Root();
  AdNetwork::Record({{"ad", "rewarded"}, {"call", "init"}, {"game", gameId}, {"test_mode", testMode}});
}

bool RewardedVideo::IsInitialized() { return S().rv.initialized; }

bool RewardedVideo::IsSupported() { return true; }

bool RewardedVideo::IsReady(const std::string& placementId) {
  const State& s = S();
  const RewardedState& rv = s.rv;
  // A running video makes every placement unready, not just its own.
  if (!rv.initialized || rv.showing || !s.settings.fill || placementId.empty()) return false;
  auto it = rv.readyAt.find(placementId);
  // If the video of placement "a" ends at 30 with loadSeconds 2, "a" is ready again at 32, while a
  // placement not yet shown still goes by defaultReadyAt.
  return Now() >= (it == rv.readyAt.end() ? rv.defaultReadyAt : it->second);
}

bool RewardedVideo::IsShowing() { return S().rv.showing; }

void RewardedVideo::Show(const std::string& placementId, std::function<void(ShowResult)> callback) {
  State& s = S();
  RewardedState& rv = s.rv;
  if (!IsReady(placementId)) {
    AdNetwork::Record({{"ad", "rewarded"}, {"call", "show"}, {"placement", placementId},
                       {"result", ResultText(ShowResult::Failed)}, {"reason", "not ready"}});
    // A refusal is answered too, before Show returns, so callers must expect their callback to run
    // inside the call.
    if (callback) callback(ShowResult::Failed);
    return;
  }
  Root();
  // Has to be set before the shortcuts below, because EndVideo does nothing unless a video is
  // showing.
  rv.showing = true;
  rv.placement = placementId;
  rv.start = Now();
  rv.callback = std::move(callback);
  rv.drawn = Drawn();
  AdNetwork::Record({{"ad", "rewarded"}, {"call", "show"}, {"placement", placementId}});
  if (!s.settings.houseAds) {
    // An answer given in advance wins over the one in the settings; if that text does not parse,
    // the video counts as finished.
    HouseAdDriver::EndVideo(rv.pendingAnswer.value_or(
        ParseResult(s.settings.rewardedAnswer).value_or(ShowResult::Finished)));
    return;
  }
  if (rv.pendingAnswer) {
    HouseAdDriver::EndVideo(*rv.pendingAnswer);
    return;
  }
  if (rv.drawn) HouseAdDriver::BuildVideo();
}

// Ends the running video on the spot, or is kept for the next one. Of several answers given in
// advance, the last one counts.
void RewardedVideo::Answer(ShowResult result) {
  RewardedState& rv = S().rv;
  if (rv.showing) {
    HouseAdDriver::EndVideo(result);
  } else {
    rv.pendingAnswer = result;
  }
}

// The reverse of ResultName. Unknown text gives nothing, which lets LoadSettingsFile reject it and
// other callers choose a fallback.
std::optional<RewardedVideo::ShowResult> RewardedVideo::ParseResult(const std::string& name) {
  if (name == "finished") return ShowResult::Finished;
  if (name == "skipped") return ShowResult::Skipped;
  if (name == "failed") return ShowResult::Failed;
  return std::nullopt;
}

const char* RewardedVideo::ResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Finished: return "finished";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Failed: return "failed";
  }
  return "failed";
}

void RewardedVideo::Reset() {
  RewardedState& rv = S().rv;
  // Must come before the assignment, which would otherwise lose the pointer and leave the overlay
  // on the canvas. A callback still waiting is dropped without being called.
  DestroyNode(rv.overlay);
  rv = RewardedState{};
}

void HouseAdDriver::EndVideo(RewardedVideo::ShowResult result) {
  State& s = S();
  RewardedState& rv = s.rv;
  if (!rv.showing) return;
  rv.showing = false;
  rv.pendingAnswer.reset();
  // Only the placement just shown has to load again; the others keep their times.
  rv.readyAt[rv.placement] = Now() + s.settings.loadSeconds;  // the next video loads
  DestroyNode(rv.overlay);
  rv.countdown = nullptr;
  rv.bar = nullptr;
  rv.bob = nullptr;
  AdNetwork::Record({{"ad", "rewarded"}, {"call", "result"}, {"placement", rv.placement},
                     {"result", ResultText(result)}});
  // Taken out of the shared state first: the callback may call Show again, which stores a new
  // callback there while this one is still running.
  auto callback = std::move(rv.callback);
  rv.callback = nullptr;
  if (callback) callback(result);
}

void HouseAdDriver::RewardedStep() {
  State& s = S();
  RewardedState& rv = s.rv;
  if (!rv.showing) return;
  const double played = Now() - rv.start;
  // With videoSeconds 0 the length is still 0.01, so the step made at the end of BuildVideo, when
  // nothing has played yet, does not end the video inside Show.
  const double length = std::max(0.01f, s.settings.videoSeconds);
  if (played >= length) {
    // Watched to the end; unattended videos end as the settings say.
    EndVideo(rv.drawn && rv.overlay ? RewardedVideo::ShowResult::Finished
                                    : RewardedVideo::ParseResult(s.settings.rewardedAnswer)
                                          .value_or(RewardedVideo::ShowResult::Finished));
    return;
  }
  const bool eng = English();
  // The small slack absorbs rounding: a remainder of 3.0000001 would otherwise show as 4. With 2.6
  // seconds left the text says 3.
  const int left = static_cast<int>(std::ceil(length - played - 1e-6));
  if (rv.countdown)
    rv.countdown->SetText(eng ? "Reward in " + std::to_string(left) + "s"
                              : "報酬まであと" + std::to_string(left) + "秒");
  if (rv.bar) rv.bar->SetFillAmount(static_cast<float>(played / length));
  // The absolute sine makes it hop: y runs between 40 and 46, starts at 40, where BuildVideo put
  // it, and touches down about every 0.79 seconds.
  if (rv.bob) rv.bob->SetLocalPosition({0, 40 + 6 * static_cast<float>(std::abs(std::sin(played * 4))), 0});
}

void HouseAdDriver::BuildVideo() {
  Node* root = Root();
  if (!root) return;
  RewardedState& rv = S().rv;
  const bool eng = English();
  Node* overlay = root->CreateChild("AdRewardedVideo");
  overlay->AddComponent<UiRect>()->SetStretch(true);
  overlay->AddComponent<UiImage>()->SetColor({0, 0, 0, 0.95f});

  Node* card = MakeRect(*overlay, "Card", {176, 250}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  card->AddComponent<UiImage>()->SetColor({0.08f, 0.2f, 0.16f, 1});
  MakeBadge(*card, {0, 1}, {0, 1}, {4, -4});
  MakeLabel(*card, "Title", eng ? "REWARDED VIDEO" : "動画広告", {120, 10}, {0, 110}, {1, 0.82f, 0.2f, 1});

  // A plain node holds either the logo or the name, so RewardedStep can move it without knowing
  // which it is.
  Node* bob = MakeRect(*card, "Logo", {95, 38}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40});
  if (const Sprite* logo = UiSprite("Sprites/Ui/title_logo")) {
    auto* img = bob->AddComponent<UiImage>();
    img->SetSprite(logo);
    img->SetRaycastTarget(false);
  } else {
    MakeLabel(*bob, "Name", "Quilby Fardon", {95, 16}, {0, 0});
  }
  MakeLabel(*card, "Text",
            eng ? "Hop, slash and climb.\r\nThe magma never waits." : "跳んで、斬って、登れ。\r\nマグマは待ってくれない。",
            {160, 20}, {0, -10});

  UiImage* track = MakeBox(*card, "Track", {140, 6}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -44},
                           {0.25f, 0.25f, 0.3f, 1});
  track->SetRaycastTarget(false);
  UiImage* bar = MakeBox(*track->GetNode(), "Fill", {140, 6}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                         {0.3f, 0.85f, 0.95f, 1});
  bar->SetFillMethod(FillMethod::Horizontal);
  bar->SetFillAmount(0);
  bar->SetRaycastTarget(false);
  UiText* countdown = MakeLabel(*card, "Countdown", "", {160, 10}, {0, -58}, {0.85f, 0.85f, 0.85f, 1});

  UiImage* skip = MakeBox(*card, "ad_skip", {60, 16}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {0.35f, 0.35f, 0.4f, 1});
  MakeLabel(*skip->GetNode(), "Label", eng ? "SKIP" : "スキップ", {60, 16}, {0, 0});
  // Active from the first frame, unlike the interstitial's close button; a press ends the video as
  // skipped, however much has played.
  skip->GetNode()->AddComponent<UiButton>()->onClick = [] {
    HouseAdDriver::EndVideo(RewardedVideo::ShowResult::Skipped);
  };

  auto* guard = overlay->AddComponent<NodeGuard>();
  // If the overlay is torn down from outside, the video still counts as showing, and RewardedStep
  // ends it at full length with the answer from the settings.
  guard->onGone = [overlay] {
    RewardedState& st = S().rv;
    if (st.overlay == overlay) {
      st.overlay = nullptr;
      st.countdown = nullptr;
      st.bar = nullptr;
      st.bob = nullptr;
    }
  };
  rv.overlay = overlay;
  rv.countdown = countdown;
  rv.bar = bar;
  rv.bob = bob;
  // Sets the first countdown text and bar at once; it works through the pointers stored just
  // above, so it has to come after them.
  RewardedStep();
}

}  // namespace qf
