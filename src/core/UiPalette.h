#pragma once
// The colours that several screens share, named by what they paint. A colour that only one
// screen uses stays in that screen's file.
#include "platform/core/Math.h"

namespace qf {

class UiPalette {
 public:
  UiPalette() = delete;

  // Scenes built in code: the sky behind the tower and the plain button plates.
  static constexpr Color SKY{0.09f, 0.08f, 0.16f, 1};
  static constexpr Color BUTTON{0.20f, 0.55f, 0.85f, 1};
  // The tower's stone, where its pictures are missing, in the tutorial and in the gallery.
  static constexpr Color WALL{0.16f, 0.14f, 0.22f, 1};
  static constexpr Color BLOCK{0.45f, 0.38f, 0.33f, 1};

  // Boards: the veil over the screen behind, the close button, the section title bars and
  // their labels.
  static constexpr Color BOARD_DIM{0, 0, 0, 0.55f};
  static constexpr Color BTN_CLOSE{0.8f, 0.2f, 0.2f, 1};
  static constexpr Color TITLE_BAR{0.95f, 0.8f, 0.3f, 1};
  static constexpr Color TITLE_BAR_TEXT{0.15f, 0.1f, 0.05f, 1};
  // Framed panels (the result panel, the score-sending form): the frame and the panel inside.
  static constexpr Color PANEL_FRAME{0.85f, 0.8f, 0.55f, 1};
  static constexpr Color PANEL_BACK{0.07f, 0.06f, 0.13f, 1};

  // Texts: titles and scores in gold, quiet lines, values in light blue, dark ink on light
  // plates, prices on the gold buttons.
  static constexpr Color TEXT_GOLD{1, 0.9f, 0.45f, 1};
  static constexpr Color TEXT_SOFT{0.8f, 0.8f, 0.9f, 1};
  static constexpr Color TEXT_VALUE{0.7f, 0.9f, 1, 1};
  static constexpr Color TEXT_DARK{0.1f, 0.08f, 0.2f, 1};
  static constexpr Color TEXT_PRICE{0.2f, 0.12f, 0.02f, 1};
};

}  // namespace qf
