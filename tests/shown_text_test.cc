#include "toolkit/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// Expected forms written from the notation: ^ and the character 64 above
// for 0-31, ^? for 127, M-^ and the same for U+0080-U+009F, \xNN for a byte
// that is not part of a well-formed character.
TEST(ShownText, ControlsAndBytesThatAreNotUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain", "notes.txt", "notes.txt"},
      {"line end and tab", "nl\nna\tme", "nl^Jna^Ime"},
      {"escape and delete", "\x1b[2J\x7f", "^[[2J^?"},
      {"high controls", "\xc2\x9b\xc2\x85", "M-^[M-^E"},
      {"letters kept", "caf\xc3\xa9 \xe6\x9d\xb1", "caf\xc3\xa9 \xe6\x9d\xb1"},
      {"Latin-1 byte", "caf\xe9", "caf\\xE9"},
      {"cut sequence", "a\xe6\x9d", "a\\xE6\\x9D"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"lone continuation", "\x80z", "\\x80z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText(c.text), c.shown);
    EXPECT_EQ(ShownAsIs(c.text), c.text == c.shown);
    EXPECT_EQ(ShownText(c.shown), c.shown);  // showing it again changes nothing
  }
}

// Clusters as the user sees them; the cells they take once shown.
TEST(ShownText, ClustersAndCells) {
  struct Case {
    const char* name;
    std::string text;
    size_t last_start;  // LastClusterStart
    size_t first_two;   // ClusterPrefixBytes(text, 2)
    size_t cells;       // ShownWidth
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, 0, 0},
      {"ASCII", "abc", 2, 2, 3},
      {"wide",
       "\xe6\x9d\xb1\xe4\xba\xac"
       "ab",
       7, 6, 6},
      {"combining accent", "cafe\xcc\x81", 3, 2, 4},
      {"accent on the first letter", "e\xcc\x81x", 3, 4, 2},
      {"Latin-1 bytes", "r\xe9sum\xe9", 5, 2, 12},
      {"control shown in caret form", "a\n", 1, 2, 3},
      {"emoji presentation",
       "\xe2\x9d\xa4\xef\xb8\x8f"
       "a",
       6, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LastClusterStart(c.text), c.last_start);
    EXPECT_EQ(ClusterPrefixBytes(c.text, 2), c.first_two);
    EXPECT_EQ(ShownWidth(c.text), c.cells);
  }
  EXPECT_EQ(ClusterPrefixBytes("abc", 12), 3u);
}

}  // namespace
}  // namespace zev
