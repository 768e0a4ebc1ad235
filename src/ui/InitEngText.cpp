/*
 * Swaps the node's text at start; without a UiText on the node nothing happens.
 */
#include "ui/InitEngText.h"

#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/ui/UiText.h"

namespace qf {

void InitEngText::Start() {
  if (!Global::Instance().IsEnglish()) return;
  if (auto* text = GetComponent<UiText>()) text->SetText(STR_ENG);
}

}  // namespace qf
