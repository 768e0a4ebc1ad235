/*
 * Runs a banner advert drawn by the game itself, with a simulated load and a record of what
 * happens to it. The public calls mostly set flags; LoadStep turns a running load into loaded or
 * failed once its time has passed, and BannerStep then builds or removes the strip to match the
 * flags. Views and driver meet in the shared state from S(), which lists the live views and holds
 * the load settings.
 */
#include "platform/services/BannerView.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace qf {

using namespace house;

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)),
      size_(size),
      position_(position),
      impl_(std::make_unique<Impl>()) {
  // The list holds a plain pointer to this view, which the destructor takes out again, so the
  // object has to stay at one address for its whole life.
  S().banners.push_back(this);
  AdNetwork::Record({{"ad", "banner"},
                     {"call", "create"},
                     {"unit", unitId_},
                     {"size", size == AdSize::AdaptiveBanner ? "adaptive" : "standard"},
                     {"position", position == AdPosition::Bottom ? "bottom" : "top"}});
}

BannerView::~BannerView() {
  DestroyNode(impl_->strip);
  auto& v = S().banners;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// A new load clears the previous result, so a strip already showing is removed at the next
// BannerStep and returns when this load succeeds.
void BannerView::LoadAd(const AdRequest& request) {
  if (impl_->destroyed) return;
  impl_->loading = true;
  impl_->loaded = impl_->failed = false;
  impl_->loadStart = Now();
  Root();
  AdNetwork::Record({{"ad", "banner"},
                     {"call", "load"},
                     {"unit", unitId_},
                     {"test_devices", request.TestDevices()}});
}

// Just clears the flag; the strip is built by the next BannerStep if the advert is loaded.
void BannerView::Show() {
  hidden_ = false;
  AdNetwork::Record({{"ad", "banner"}, {"call", "show"}, {"unit", unitId_}});
}

// The loaded state is kept, so a later Show brings the banner back without another load.
void BannerView::Hide() {
  hidden_ = true;
  DestroyNode(impl_->strip);
  AdNetwork::Record({{"ad", "banner"}, {"call", "hide"}, {"unit", unitId_}});
}

// Final: LoadAd does nothing afterwards, and a second call adds no second record.
void BannerView::Destroy() {
  if (impl_->destroyed) return;
  impl_->destroyed = true;
  impl_->loading = impl_->loaded = false;
  DestroyNode(impl_->strip);
  AdNetwork::Record({{"ad", "banner"}, {"call", "destroy"}, {"unit", unitId_}});
}

bool BannerView::IsLoaded() const {
  // Finishes a load whose time is up, so the answer is current even between driver steps. The call
  // can therefore change the state and record an event, despite the const.
  HouseAdDriver::LoadStep(const_cast<BannerView&>(*this));
  return impl_->loaded;
}

bool BannerView::IsOnScreen() const { return IsLoaded() && !hidden_ && Drawn(); }

void HouseAdDriver::LoadStep(BannerView& b) {
  BannerView::Impl& i = *b.impl_;
  // With a start at 10 and loadSeconds of 0.5, nothing happens before 10.5. Clearing loading below
  // makes each load report its outcome once.
  if (!i.loading || Now() < i.loadStart + S().settings.loadSeconds) return;
  i.loading = false;
  i.loaded = S().settings.fill;
  i.failed = !i.loaded;
  AdNetwork::Record(
      {{"ad", "banner"}, {"call", i.loaded ? "loaded" : "failed_to_load"}, {"unit", b.unitId_}});
}

// Compares what should be visible with what exists, so repeated calls change nothing. If
// BuildBanner finds no root, strip stays null and the next step tries again.
void HouseAdDriver::BannerStep(BannerView& b) {
  BannerView::Impl& i = *b.impl_;
  const bool want = i.loaded && !b.hidden_ && Drawn();
  if (want && !i.strip) BuildBanner(b);
  if (!want && i.strip) DestroyNode(i.strip);
}

bool HouseAdDriver::InBannerStrip(const BannerView& b) {
  return b.impl_->strip && !b.impl_->strip->IsDestroyed() && b.position_ == AdPosition::Bottom;
}

void HouseAdDriver::BuildBanner(BannerView& b) {
  Node* root = Root();
  if (!root) return;
  const bool eng = English();
  const bool bottom = b.position_ == AdPosition::Bottom;
  const float width = b.size_ == AdSize::AdaptiveBanner ? 200 : 178;
  // A bottom banner stands in the window's own strip below the game's picture (canvas y below
  // 0), so it never covers the game; a top one is drawn over the game's top edge.
  Node* strip = MakeRect(*root, "AdBanner", {width, BANNER_HEIGHT}, {0.5f, 1.0f},
                         {0.5f, bottom ? 0.0f : 1.0f}, {0, 0});
  strip->AddComponent<UiImage>()->SetColor({0.1f, 0.16f, 0.34f, 1});
  MakeBox(*strip, "Rule", {width, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {1, 0.82f, 0.2f, 1})
      ->SetRaycastTarget(false);
  MakeBadge(*strip, {0, 0.5f}, {0, 0.5f}, {3, 0});
  MakeLabel(*strip, "Text",
            eng ? "Quilby Fardon: how high can you climb?" : "どこまで登れる？クイルビーファードン",
            {width - 22, 10}, {9, 0}, {1, 0.95f, 0.8f, 1}, TextAlign::MiddleLeft)
      ->SetWrap(false);
  auto* button = strip->AddComponent<UiButton>();
  // The click handler keeps its own copy of the unit id and so does not depend on the view.
  const std::string unit = b.unitId_;
  button->onClick = [unit] {
    AdNetwork::Record({{"ad", "banner"}, {"call", "click"}, {"unit", unit}});
  };
  BannerView::Impl* impl = b.impl_.get();
  auto* guard = strip->AddComponent<NodeGuard>();
  guard->onGone = [impl, strip] {
    // The comparison keeps the end of an old strip from clearing the pointer to a newer one.
    if (impl->strip == strip) impl->strip = nullptr;
  };
  b.impl_->strip = strip;
}

}  // namespace qf
