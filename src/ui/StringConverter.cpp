#include "ui/StringConverter.h"

namespace qf {

const std::string_view StringConverter::FULLWIDTH_NUM_STR_LIST = "０１２３４５６７８９";

namespace {
// Every full-width digit is three bytes of UTF-8.
constexpr std::size_t kDigitBytes = 3;
}  // namespace

std::string StringConverter::Digit1Num2FullwidthStr(int num) {
  if (num < 0 || num > 9) return "　";
  return std::string(
      FULLWIDTH_NUM_STR_LIST.substr(static_cast<std::size_t>(num) * kDigitBytes, kDigitBytes));
}

int StringConverter::CountDigit(int num) {
  // Counted by division rather than with a logarithm, which rounds wrongly near powers of ten.
  int digits = 1;
  for (long long v = num < 0 ? -static_cast<long long>(num) : num; v >= 10; v /= 10) ++digits;
  return digits;
}

std::string StringConverter::Num2FullwidthStr(int num, bool left, int digit,
                                              const std::string& space) {
  std::string digits;
  const std::string dec = std::to_string(num < 0 ? 0 : num);
  for (char ch : dec) digits += Digit1Num2FullwidthStr(ch - '0');
  std::string pad;
  for (int n = static_cast<int>(dec.size()); n < digit; ++n) pad += space;
  return left ? digits + pad : pad + digits;
}

}  // namespace qf
