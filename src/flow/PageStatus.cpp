/*
 * Describes the running game as one JSON string: which controls can be used and where, the touch
 * areas, the state of the run and the boards, and the saved record. Collect walks the scene's tree
 * and the persistent one, measuring controls with BoxOf and keeping buttons, sliders and fields
 * only if Reachable finds them on top. PageStatusJson then looks up the world and the boards by
 * component type. Without an engine the lists are empty and the run and board keys are absent,
 * while language, share and record are still written.
 */
#include "flow/PageStatus.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "flow/InputPanel.h"
#include "flow/InputPanelManager.h"
#include "flow/ReplayBoard.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "persistence/SystemSaveData.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingBoard.h"
#include "shop/ShopBoard.h"
#include "ui/OptionBoard.h"

namespace qf {

namespace {

struct Box {
  float x = 0, y = 0, w = 0, h = 0;  // centre and size, canvas units
};

// The node's rectangle in canvas units, or nothing when it has none or no size.
bool BoxOf(const Node& node, Box* out) {
  const UiRect* rect = node.GetComponent<UiRect>();
  if (!rect) return false;
  Vec2 c[4];
  rect->WorldCorners(c);
  // Corners 0 and 2 are opposite, so their midpoint is the centre: (10, 20) and (70, 44) give
  // centre (40, 32), width 60 and height 24. Taking absolute values keeps the size positive for a
  // mirrored node.
  const float w = std::max(std::abs(c[2].x - c[0].x), std::abs(c[3].x - c[1].x));
  const float h = std::max(std::abs(c[1].y - c[0].y), std::abs(c[2].y - c[3].y));
  // Stated as a negated test so that a NaN width or height is refused too. On failure the caller's
  // box keeps its old contents, so it may be read only after a true result.
  if (!(w >= 1 && h >= 1)) return false;
  *out = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, w, h};
  return true;
}

// Whether a tap at the box's centre reaches the node (nothing else lies over it there).
bool Reachable(const Node& node, const Box& box) {
  Node* hit = UiRaycast({box.x, box.y});
  // A hit on something below the node counts as well, since a button's own label or picture may be
  // what the ray meets.
  return hit && (hit == &node || hit->IsChildOf(&node));
}

nlohmann::json BoxJson(const std::string& name, const Box& b) {
  return {{"name", name}, {"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
}

// Shared by both tree walks, so their results end up in the same lists. The explicit arrays make
// an empty list print as [], where a default json value would print null.
struct Found {
  nlohmann::json buttons = nlohmann::json::array();
  nlohmann::json sliders = nlohmann::json::array();
  nlohmann::json fields = nlohmann::json::array();
  nlohmann::json lists = nlohmann::json::array();
};

void Collect(const Node& n, Found& found) {
  // A hidden node ends its whole branch. Parents were checked on the way down, so the node's own
  // flag is enough.
  if (!n.ActiveSelf()) return;
  Box box;
  // The order of the tests matters: BoxOf fills the box that Reachable then reads. A button whose
  // centre is covered by another board is left out.
  if (auto* b = n.GetComponent<UiButton>();
      b && b->Interactable() && BoxOf(n, &box) && Reachable(n, box))
    found.buttons.push_back(BoxJson(n.Name(), box));
  if (auto* s = n.GetComponent<UiSlider>();
      s && s->Interactable() && BoxOf(n, &box) && Reachable(n, box)) {
    nlohmann::json j = BoxJson(n.Name(), box);
    j["value"] = s->Value();
    found.sliders.push_back(j);
  }
  if (auto* f = n.GetComponent<UiInputField>(); f && BoxOf(n, &box) && Reachable(n, box)) {
    nlohmann::json j = BoxJson(n.Name(), box);
    j["text"] = f->Text();
    j["focused"] = UiFocused() == f;
    found.fields.push_back(j);
  }
  // a list scrolls by a drag anywhere in its viewport, over its buttons too
  if (auto* v = n.GetComponent<UiScrollView>(); v && BoxOf(n, &box)) {
    // There is no Reachable test for lists, so one is reported even when something lies over its
    // centre.
    nlohmann::json j = BoxJson(n.Name(), box);
    j["position"] = v->NormalizedPosition();
    found.lists.push_back(j);
  }
  for (auto& ch : n.Children()) Collect(*ch, found);
}

}  // namespace

std::string PageStatusJson() {
  nlohmann::json s;
  s["lang"] = System::Language();
  Found found;
  // The scene trees are asked for only when an engine exists; the flag guards each use of them
  // below.
  const bool running = Engine::Exists();
  s["scene"] = running ? Scenes::Current() : std::string();
  if (running) {
    Collect(Scenes::Root(), found);
    Collect(Scenes::PersistentRoot(), found);  // the share overlay lives there
  }
  s["buttons"] = found.buttons;
  s["sliders"] = found.sliders;
  s["fields"] = found.fields;
  s["lists"] = found.lists;
  s["share"] = ShareSheet::IsOverlayOpen();

  nlohmann::json areas = nlohmann::json::array();
  if (running) {
    Node& root = Scenes::Root();
    if (auto* panels = root.GetComponentInChildren<InputPanelManager>()) {
      if (InputPanel* p = panels->GetActivePanel()) {
        for (UiImage* img : {p->IMG_SCREEN_1, p->IMG_SCREEN_2, p->IMG_SCREEN_3}) {
          Box box;
          // the area is the picture's parent, a button that takes the press
          const Node* area = img ? img->GetNode()->Parent() : nullptr;
          if (area && BoxOf(*area, &box)) {
            nlohmann::json j = BoxJson(area->Name(), box);
            // A covered area stays in the list with reachable false, unlike a covered button,
            // which is dropped.
            j["reachable"] = Reachable(*area, box);
            j["lit"] = img->GetColor().a;  // the area's flash as drawn (0 when it rests)
            areas.push_back(j);
          }
        }
      }
    }
    // These keys exist only when a world is found, so a reader must allow for their absence; the
    // same holds for each board below.
    if (auto* world = root.GetComponentInChildren<WorldManager>()) {
      s["state"] = WorldManager::StateName(world->GetState());
      s["floor"] = world->GetFloorNum();
      s["step"] = world->GetStepNum();
      s["score"] = world->GetResultData().mScore;
    }
    if (auto* option = root.GetComponentInChildren<OptionBoard>(true))
      s["option"] = option->IsOpenOptionBoard();
    if (auto* shop = root.GetComponentInChildren<ShopBoard>(true))
      s["shop"] = shop->IsOpenShopBoard();
    if (auto* ranking = root.GetComponentInChildren<RankingBoard>(true)) {
      // The hint's text is read only while the hint is shown; otherwise runHint is an empty
      // string.
      s["ranking"] = {{"open", ranking->IsOpenRankingBoard()},
                      {"form", ranking->IsScoreSendBoardShown()},
                      {"topRows", ranking->GetTopRowNum()},
                      {"runHint", ranking->IsRunHintShown() ? ranking->TXT_RUN_HINT->Text() : ""}};
    }
    if (auto* replay = root.GetComponentInChildren<ReplayBoard>(true)) {
      const RunOutcome o = replay->GetReplayOutcome();
      s["replay"] = {{"open", replay->IsOpenReplayBoard()},
                     {"over", replay->IsReplayOver()},
                     {"speed", replay->GetSpeed()},
                     {"score", o.score},
                     {"coin", o.coin},
                     {"playTime", o.playTime}};
    }
  }
  // Set outside the running check, so the key is present even when no area was found.
  s["areas"] = areas;

  const SystemSaveData& r = Global::Instance().GetSystemSD();
  s["record"] = {{"bestScore", r.mBestScore},     {"sentScore", r.mSentScore},
                 {"playerName", r.mPlayerName},   {"totalPlayNum", r.mTotalPlayNum},
                 {"coins", r.mCoinNum},           {"bgmVolume", r.mBgmVolume},
                 {"seVolume", r.mSeVolume},       {"language", r.mLanguage},
                 {"inputType", r.mInputTypeIndex}};
  // The text is compact, with keys in alphabetical order whatever the order of the assignments
  // above. dump throws on a string that is not valid UTF-8, so the player name and field texts
  // must be valid.
  return s.dump();
}

}  // namespace qf
