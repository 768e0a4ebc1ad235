/*
 * Keeps a line of UTF-8 text in step with the keyboard while the field holds focus. A press leads
 * to Focus, which claims the shared focus slot and starts text input; Update then applies each
 * frame's keys until Return, a hidden node or a press elsewhere leads to EndEdit. Assigned and
 * typed text both pass through CleanUtf8 and then CutToChars before being stored. Refresh pushes
 * the result to the label, the placeholder and the system's text input.
 */
#include "platform/ui/UiInputField.h"

#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"

namespace qf {

// Counts the bytes that are not continuation bytes (10xxxxxx), so the two bytes C3 A9 count as one
// character.
int UiInputField::CharCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string UiInputField::CutToChars(const std::string& s, int n) {
  if (n <= 0) return s;
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // This byte starts character n + 1, so cutting before it never splits a character.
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
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
    if (ok && !(len == 1 && (c < 0x20 || c == 0x7F))) out.append(s, i, len);
    // After a bad sequence only one byte is skipped, so a valid character right behind it is still
    // found.
    i += ok ? len : 1;
  }
  return out;
}

// Pops continuation bytes until the lead byte has gone too; an empty string stays empty.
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
  text_ = CutToChars(CleanUtf8(utf8), limit_);
  Refresh();
}

void UiInputField::Focus() {
  if (!interactable_ || focused_) return;
  focused_ = true;
  UiSetFocus(this);
  Vec2 c[4] = {};
  if (UiRect* r = GetNode()->GetComponent<UiRect>()) r->WorldCorners(c);
  Input::StartTextInput(c[0], c[2] - c[0]);
  Refresh();
}

void UiInputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the handler runs, so a nested EndEdit returns at once.
  focused_ = false;
  composition_.clear();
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
  // Deletions come before insertions: "ab" with one Backspace and a typed "c" gives "ac".
  for (int i = 0; i < Input::Backspaces(); ++i) text_ = DropLastChar(text_);
  if (!Input::TextTyped().empty())
    text_ = CutToChars(text_ + CleanUtf8(Input::TextTyped()), limit_);
  composition_ = CleanUtf8(Input::Composition());
  Refresh();
  if (text_ != before && onValueChanged) onValueChanged(text_);
  if (Input::ReturnPressed()) EndEdit();
}

void UiInputField::OnDestroy() {
  if (UiFocused() == this) {
    UiSetFocus(nullptr);
    Input::StopTextInput();
  }
}

void UiInputField::Refresh() {
  if (focused_ && UiFocused() == this) Input::SetTextInputContent(text_);
  UiText* t = textComp_ ? textComp_ : GetNode()->GetComponentInChildren<UiText>(true);
  if (t && t != placeholder_) {
    std::string shown = text_ + composition_;
    // The caret shows in the first half of each second: at 3.2 s it is drawn, at 3.7 s not.
    if (focused_ && composition_.empty() && std::fmod(Time::RealtimeSinceStartup(), 1.0) < 0.5)
      shown += "_";
    t->SetText(shown);
  }
  if (placeholder_)
    placeholder_->GetNode()->SetActive(text_.empty() && composition_.empty() && !focused_);
}

// Focus and composition are not copied, so the copy starts unfocused.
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
