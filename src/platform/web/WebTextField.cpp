#include "platform/web/WebTextField.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiInputField.h"
#include "platform/web/TextFieldEdit.h"

// clang-format off

EM_JS(int, qf_web_has_page_text_field, (), {
  return (Module.qfTextInput && Module.qfTextInput.start) ? 1 : 0;
});
EM_JS(void, qf_web_page_text_start, (double left, double top, double width, double height), {
  Module.qfTextInput.start(left, top, width, height);
});
EM_JS(void, qf_web_page_text_stop, (), { Module.qfTextInput.stop(); });
// 1 when the page's field now holds the text; 0 while the player is composing in it (it is set
// when the composition ends, with what was committed).
EM_JS(int, qf_web_page_text_set, (const char* text), {
  return Module.qfTextInput.setText(UTF8ToString(text)) ? 1 : 0;
});
EM_JS(void, qf_web_page_text_focus, (int placed), { Module.qfTextInput.focusInGesture(!!placed); });
// The text the page's field handed over with its last event, in UTF-8.
EM_JS(int, qf_web_page_text_pending_size, (), {
  return lengthBytesUTF8(Module.qfTextInput.pending || "") + 1;
});
EM_JS(void, qf_web_page_text_take_pending, (char* out, int size), {
  stringToUTF8(Module.qfTextInput.pending || "", out, size);
  Module.qfTextInput.pending = "";
});

// clang-format on

namespace qf::web {

namespace {

// What the page's field holds, as far as the game knows.
std::string gPageText;
bool gStarted = false;

std::string TakePending() {
  std::vector<char> buffer(size_t(qf_web_page_text_pending_size()), '\0');
  qf_web_page_text_take_pending(buffer.data(), int(buffer.size()));
  return std::string(buffer.data());
}

}  // namespace

bool PageHasTextField() { return qf_web_has_page_text_field() != 0; }

void StartPageTextField(double left, double top, double width, double height) {
  gStarted = true;
  gPageText.clear();
  qf_web_page_text_start(left, top, width, height);
}

void StopPageTextField() {
  gStarted = false;
  gPageText.clear();
  qf_web_page_text_stop();
}

void SetPageTextFieldText(const std::string& text) {
  if (!gStarted || text == gPageText) return;
  if (qf_web_page_text_set(text.c_str())) gPageText = text;
}

void FocusPageTextFieldInGesture(Vec2 canvasPoint, bool gameFieldFocused) {
  if (!PageHasTextField()) return;
  if (gameFieldFocused) {
    qf_web_page_text_focus(1);
    return;
  }
  Node* hit = UiRaycast(canvasPoint);
  UiInputField* field = hit ? hit->GetComponentInParent<UiInputField>() : nullptr;
  if (field && field->Interactable()) qf_web_page_text_focus(0);
}

}  // namespace qf::web

// The page's field tells what the player did: 0 its whole text changed (committed), 1 the text
// being composed changed, 2 Enter.
extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_text_event(int kind) {
  using namespace qf;
  if (!web::gStarted) return;
  if (kind == 0) {
    const std::string now = web::TakePending();
    const web::FieldEdit edit = web::EditBetween(web::gPageText, now);
    for (int i = 0; i < edit.backspaces; ++i) Input::InjectBackspace();
    if (!edit.typed.empty()) Input::InjectText(edit.typed);
    web::gPageText = now;
  } else if (kind == 1) {
    Input::InjectComposition(web::TakePending());
  } else if (kind == 2) {
    Input::InjectReturn();
  }
}
