#pragma once
// The announcement of a newly bought skin over the shop: over half a second the board fades in
// while the item swells to one and a half times its size and back; the burst behind it keeps
// turning until the board's close button is pressed.
#include "platform/core/Component.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

class Node;
class UiImage;
class UiText;

class NewItemBoard : public Component {
 public:
  static constexpr float OPEN_TIME = 0.5f;
  static constexpr float KURUKURU_SPEED = 120;  // degrees per second, clockwise

  UiImage* IMG_BACK = nullptr;
  Node* ITEM_GROUP = nullptr;
  UiImage* IMG_WEAPON = nullptr;
  UiImage* IMG_ARMOR = nullptr;
  UiText* TXT_NEW = nullptr;
  UiText* TXT_ITEM_NAME = nullptr;
  UiImage* IMG_KURUKURU = nullptr;

  void OpenNewItemBoard(WeaponId::ID id);
  void OpenNewItemBoard(ArmorId::ID id);
  void ClosetNewItemBoard();
  bool IsOpen() const;
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;
  float GetOpenCount() const { return mOpenCount; }

 private:
  void OpenNewItemBoardCommon();
  void UpdateAnimation(float dt);
  float mOpenCount = 0;
};

}  // namespace qf
