/*
 * Ties a button to a layout index: InitInputPatternButton has to run first, as it stores the index
 * that BtnAction later hands to the option board, which saves it and moves the frame.
 */
#include "ui/InputPatternButton.h"

#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"

#include "core/OtherSpriteMaster.h"
#include "services/AudioManager.h"
#include "ui/OptionBoard.h"

namespace qf {

void InputPatternButton::InitInputPatternButton(int typeIndex) {
  mTypeIndex = typeIndex;
  // Both lookups may find nothing; the index is stored all the same.
  if (auto* img = GetComponent<UiImage>())
    img->SetSprite(OtherSpriteMaster::GetInputPatternSprite(typeIndex));
  // A copied button still points at its template's handler; every button binds its own.
  if (auto* btn = GetComponent<UiButton>()) btn->onClick = [this] { BtnAction(); };
}

void InputPatternButton::BtnAction() {
  AudioManager::Instance().PlayOneShotSe(SoundId::ID::SE_OK);
  OPTION_BOARD->ChangeInputType(mTypeIndex);
}

void InputPatternButton::CheckWiring(WiringCheck& w) const { w.need(OPTION_BOARD, "OPTION_BOARD"); }

}  // namespace qf
