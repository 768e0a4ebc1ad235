#pragma once
// A one-line text input field. A tap focuses it and starts the system's text input (with IME
// composition, so Japanese can be typed); typed text is appended up to the character limit
// (counted in characters, not bytes); Backspace deletes the last character; Enter, or a tap
// elsewhere, ends editing and runs onEndEdit with the text. The text shows in the UiText given
// by SetTextComponent (or the first UiText below the node), the placeholder while empty, and
// the composition being typed after it.
#include <functional>
#include <string>

#include "platform/ui/UiPointer.h"
#include "platform/ui/UiText.h"

namespace qf {

class UiInputField : public UiPointerHandler {
 public:
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onEndEdit;

  const std::string& Text() const { return text_; }
  void SetText(std::string utf8);  // cut to the character limit; no handler runs
  void SetCharacterLimit(int n) {
    limit_ = n;
    SetText(text_);
  }  // 0 = none
  int CharacterLimit() const { return limit_; }
  void SetTextComponent(UiText* t) { textComp_ = t; }
  void SetPlaceholder(UiText* t) { placeholder_ = t; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool Interactable() const override { return interactable_; }
  bool IsFocused() const { return focused_; }
  const std::string& Composition() const { return composition_; }
  void Focus();
  void EndEdit();

  void OnPointerDown(const PointerEvent&) override;
  void Update(float dt) override;
  void OnDestroy() override;
  std::unique_ptr<Component> Clone() const override;
  void OnCloned(const CloneMap& map) override;

  // Counts UTF-8 characters; cuts a UTF-8 text to at most n characters.
  static int CharCount(const std::string& utf8);
  static std::string CutToChars(const std::string& utf8, int n);

 private:
  void Refresh();
  std::string text_;
  std::string composition_;
  int limit_ = 0;
  bool focused_ = false;
  bool interactable_ = true;
  UiText* textComp_ = nullptr;
  UiText* placeholder_ = nullptr;
};

}  // namespace qf
