#pragma once
// A text that the layout writes in Japanese: in an English game it shows STR_ENG instead,
// from its first frame on.
#include <string>

#include "platform/core/Component.h"

namespace qf {

class InitEngText : public Component {
 public:
  std::string STR_ENG;

  InitEngText() = default;
  explicit InitEngText(std::string eng) : STR_ENG(std::move(eng)) {}
  void Start() override;
};

}  // namespace qf
