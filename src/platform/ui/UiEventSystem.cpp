// How a pointer reaches a widget: raycast on the canvases, then press, drag and wheel routing.
#include <algorithm>
#include <map>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"

namespace qf {

// Each parent's matrix is multiplied on the left, so the node's own transform applies first and
// the outermost last. The canvas node's matrix is left out; with no canvas above, the walk runs to
// the root.
Affine2 CanvasMatrix(const Node& n) {
  Affine2 m;
  for (const Node* p = &n; p; p = p->Parent()) {
    if (p->GetComponent<Canvas>()) break;  // canvas units start at the canvas
    m = p->LocalMatrix() * m;
  }
  return m;
}

namespace {

struct PointerState {
  UiPointerHandler* press = nullptr;  // got OnPointerDown
  UiPointerHandler* drag = nullptr;   // took the drag (once dragging)
  UiPointerHandler* hover = nullptr;
  // Every widget on the way up from the pressed node that takes drags, nearest first: the drag
  // goes to the first that wants its direction.
  std::vector<UiPointerHandler*> drags;
  bool dragging = false;
};

std::map<int, PointerState>& Pointers() {
  static std::map<int, PointerState> p;
  return p;
}

UiInputField*& Focused() {
  static UiInputField* f = nullptr;
  return f;
}

// Distance a press must travel before it becomes a drag, in canvas units.
constexpr float kDragThreshold = 3.0f;

bool IsRaycastTarget(const Node& n) {
  if (auto* img = n.GetComponent<UiImage>(); img && img->Enabled() && img->RaycastTarget())
    return true;
  if (auto* t = n.GetComponent<UiText>(); t && t->Enabled() && t->RaycastTarget()) return true;
  return false;
}

// Topmost raycast target under p in this subtree (reverse drawing order), honouring the clipping
// of scroll views.
Node* HitIn(Node& n, Vec2 p) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return nullptr;
  if (n.GetComponent<UiScrollView>()) {
    if (UiRect* r = n.GetComponent<UiRect>(); r && !r->Contains(p)) return nullptr;
  }
  // children in drawing order: stable by sort order
  std::vector<Node*> kids;
  kids.reserve(n.Children().size());
  for (auto& c : n.Children()) kids.push_back(c.get());
  std::stable_sort(kids.begin(), kids.end(),
                   [](Node* a, Node* b) { return a->SortOrder() < b->SortOrder(); });
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (Node* h = HitIn(**it, p)) return h;
  if (IsRaycastTarget(n)) {
    if (UiRect* r = n.GetComponent<UiRect>(); r && r->Contains(p)) return &n;
  }
  // A scroll view catches the rest of its viewport: labels and gaps between its rows scroll too.
  if (auto* sv = n.GetComponent<UiScrollView>(); sv && sv->Enabled() && n.GetComponent<UiRect>())
    return &n;
  return nullptr;
}

// Stops at the first enabled canvas on each branch. A canvas nested inside it is not listed by
// itself, but HitIn() still reaches it as part of the outer subtree.
void CollectCanvases(Node& n, std::vector<Canvas*>& out) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  if (auto* c = n.GetComponent<Canvas>(); c && c->Enabled()) {
    out.push_back(c);
    return;
  }
  for (auto& ch : n.Children()) CollectCanvases(*ch, out);
}

template <class Pred>
void HandlersAbove(Node* n, Pred pred, std::vector<UiPointerHandler*>& out) {
  for (; n; n = n->Parent()) {
    for (auto& c : n->Components()) {
      auto* h = dynamic_cast<UiPointerHandler*>(c.get());
      if (h && h->Enabled() && pred(*h)) out.push_back(h);
    }
    if (n->GetComponent<Canvas>()) break;
  }
}

