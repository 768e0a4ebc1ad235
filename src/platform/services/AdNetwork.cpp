/*
 * Keeps the advert network's state in one shared object that the static methods read and change.
 * Calls pass through Record, which stores them, tells the listener and may emit an event. The
 * full-screen methods look through the registered interstitials, and Reset removes the drawn nodes
 * before restoring the defaults.
 */
#include "platform/services/AdNetwork.h"

#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/System.h"
#include "platform/services/HouseAds.h"

namespace qf {

using namespace house;

void AdNetwork::Initialize(const std::string& appId) {
  State& s = S();
  // Must come before Record below, which reports the houseAds value just loaded.
  LoadSettingsFile();
  s.initialized = true;
  s.appId = appId;
  Root();
  Record({{"ad", "network"}, {"call", "init"}, {"app", appId}, {"house_ads", s.settings.houseAds}});
}

bool AdNetwork::IsInitialized() { return S().initialized; }
const std::string& AdNetwork::AppId() { return S().appId; }
void AdNetwork::SetLanguage(std::string lang) { S().language = std::move(lang); }
const std::string& AdNetwork::Language() { return S().language; }
HouseAdSettings& AdNetwork::Settings() { return S().settings; }
void AdNetwork::ReloadSettings() { LoadSettingsFile(); }

const std::vector<nlohmann::json>& AdNetwork::Calls() { return S().calls; }
void AdNetwork::ClearCalls() { S().calls.clear(); }
void AdNetwork::SetListener(Listener listener) { S().listener = std::move(listener); }
void AdNetwork::SetEventsEnabled(bool on) { S().eventsEnabled = on ? 1 : 0; }

void AdNetwork::SetOverlayEnabled(bool on) { S().overlayEnabled = on ? 1 : 0; }

bool AdNetwork::OverlayEnabled() {
  // Negative means never set and counts as on; only an explicit 0 turns the overlay off.
  const int e = S().overlayEnabled;
  return e < 0 || e == 1;
}

bool AdNetwork::IsFullScreenAdShowing() {
  for (InterstitialAd* ad : S().interstitials)
    if (ad->GetState() == InterstitialAd::STATE::SHOWING) return true;
  return S().rv.showing;
}

bool AdNetwork::CloseInterstitial() {
  for (InterstitialAd* ad : std::vector<InterstitialAd*>(S().interstitials)) {
    if (ad->GetState() != InterstitialAd::STATE::SHOWING) continue;
    // With closeAfterSeconds at 2, an interstitial shown at 10.0 refuses at 11.5 and closes from
    // 12.0.
    if (Now() - ad->impl_->showStart < S().settings.closeAfterSeconds) return false;
    HouseAdDriver::Close(*ad);
    return true;
  }
  return false;
}

void AdNetwork::Record(nlohmann::json call) {
  State& s = S();
  call["event"] = "ad";
  // Drops the oldest call at the cap, so the list never outgrows MAX_RECORDED_CALLS here.
  if (s.calls.size() >= MAX_RECORDED_CALLS) s.calls.erase(s.calls.begin());
  s.calls.push_back(call);
  // Gets the local value, not the stored element, so a listener may call ClearCalls without
  // invalidating its argument.
  if (s.listener) s.listener(call);
  // An explicit 0 or 1 wins; at -1, events need an existing engine with a non-empty script option.
  const bool events = s.eventsEnabled >= 0
                          ? s.eventsEnabled == 1
                          : Engine::Exists() && !Engine::Get().options.script.empty();
  if (events) Events::Emit(call);
}

void AdNetwork::Reset() {
  State& s = S();
  RewardedVideo::Reset();
  for (BannerView* b : s.banners) DestroyNode(b->impl_->strip);
  for (InterstitialAd* ad : s.interstitials) DestroyNode(ad->impl_->overlay);
  DestroyNode(s.root);
  s.initialized = false;
  s.appId.clear();
  s.language.clear();
  s.settings = HouseAdSettings{};
  s.calls.clear();
  s.listener = nullptr;
  // Back to -1 rather than 0, so the script option decides again.
  s.eventsEnabled = -1;
  s.overlayEnabled = -1;
}

}  // namespace qf
