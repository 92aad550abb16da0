// The scanner's grammar (ECMA-48 5.4 and 5.6), as a table: where a sequence ends, what it
// carries, and where it needs more or breaks.
#include "hosts/terminal/input/sequence_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using terminal::ScanResult;
using terminal::Sequence;

constexpr auto Complete = ScanResult::Complete;
constexpr auto NeedMore = ScanResult::NeedMore;
constexpr auto Broken = ScanResult::Broken;

// One row of the control sequence table: the input bytes, then what the scanner must report for
// them. A 0 in marker, intermediate or final means that the byte did not occur.
struct Case {
  const char* name;
  std::string bytes;
  ScanResult::Kind kind;
  // Bytes taken from the front of the input. On Broken the offending byte is not counted: ESC [ 1
  // ; and then 03h gives 4, so the 03h is left to be read again.
  size_t used;
  uint8_t marker, intermediate, final;
  // An empty inner list is a parameter left out, which still holds its place: ESC [ ; 2 H gives
  // {{}, {2}}.
  std::vector<std::vector<int>> params;  // each parameter's parts as given
};

const Case Cases[] = {
    {"bare final", "\x1b[A", Complete, 3, 0, 0, 'A', {}},
    {"parameters and parts", "\x1b[97;5:3u", Complete, 9, 0, 0, 'u', {{97}, {5, 3}}},
    {"empty parameters keep their places", "\x1b[;2H", Complete, 5, 0, 0, 'H', {{}, {2}}},
    {"private marker and intermediate",
     "\x1b[?2026;2$y",
     Complete,
     11,
     '?',
     '$',
     'y',
     {{2026}, {2}}},
    {"stops at its final byte", "\x1b[1;5Pxyz", Complete, 6, 0, 0, 'P', {{1}, {5}}},
    {"needs more", "\x1b[?62;2", NeedMore, 7, '?', 0, 0, {{62}, {2}}},
    {"a control character breaks it", "\x1b[1;\x03", Broken, 4, 0, 0, 0, {{1}, {}}},
    {"a marker out of place breaks it", "\x1b[1?c", Broken, 3, 0, 0, 0, {{1}}},
    {"huge numbers saturate", "\x1b[99999999999~", Complete, 14, 0, 0, '~', {{999999}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the row's name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Scanner : public testing::TestWithParam<Case> {};

TEST_P(Scanner, ControlSequences) {
  const Case& c = GetParam();
  Sequence s;
  const ScanResult r = terminal::ScanControlSequence(
      reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), s);
  EXPECT_EQ(r.kind, c.kind);
  EXPECT_EQ(r.used, c.used);
  EXPECT_EQ(s.marker, c.marker);
  // The remaining columns are compared for Complete rows only, so the parameters listed in
  // NeedMore and Broken rows are not checked.
  if (r.kind != Complete) return;
  EXPECT_EQ(s.intermediate, c.intermediate);
  EXPECT_EQ(s.final, c.final);
  // A wrong count must stop the test here, before the loop indexes parts and params by the
  // expected sizes.
  ASSERT_EQ(s.count, static_cast<int>(c.params.size()));
  for (size_t i = 0; i < c.params.size(); ++i) {
    ASSERT_EQ(s.parts[i], static_cast<int>(c.params[i].size())) << "parameter " << i;
    for (size_t k = 0; k < c.params[i].size(); ++k) EXPECT_EQ(s.params[i][k], c.params[i][k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Scanner, testing::ValuesIn(Cases), testing_support::CaseName<Case>);

TEST(Scanner, TooLongASequenceBreaksAtTheLimit) {
  // 203 bytes that are well formed up to the final ~, so only the length can break them; a large
  // value alone saturates and still completes.
  const std::string bytes = "\x1b[" + std::string(200, '1') + "~";
  Sequence s;
  const ScanResult r = terminal::ScanControlSequence(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     bytes.size(), s);
  EXPECT_EQ(r.kind, Broken);
  EXPECT_EQ(r.used, terminal::MaxControlSequence);
}

struct StringCase {
  const char* name;
  std::string bytes;
  ScanResult::Kind kind;
  size_t used;
  std::string text;
};

// An ESC as the last byte is NeedMore, since a backslash may follow. With any other byte after it
// the string is Broken just before the ESC, so ESC [ A stays whole for the next scan.
const StringCase StringCases[] = {
    {"APC to ST", "\x1b_Gi=31;OK\x1b\\rest", Complete, 12, "Gi=31;OK"},
    {"OSC to BEL", "\x1b]11;rgb:0000/0000/0000\x07", Complete, 24, "11;rgb:0000/0000/0000"},
    {"DCS needs its terminator", "\x1bP>|xterm(379)", NeedMore, 14, ""},
    {"ESC at the end may start ST", "\x1b_Gi=1;OK\x1b", NeedMore, 10, ""},
    {"ESC before anything but a backslash", "\x1b_ab\x1b[A", Broken, 4, ""},
    {"a control character", "\x1bPab\x03", Broken, 4, ""},
};

TEST(Scanner, ControlStrings) {
  for (const StringCase& c : StringCases) {
    SCOPED_TRACE(c.name);
    Sequence s;
    const ScanResult r = terminal::ScanControlString(
        reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), s);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.used, c.used);
    // Checked for every row, so the introducer must be set even when the string is Broken or needs
    // more.
    EXPECT_EQ(s.introducer, static_cast<uint8_t>(c.bytes[1]));
    if (r.kind == Complete) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.text), s.textLength), c.text);
    }
  }
  // 302 bytes without a terminator: below the limit this would be NeedMore, so Broken shows that
  // the scanner stops waiting.
  const std::string endless = "\x1b_" + std::string(300, 'a');
  Sequence s;
  const ScanResult r = terminal::ScanControlString(reinterpret_cast<const uint8_t*>(endless.data()),
                                                   endless.size(), s);
  EXPECT_EQ(r.kind, Broken);
  EXPECT_EQ(r.used, terminal::MaxControlString);
}

}  // namespace