// Climbs from the hit node to the nearest enabled handler that pred accepts, which is how a press
// on a label reaches its button. The canvas node's own handlers are checked before the climb
// stops, and a null node gives null.
template <class Pred>
UiPointerHandler* HandlerAbove(Node* n, Pred pred) {
  for (; n; n = n->Parent()) {
    for (auto& c : n->Components()) {
      auto* h = dynamic_cast<UiPointerHandler*>(c.get());
      if (h && h->Enabled() && pred(*h)) return h;
    }
    if (n->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

bool Under(UiPointerHandler* h, Node* hit) { return h && hit && hit->IsChildOf(h->GetNode()); }

}  // namespace

std::vector<Canvas*> UiCanvasesInOrder() {
  std::vector<Canvas*> out;
  if (!Engine::Exists()) return out;
  Engine& e = Engine::Get();
  // Collected first, so at equal sort orders persistent canvases come before the scene's, and the
  // scene's are hit first.
  CollectCanvases(e.PersistentRoot(), out);
  CollectCanvases(e.SceneRoot(), out);
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  return out;
}

// The topmost raycast target of every canvas under a canvas point.
Node* UiRaycast(Vec2 p) {
  auto canvases = UiCanvasesInOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (Node* h = HitIn(*(*it)->GetNode(), p)) return h;
  return nullptr;
}

void UiSetFocus(UiInputField* f) { Focused() = f; }
UiInputField* UiFocused() { return Focused(); }

UiPointerHandler::~UiPointerHandler() {
  for (auto& [id, s] : Pointers()) {
    if (s.press == this) s.press = nullptr;
    if (s.drag == this) s.drag = nullptr;
    if (s.hover == this) s.hover = nullptr;
    std::erase(s.drags, this);
  }
  if (Focused() == this) Focused() = nullptr;
}

void UiBeginFrame() {
  // Forget handlers whose nodes went away or were hidden since the last event.
  for (auto& [id, s] : Pointers()) {
    for (UiPointerHandler** h : {&s.press, &s.drag, &s.hover})
      if (*h && !(*h)->GetNode()->ActiveInHierarchy()) {
        if (*h == s.press) s.press->OnPressCancelled();
        *h = nullptr;
      }
    std::erase_if(s.drags, [](UiPointerHandler* h) { return !h->GetNode()->ActiveInHierarchy(); });
  }
}

void UiResetEvents() {
  Pointers().clear();
  Focused() = nullptr;
}

void UiHandlePointer(PointerPhase phase, const PointerEvent& e) {
  PointerState& s = Pointers()[e.id];
  switch (phase) {
    case PointerPhase::Down: {
      Node* hit = UiRaycast(e.position);
      if (Focused() && !(hit && hit->IsChildOf(Focused()->GetNode()))) Focused()->EndEdit();
      s = PointerState{};
      if (!hit) return;
      s.press = HandlerAbove(hit, [](UiPointerHandler& h) { return h.TakesPress(); });
      HandlersAbove(
          hit, [](UiPointerHandler& h) { return h.TakesDrag() && h.Interactable(); }, s.drags);
      if (s.press && !s.press->Interactable()) s.press = nullptr;  // blocks, but does nothing
      s.hover = s.press;
      // Copies: a handler may hide what it sits on.
      for (UiPointerHandler* h : std::vector<UiPointerHandler*>(s.drags)) h->OnPressWithin(e);
      if (s.press) s.press->OnPointerDown(e);
      return;
    }
    case PointerPhase::Move: {
      if (s.press) {
        bool inside = Under(s.press, UiRaycast(e.position));
        if (inside && s.hover != s.press) {
          s.press->OnPointerEnter(e);
          s.hover = s.press;
        }
        if (!inside && s.hover == s.press) {
          s.press->OnPointerExit(e);
          s.hover = nullptr;
        }
      }
      if (!s.dragging) {
        if (s.drags.empty()) return;
        const Vec2 motion = e.position - e.pressPosition;
        if (motion.Length() < kDragThreshold) return;
        s.drag = s.drags.front();  // the nearest, when none wants this direction
        for (UiPointerHandler* h : s.drags)
          if (h->TakesDragAlong(motion)) {
            s.drag = h;
            break;
          }
        s.drags.clear();
        s.dragging = true;
        if (s.press && s.press != s.drag) {
          s.press->OnPressCancelled();
          s.press = nullptr;
        }
        s.drag->OnBeginDrag(e);
      }
      if (s.drag) s.drag->OnDrag(e);
      return;
    }
    case PointerPhase::Up: {
      if (s.dragging && s.drag) s.drag->OnEndDrag(e);
      if (s.press) s.press->OnPointerUp(e, Under(s.press, UiRaycast(e.position)));
      Pointers().erase(e.id);
      return;
    }
    case PointerPhase::Wheel: {
      Node* hit = UiRaycast(e.position);
      if (UiPointerHandler* h =
              HandlerAbove(hit, [](UiPointerHandler& x) { return x.TakesWheel(); }))
        h->OnWheel(e);
      return;
    }
  }
}

}  // namespace qf
