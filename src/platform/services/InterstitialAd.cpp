/*
 * Takes an interstitial advert from loading through showing to closed or destroyed. A load ends by
 * the clock, not by an event: LoadStep compares the time both in the per-frame driver and whenever
 * the state is asked for. Show accepts only a loaded advert, and after closing it has to be loaded
 * again. Adverts enter the shared list when constructed and leave it when destructed, which is how
 * the driver finds them. The drawn overlay belongs to the adverts' canvas, and the advert holds
 * plain pointers into it.
 */
#include "platform/services/InterstitialAd.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace qf {

using namespace house;

InterstitialAd::InterstitialAd(std::string unitId)
    : unitId_(std::move(unitId)), impl_(std::make_unique<Impl>()) {
  S().interstitials.push_back(this);
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "create"}, {"unit", unitId_}});
}

InterstitialAd::~InterstitialAd() {
  // Must come before impl_ is freed: the overlay's guard and close button hold raw pointers to
  // this advert, and DestroyNode disarms the guard.
  DestroyNode(impl_->overlay);
  auto& v = S().interstitials;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void InterstitialAd::LoadAd(const AdRequest& request) {
  // An advert on screen cannot be reloaded under the player. From the other states, LOADED
  // included, a call starts the wait afresh.
  if (impl_->state == STATE::DESTROYED || impl_->state == STATE::SHOWING) return;
  impl_->state = STATE::LOADING;
  impl_->loadStart = Now();
  // Called for its side effect: the canvas carries the driver that steps this load.
  Root();
  AdNetwork::Record({{"ad", "interstitial"},
                     {"call", "load"},
                     {"unit", unitId_},
                     {"test_devices", request.TestDevices()}});
}

bool InterstitialAd::IsLoaded() const {
  // Asking may itself finish the load, so a caller that polls need not wait for the driver's next
  // step; hence the const_cast.
  HouseAdDriver::LoadStep(const_cast<InterstitialAd&>(*this));
  return impl_->state == STATE::LOADED;
}

InterstitialAd::STATE InterstitialAd::GetState() const {
  HouseAdDriver::LoadStep(const_cast<InterstitialAd&>(*this));
  return impl_->state;
}

void InterstitialAd::Show() {
  if (!IsLoaded()) {
    AdNetwork::Record({{"ad", "interstitial"},
                       {"call", "show_refused"},
                       {"unit", unitId_},
                       {"reason", "not loaded"}});
    return;
  }
  Root();
  impl_->state = STATE::SHOWING;
  impl_->showStart = Now();
  impl_->drawn = Drawn();
  impl_->attended = Attended();
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "show"}, {"unit", unitId_}});
  if (!S().settings.houseAds) {
    // Here onAdClosed runs before Show returns.
    HouseAdDriver::Close(*this);  // nothing to look at: closed at once
    return;
  }
  if (impl_->drawn) HouseAdDriver::BuildInterstitial(*this);
}

void InterstitialAd::Destroy() {
  if (impl_->state == STATE::DESTROYED) return;
  // Unlike Close, this does not call onAdClosed.
  impl_->state = STATE::DESTROYED;
  DestroyNode(impl_->overlay);
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "destroy"}, {"unit", unitId_}});
}

void HouseAdDriver::LoadStep(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  if (i.state != InterstitialAd::STATE::LOADING) return;
  // With a start at 10 and a load time of 1.5 seconds, the advert stays LOADING until the clock
  // reaches 11.5.
  if (Now() < i.loadStart + S().settings.loadSeconds) return;
  i.state = S().settings.fill ? InterstitialAd::STATE::LOADED : InterstitialAd::STATE::FAILED;
  AdNetwork::Record({{"ad", "interstitial"},
                     {"call", S().settings.fill ? "loaded" : "failed_to_load"},
                     {"unit", ad.unitId_}});
}

void HouseAdDriver::Close(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  // Both the button and the frame step can get here; letting only SHOWING through makes the
  // callback run once per show.
  if (i.state != InterstitialAd::STATE::SHOWING) return;
  i.state = InterstitialAd::STATE::CLOSED;
  DestroyNode(i.overlay);
  i.closeButton = nullptr;
  i.countdown = nullptr;
  AdNetwork::Record({{"ad", "interstitial"}, {"call", "closed"}, {"unit", ad.unitId_}});
  // Last on purpose: the state is CLOSED and the overlay forgotten by now, so the callback may
  // call LoadAd at once, which a SHOWING advert would ignore.
  if (ad.onAdClosed) ad.onAdClosed();
}

void HouseAdDriver::InterstitialStep(InterstitialAd& ad) {
  InterstitialAd::Impl& i = *ad.impl_;
  if (i.state != InterstitialAd::STATE::SHOWING) return;
  const double shown = Now() - i.showStart;
  const double wait = S().settings.closeAfterSeconds;
  const bool closable = shown >= wait;
  if ((!i.attended || !i.drawn || !i.overlay) && closable) {
    // Nobody to tap it: the simulated player closes it once it may be closed.
    Close(ad);
    return;
  }
  if (!i.drawn || !i.overlay) return;
  if (i.closeButton) i.closeButton->SetActive(closable);
  if (i.countdown) {
    i.countdown->GetNode()->SetActive(!closable);
    // Rounded up, so the number does not reach 0 while the player still waits: with a wait of 5
    // and 3.2 seconds shown, 1.8 is left and "2" appears.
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
  MakeLabel(
      *card, "Text",
      eng ? "An endless tower, one thumb.\r\nMonsters move only when you do.\r\nHow high can you climb?"
          : "片手で登る、終わりのない塔。\r\nモンスターはあなたが動くときだけ動く。\r\nどこまで登れる？",
      {160, 40}, {0, 0}, {1, 1, 1, 1});
  MakeLabel(*card, "Tag", "#QuilbyFardon", {160, 10}, {0, -40}, {1, 0.82f, 0.2f, 1});

  UiImage* close =
      MakeBox(*card, "ad_close", {18, 18}, {1, 1}, {1, 1}, {-3, -3}, {0.8f, 0.2f, 0.2f, 1});
  if (const Sprite* x = UiSprite("Sprites/Ui/btn_close")) {
    close->SetSprite(x);
    close->SetColor({1, 1, 1, 1});
  } else {
    MakeLabel(*close->GetNode(), "Label", "X", {18, 18}, {0, 0});
  }
  auto* closeButton = close->GetNode()->AddComponent<UiButton>();
  // Stays valid as long as the button does: adverts cannot be copied, and the destructor destroys
  // the overlay.
  InterstitialAd* target = &ad;
  closeButton->onClick = [target] { HouseAdDriver::Close(*target); };
  // Hidden until InterstitialStep finds the waiting time over.
  close->GetNode()->SetActive(false);

  UiText* countdown = MakeLabel(*card, "Countdown", "", {18, 18}, {76, 113}, {0.8f, 0.8f, 0.8f, 1});

  InterstitialAd::Impl* impl = ad.impl_.get();
  auto* guard = overlay->AddComponent<NodeGuard>();
  guard->onGone = [impl, overlay] {
    // An old overlay may go after a new one was built; only the current one may clear the
    // pointers.
    if (impl->overlay == overlay) {
      impl->overlay = nullptr;
      impl->closeButton = nullptr;
      impl->countdown = nullptr;
    }
  };
  impl->overlay = overlay;
  impl->closeButton = close->GetNode();
  impl->countdown = countdown;
  // Fills in the countdown right away instead of leaving it blank until the next frame; with a
  // wait of 0 the close button appears at once.
  InterstitialStep(ad);
}

}  // namespace qf
