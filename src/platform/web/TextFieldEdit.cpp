#include "platform/web/TextFieldEdit.h"

#include <algorithm>

namespace qf::web {

namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the character that starts at s[i]: its lead byte and the continuation bytes
// that follow it.
size_t CharAt(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && Continues(s[i + n]) && n < 4) ++n;
  return n;
}

}  // namespace

FieldEdit EditBetween(const std::string& before, const std::string& after) {
  size_t same = 0;  // bytes of whole characters both start with
  while (same < before.size() && same < after.size()) {
    const size_t n = CharAt(before, same);
    if (CharAt(after, same) != n || before.compare(same, n, after, same, n) != 0) break;
    same += n;
  }
  FieldEdit edit;
  for (size_t i = same; i < before.size(); i += CharAt(before, i)) ++edit.backspaces;
  edit.typed = after.substr(same);
  return edit;
}

}  // namespace qf::web
