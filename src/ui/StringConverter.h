#pragma once
// Numbers as full-width digits, for the Japanese texts that line numbers up in columns.
#include <string>
#include <string_view>

namespace qf {

class StringConverter {
 public:
  StringConverter() = delete;

  // "０１２３４５６７８９", the full-width digits U+FF10 to U+FF19 in order.
  static const std::string_view FULLWIDTH_NUM_STR_LIST;

  // 0 to 9 as one full-width digit; any other value as the ideographic space.
  static std::string Digit1Num2FullwidthStr(int num);
  // Number of decimal digits of a non-negative number (1 for 0).
  static int CountDigit(int num);
  // The digits of num in full width, padded to `digit` digits with `space`, after the digits
  // when left is true, in front of them otherwise.
  static std::string Num2FullwidthStr(int num, bool left, int digit, const std::string& space);
};

}  // namespace qf
