// What the page's own text field turns into for the game's field: Backspaces, then typed text.
#include <gtest/gtest.h>

#include "platform/web/TextFieldEdit.h"

namespace qf::web {
namespace {

TEST(TextFieldEdit, ChangesBecomeBackspacesAndTypedText) {
  struct Case {
    const char* what;
    std::string before, after;
    int backspaces;
    std::string typed;
  };
  const Case cases[] = {
      {"typed at the end", "Qui", "Quil", 0, "l"},
      {"a word committed by the keyboard", "", "にほんご", 0, "にほんご"},
      {"one taken off", "Quil", "Qui", 1, ""},
      {"a Japanese character taken off", "名前", "名", 1, ""},
      {"all taken off", "名前ab", "", 4, ""},
      {"a word the keyboard corrected", "teh", "the", 2, "he"},
      {"typed in the middle", "abc", "aXbc", 2, "Xbc"},
      {"no change", "名前", "名前", 0, ""},
      // the same first byte, another character: the whole character is taken off
      {"a kana for another", "か", "が", 1, "が"},
      {"an emoji taken off", "a\xF0\x9F\x98\x80", "a", 1, ""},
  };
  for (const Case& c : cases) {
    const FieldEdit e = EditBetween(c.before, c.after);
    EXPECT_EQ(e.backspaces, c.backspaces) << c.what;
    EXPECT_EQ(e.typed, c.typed) << c.what;
  }
}

}  // namespace
}  // namespace qf::web
