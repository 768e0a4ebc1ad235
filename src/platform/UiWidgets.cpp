// The canvas widgets: rectangles, images, texts, buttons, sliders, scroll views, input fields.
#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiInputField.h"
#include "platform/UiRect.h"
#include "platform/UiScrollView.h"
#include "platform/UiSlider.h"
#include "platform/UiText.h"

namespace qf {

// Transform from a UI node's own space to canvas units (UiEventSystem.cpp).
Affine2 CanvasMatrix(const Node& n);
void UiSetFocus(UiInputField* field);
UiInputField* UiFocused();
Vec2 MeasureText(const UiText& t, float scale);

// ---------------------------------------------------------------------------- Camera

float Camera::Aspect() const {
  Engine& e = Engine::Get();
  // A height of 0 yields 1 instead of a division by zero; 200x356 yields about 0.56.
  return e.logicalH > 0 ? float(e.logicalW) / float(e.logicalH) : 1.0f;
}

// halfHeight_ world units span half the logical height, so it must not be 0. At 200x356 with
// halfHeight_ 89, ppu is 2, and a point 10 units right of the camera lands at x = 100 + 20 = 120.
Vec2 Camera::WorldToScreen(Vec2 w) const {
  Engine& e = Engine::Get();
  Vec3 c = GetNode()->WorldPosition();
  float ppu = float(e.logicalH) / (2 * halfHeight_);
  return {(w.x - c.x) * ppu + e.logicalW * 0.5f, (w.y - c.y) * ppu + e.logicalH * 0.5f};
}

// Exact reverse of WorldToScreen: in the same setup x = 120 gives (120 - 100) / 2 = 10 units right
// of the camera. Change both together.
Vec2 Camera::ScreenToWorld(Vec2 s) const {
  Engine& e = Engine::Get();
  Vec3 c = GetNode()->WorldPosition();
  float ppu = float(e.logicalH) / (2 * halfHeight_);
  return {(s.x - e.logicalW * 0.5f) / ppu + c.x, (s.y - e.logicalH * 0.5f) / ppu + c.y};
}

// The engine's list holds a raw pointer, which OnDestroy must take out again.
void Camera::Awake() { Engine::Get().cameras.push_back(this); }

void Camera::OnDestroy() {
  // Engine::Get() would create an engine if there were none, hence the check.
  if (Engine::Exists()) std::erase(Engine::Get().cameras, this);
}

// The earliest registered camera that is enabled and active wins. Callers must expect null.
Camera* Camera::Main() {
  if (!Engine::Exists()) return nullptr;
  for (Camera* c : Engine::Get().cameras)
    if (c->Enabled() && c->GetNode()->ActiveInHierarchy()) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------- Canvas

void Canvas::Awake() {
  UiRect* r = GetNode()->GetComponent<UiRect>();
  if (!r) r = GetNode()->AddComponent<UiRect>();
  r->SetPivot({0, 0});
  r->SetAnchor({0, 0});
  r->SetSize({Width(), Height()});
}

void Canvas::Update(float) {
  // Repeated every frame so that a change of the logical size reaches the canvas rect.
  if (UiRect* r = GetNode()->GetComponent<UiRect>()) r->SetSize({Width(), Height()});
}

float Canvas::Width() const { return float(Engine::Get().logicalW); }
float Canvas::Height() const { return float(Engine::Get().logicalH); }

// ---------------------------------------------------------------------------- UiRect

Vec2 UiRect::Size() const {
  // A stretched rect takes its parent's size less inset_ on both sides: 200 wide with an inset of
  // 10 gives 180, and never below 0. Without a parent rect the stored size counts.
  if (!stretch_) return size_;
  const Node* n = GetNode();
  const UiRect* parent = n && n->Parent() ? n->Parent()->GetComponent<UiRect>() : nullptr;
  if (!parent) return size_;
  // Size() rather than size_, so that a chain of stretched parents resolves from the top down.
  const Vec2 ps = parent->Size();
  return {std::max(0.0f, ps.x - 2 * inset_), std::max(0.0f, ps.y - 2 * inset_)};
}

bool UiRect::Contains(Vec2 p) const {
  // The test is made in the node's own space, where the rect is axis-aligned even if the node is
  // rotated or scaled.
  Affine2 inv = CanvasMatrix(*GetNode()).Inverse();
  Vec2 l = inv.Apply(p);
  Vec2 mn = LocalMin();
  return l.x >= mn.x && l.y >= mn.y && l.x < mn.x + size_.x && l.y < mn.y + size_.y;
}

// The order of the corners matters: 0 and 2 are opposite each other, and UiInputField::Focus()
// subtracts them to get its extent.
void UiRect::WorldCorners(Vec2 out[4]) const {
  Affine2 m = CanvasMatrix(*GetNode());
  Vec2 mn = LocalMin();
  out[0] = m.Apply(mn);
  out[1] = m.Apply({mn.x, mn.y + size_.y});
  out[2] = m.Apply({mn.x + size_.x, mn.y + size_.y});
  out[3] = m.Apply({mn.x + size_.x, mn.y});
}

// ---------------------------------------------------------------------------- UiImage, UiText

void UiImage::SetNativeSize() {
  if (!sprite_) return;
  UiRect* r = GetNode()->GetComponent<UiRect>();
  if (!r) r = GetNode()->AddComponent<UiRect>();
  r->SetSize(sprite_->Size());
}

Vec2 UiText::PreferredSize() const { return MeasureText(*this, 1.0f); }

// ---------------------------------------------------------------------------- UiButton

UiImage* UiButton::TargetImage() const { return target_ ? target_ : GetNode()->GetComponent<UiImage>(); }

// Disabled wins over pressed, and the pressed colour needs both flags.
Color UiButton::CurrentTint() const {
  if (!interactable_) return disabledColor_;
  if (pressed_ && inside_) return pressedColor_;
  return Color{};
}

// Runs onClick alone, without onPress or onRelease.
void UiButton::Click() {
  if (!interactable_ || !GetNode()->ActiveInHierarchy()) return;
  if (onClick) onClick();
}

void UiButton::OnPointerDown(const PointerEvent&) {
  if (!interactable_) return;
  pressed_ = true;
  inside_ = true;
  if (onPress) onPress();
}

void UiButton::OnPointerUp(const PointerEvent&, bool inside) {
  // Only a press that began on this button counts. pressed_ is cleared before the callbacks, so a
  // nested up or cancel cannot release twice.
  if (!pressed_) return;
  pressed_ = false;
  if (onRelease) onRelease();
  // Checked after onRelease, since that handler may have disabled the button or hidden its node.
  if (inside && interactable_ && GetNode()->ActiveInHierarchy() && onClick) {
    auto handler = onClick;  // the handler may replace onClick or destroy the button
    handler();
  }
}

// Ends the press with onRelease but no onClick, so code that pairs onPress with onRelease stays
// balanced.
void UiButton::OnPressCancelled() {
  if (!pressed_) return;
  pressed_ = false;
  if (onRelease) onRelease();
}

// pressed_ and inside_ are left out, because a press belongs to the original. target_ still points
// at the original's image until OnCloned maps it.
std::unique_ptr<Component> UiButton::Clone() const {
  auto b = std::make_unique<UiButton>();
  b->onClick = onClick;
  b->onPress = onPress;
  b->onRelease = onRelease;
  b->interactable_ = interactable_;
  b->target_ = target_;
  b->pressedColor_ = pressedColor_;
  b->disabledColor_ = disabledColor_;
  return b;
}

void UiButton::OnCloned(const CloneMap& map) {
  if (target_) target_ = map.Get(target_);
}

// ---------------------------------------------------------------------------- UiSlider

void UiSlider::SetValue(float v) {
  v = Clamp01(v);
  // Snaps to the nearest step: with steps_ 4, 0.6 becomes 2.4, rounds to 2 and ends as 0.5.
  if (steps_ > 0) v = std::round(v * float(steps_)) / float(steps_);
  // Compared after snapping, so a drag within one step neither refreshes nor notifies.
  if (v == value_) return;
  value_ = v;
  Refresh();
  if (onValueChanged) {
    // A copy is called because the handler may replace onValueChanged while it runs.
    auto handler = onValueChanged;
    handler(value_);
  }
}

// Clamps and snaps as SetValue does, but refreshes even when the value is unchanged and calls no
// handler. Keep the two roundings alike.
void UiSlider::SetValueWithoutNotify(float v) {
  v = Clamp01(v);
  if (steps_ > 0) v = std::round(v * float(steps_)) / float(steps_);
  value_ = v;
  Refresh();
}

void UiSlider::Refresh() {
  if (fill_) {
    fill_->SetFillMethod(FillMethod::Horizontal);
    fill_->SetFillAmount(value_);
  }
  if (handle_) {
    if (UiRect* hr = handle_->GetComponent<UiRect>()) {
      // The handle is placed by its anchor: value_ 0.25 puts it a quarter of the way along its
      // parent, whatever the width. Local x is then set to 0 so that no old offset adds to that.
      hr->SetAnchor({value_, hr->Anchor().y});
      Vec3 p = handle_->LocalPosition();
      handle_->SetLocalPosition({0, p.y, p.z});
    }
  }
}

void UiSlider::SetFromPointer(Vec2 p) {
  UiRect* r = GetNode()->GetComponent<UiRect>();
  // The width is the divisor below, so an empty rect is ignored.
  if (!r || r->Size().x <= 0) return;
  Vec2 l = CanvasMatrix(*GetNode()).Inverse().Apply(p);
  // Measured from the rect's left edge: 50 units into a width of 200 gives 0.25. Positions beyond
  // the ends are clamped by SetValue.
  SetValue((l.x - r->LocalMin().x) / r->Size().x);
}

// A press already moves the value to the pointer, before any drag.
void UiSlider::OnPointerDown(const PointerEvent& e) {
  if (interactable_) SetFromPointer(e.position);
}
void UiSlider::OnBeginDrag(const PointerEvent& e) {
  if (interactable_) SetFromPointer(e.position);
}
void UiSlider::OnDrag(const PointerEvent& e) {
  if (interactable_) SetFromPointer(e.position);
}

std::unique_ptr<Component> UiSlider::Clone() const {
  auto s = std::make_unique<UiSlider>();
  s->onValueChanged = onValueChanged;
  s->value_ = value_;
  s->steps_ = steps_;
  s->interactable_ = interactable_;
  s->handle_ = handle_;
  s->fill_ = fill_;
  return s;
}

// Without this the clone would move the original's handle and fill.
void UiSlider::OnCloned(const CloneMap& map) {
  if (handle_) handle_ = map.Get(handle_);
  if (fill_) fill_ = map.Get(fill_);
}

// ---------------------------------------------------------------------------- UiScrollView

void UiScrollView::Awake() {
  // A view that brings its content along, such as a clone, must not get a second child.
  if (content_) return;
  if (!GetNode()->GetComponent<UiRect>()) GetNode()->AddComponent<UiRect>();
  UiRect* vr = GetNode()->GetComponent<UiRect>();
  content_ = GetNode()->CreateChild("Content");
  // Pivot and anchor are both at y = 1, so local y 0 means the two edges meet. Offset() relies on
  // this to read the scroll straight from local y.
  content_->AddComponent<UiRect>(Vec2{vr->Size().x, vr->Size().y}, Vec2{0.5f, 1}, Vec2{0.5f, 1});
}

float UiScrollView::ScrollRange() const {
  UiRect* vr = GetNode()->GetComponent<UiRect>();
  UiRect* cr = content_ ? content_->GetComponent<UiRect>() : nullptr;
  if (!vr || !cr) return 0;
  // Content 500 high in a view of 300 can scroll by 200; content that fits gives 0. The absolute
  // value keeps a mirrored scale from giving a negative height.
  return std::max(0.0f, cr->Size().y * std::fabs(content_->LocalScale().y) - vr->Size().y);
}

float UiScrollView::Offset() const { return content_ ? content_->LocalPosition().y : 0; }

// Drag, wheel, Update and SetNormalizedPosition all move the content through here, so the clamp
// holds for each of them.
void UiScrollView::SetOffset(float offset) {
  if (!content_) return;
  offset = std::clamp(offset, 0.0f, ScrollRange());
  Vec3 p = content_->LocalPosition();
  content_->SetLocalPosition({p.x, offset, p.z});
}

// Runs against the offset: 1 at offset 0 and 0 at the far end, so offset 50 in a range of 200
// gives 0.75. With nothing to scroll it is 1, which also avoids dividing by 0.
float UiScrollView::NormalizedPosition() const {
  float range = ScrollRange();
  if (range <= 0) return 1;
  return Clamp01(1 - Offset() / range);
}

void UiScrollView::SetNormalizedPosition(float p) { SetOffset((1 - Clamp01(p)) * ScrollRange()); }

void UiScrollView::OnBeginDrag(const PointerEvent&) {}

void UiScrollView::OnDrag(const PointerEvent& e) {
  // Content follows the finger (in the view's own units).
  Affine2 inv = CanvasMatrix(*GetNode()).Inverse();
  // The delta is a movement and not a point, hence ApplyVector instead of Apply.
  Vec2 d = inv.ApplyVector(e.delta);
  SetOffset(Offset() + d.y);
}

// A positive wheel value lowers the offset, back towards the start of the content.
void UiScrollView::OnWheel(const PointerEvent& e) { SetOffset(Offset() - e.wheel * wheelStep_); }

// Clamps again each frame, as content or view may have been resized: offset 200 with a range now
// of 120 becomes 120.
void UiScrollView::Update(float) { SetOffset(Offset()); }

std::unique_ptr<Component> UiScrollView::Clone() const {
  auto s = std::make_unique<UiScrollView>();
  s->content_ = content_;
  s->wheelStep_ = wheelStep_;
  return s;
}

// Otherwise the clone would scroll the original's content.
void UiScrollView::OnCloned(const CloneMap& map) {
  if (content_) content_ = map.Get(content_);
}

// ---------------------------------------------------------------------------- UiInputField

int UiInputField::CharCount(const std::string& s) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
  // once.
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string UiInputField::CutToChars(const std::string& s, int n) {
  // A limit of 0 or less means no limit, not an empty text.
  if (n <= 0) return s;
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts just before the first byte of character n + 1, so no character is split: "aéb" with n
      // = 2 stops at byte 3 and gives "aé".
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

namespace {
// Keep only whole, valid UTF-8 characters and no control characters (a name is one line).
std::string CleanUtf8(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length; 0 marks a byte that cannot start a character.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Also catches a character cut off by the end of the string, so the loop below stays in range.
    if (len == 0 || i + len > s.size()) { ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
    if (ok && !(len == 1 && (c < 0x20 || c == 0x7F))) out.append(s, i, len);
    // After a broken sequence only one byte is skipped, so that good characters behind it survive:
    // E3 41 42 gives "AB".
    i += ok ? len : 1;
  }
  return out;
}

// Pops continuation bytes up to and including the lead byte, so one backspace removes a whole
// character. An empty string stays empty.
std::string DropLastChar(std::string s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
  return s;
}
}  // namespace

void UiInputField::SetText(std::string utf8) {
  // Cleaned before cutting, so that dropped bytes do not use up the limit. onValueChanged is not
  // called.
  text_ = CutToChars(CleanUtf8(utf8), limit_);
  Refresh();
}

void UiInputField::Focus() {
  if (!interactable_ || focused_) return;
  focused_ = true;
  UiSetFocus(this);
  // Without a UiRect the corners stay zero and text input gets an empty area at the origin.
  Vec2 c[4] = {};
  if (UiRect* r = GetNode()->GetComponent<UiRect>()) r->WorldCorners(c);
  Input::StartTextInput(c[0], c[2] - c[0]);
  Refresh();
}

void UiInputField::EndEdit() {
  if (!focused_) return;
  // Cleared before any callback, so a nested EndEdit() returns at once. The unfinished composition
  // is dropped, not added to the text.
  focused_ = false;
  composition_.clear();
  // If another field has taken the focus, its text input must keep running.
  if (UiFocused() == this) {
    UiSetFocus(nullptr);
    Input::StopTextInput();
  }
  Refresh();
  if (onEndEdit) {
    auto handler = onEndEdit;
    handler(text_);
  }
}

void UiInputField::OnPointerDown(const PointerEvent&) { Focus(); }

void UiInputField::Update(float) {
  if (!focused_) return;
  if (!GetNode()->ActiveInHierarchy()) {
    EndEdit();
    return;
  }
  std::string before = text_;
  // Deletions come before typing: a full field can take one backspace and one new character in the
  // same frame.
  for (int i = 0; i < Input::Backspaces(); ++i) text_ = DropLastChar(text_);
  if (!Input::TextTyped().empty()) text_ = CutToChars(text_ + CleanUtf8(Input::TextTyped()), limit_);
  // Kept apart from text_: it is shown, but is neither limited nor reported.
  composition_ = CleanUtf8(Input::Composition());
  // Needed every frame, as the cursor blinks by the clock.
  Refresh();
  // At most one call per frame, and none if the limit cut off all that was typed.
  if (text_ != before && onValueChanged) onValueChanged(text_);
  // Last, so that onEndEdit receives what was typed in this same frame.
  if (Input::ReturnPressed()) EndEdit();
}

// The focus is a raw pointer that would outlive the field. onEndEdit is not called here.
void UiInputField::OnDestroy() {
  if (UiFocused() == this) {
    UiSetFocus(nullptr);
    Input::StopTextInput();
  }
}

void UiInputField::Refresh() {
  UiText* t = textComp_ ? textComp_ : GetNode()->GetComponentInChildren<UiText>(true);
  // The search may come upon the placeholder itself, whose own wording must not be overwritten.
  if (t && t != placeholder_) {
    std::string shown = text_ + composition_;
    // The cursor shows in the first half of each second, at 12.3 but not at 12.7, and is hidden
    // while composing.
    if (focused_ && composition_.empty() && std::fmod(Time::RealtimeSinceStartup(), 1.0) < 0.5) shown += "_";
    t->SetText(shown);
  }
  if (placeholder_) placeholder_->GetNode()->SetActive(text_.empty() && composition_.empty() && !focused_);
}

// focused_ and composition_ are not copied, since the focus stays with the original.
std::unique_ptr<Component> UiInputField::Clone() const {
  auto f = std::make_unique<UiInputField>();
  f->onValueChanged = onValueChanged;
  f->onEndEdit = onEndEdit;
  f->text_ = text_;
  f->limit_ = limit_;
  f->interactable_ = interactable_;
  f->textComp_ = textComp_;
  f->placeholder_ = placeholder_;
  return f;
}

void UiInputField::OnCloned(const CloneMap& map) {
  if (textComp_) textComp_ = map.Get(textComp_);
  if (placeholder_) placeholder_ = map.Get(placeholder_);
}

}  // namespace qf
