#include "flow/DesktopKeyInput.h"

#include "flow/InputPanelManager.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/UiText.h"

namespace qf {

void DesktopKeyInput::Update(float) {
  using STATE = WorldManager::STATE;
  const STATE st = WORLD_MANAGER ? WORLD_MANAGER->GetState() : STATE::ZERO;
  if (st == STATE::RESULT_MAIN && Input::CommandPressed(InputCommand::Confirm) && retry) retry();

  const bool title = st == STATE::TITLE_OPEN || st == STATE::TITLE_MAIN;
  if (TITLE_GROUP) TITLE_GROUP->SetActive(title);
  if (TITLE_LOGO) TITLE_LOGO->SetActive(title);
  if (!TXT_KEYS || !title || !INPUT_PANEL_MANAGER) return;
  const int layout = INPUT_PANEL_MANAGER->GetTypeIndex();
  const bool eng = Global::Instance().IsEnglish();
  if (layout != mHintLayout || eng != mHintEng) {
    TXT_KEYS->SetText(INPUT_PANEL_MANAGER->KeyHintText(eng));
    mHintLayout = layout;
    mHintEng = eng;
  }
}

}  // namespace qf
