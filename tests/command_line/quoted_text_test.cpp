// Whatever text a message quotes (a file's name, a show file's names and values, a SAUCE
// record's bytes, a drawing's extension, an option's value, the -o name), every tool shows it
// on one line with nothing a terminal would act on: no control character, no C1 control, only
// well-formed UTF-8. The text here sets a terminal's title, its clipboard (OSC 52), clears the
// screen, and holds a NUL and bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/shown_name.h"
#include "common/files/utf8.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::RunChild;

// What a shared file or name could carry to a terminal: a title, a clipboard write, a clear
// of the screen, an 8-bit CSI (C2 9B as UTF-8), bytes that are not UTF-8.
const std::string Hostile =
    "\x1b]0;PWNED\x07\x1b]52;c;c2VjcmV0\x07\x1b[2J\xc2\x9b"
    "2J\xff\xfe\r";

// The first byte of `text` a terminal would act on or that is not UTF-8, or npos.
size_t FirstUnsafe(const std::string& text) {
  const auto* const begin = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = begin + text.size();
  for (const uint8_t* at = begin; at < end;) {
    if (*at == '\n') {
      ++at;
      continue;
    }
    int length = 0;
    const char32_t point = files::DecodeUtf8(at, end, length);
    if (point == files::NotUtf8 || point < 0x20 || (point >= 0x7F && point <= 0x9F))
      return static_cast<size_t>(at - begin);
    at += length;
  }
  return std::string::npos;
}

class QuotedText : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempFolder(COMMAND_LINE_TEST_OUT, "quoted");
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = folder_ + "/" + name;
    testing_support::WriteFile(path, content);
    return path;
  }
  std::string folder_;
};

TEST_F(QuotedText, NoMessageOfAnyToolCarriesAControlCharacter) {
  // A SAUCE record of version "\x1b]" and a drawing whose name ends in an escape sequence.
  std::string sauce(128, ' ');
  sauce.replace(0, 7, "SAUCE\x1b]");
  const std::string badVersion = Write("version.ans", "hello\x1a" + sauce);
  const std::string badExtension = Write("logo.\x1b]0;T\x07", "plain text");
  const std::string names = Write("names.show", Hostile + " = x\n");
  const std::string rows = Write("rows.show", "rows = " + Hostile + std::string(1, '\0') + "\n");
  const std::string missing = Write("missing.show", "logo = " + Hostile + ".ans\n");
  const std::string credits = Write("credits.txt", Hostile + "\n");
  const std::string missingPath = folder_ + "/" + Hostile + ".ans";
  const std::string png = folder_ + "/out.png";
  std::vector<std::vector<std::string>> runs = {
      {GLOWBUG_RECORD_PATH, "--show", names, "-o", png},
      {GLOWBUG_RECORD_PATH, "--show", rows, "-o", png},
      {GLOWBUG_RECORD_PATH, "--show", missing, "-o", png},
      {GLOWBUG_RECORD_PATH, "--credits", credits, "-o", png},
      {GLOWBUG_RECORD_PATH, "--logo", badVersion, "-o", png},
      {GLOWBUG_RECORD_PATH, "--logo", badExtension, "-o", png},
      {GLOWBUG_RECORD_PATH, "--logo", missingPath, "-o", png},
      {GLOWBUG_RECORD_PATH, "-o", folder_ + "/" + Hostile},
      {GLOWBUG_RECORD_PATH, "--scale", Hostile, "-o", png},
      {GLOWBUG_TRACE_PATH, "--show", names},
      {GLOWBUG_TRACE_PATH, "--cpu", Hostile},
      {GLOWBUG_RENDER_PATH, badVersion, "-o", png},
      {GLOWBUG_RENDER_PATH, badExtension, "-o", png},
      {GLOWBUG_RENDER_PATH, missingPath, "-o", png},
      {GLOWBUG_RENDER_PATH, "--scale", Hostile, badVersion, "-o", png},
      {GLOWBUG_RENDER_PATH, badVersion, "-o", folder_ + "/" + Hostile},
      {GLOWBUG_ART_PATH, "info", badVersion},
      {GLOWBUG_ART_PATH, "info", missingPath},
      {GLOWBUG_ART_PATH, Hostile},
      {GLOWBUG_PATH, "--graphics", Hostile},
      {GLOWBUG_PATH, "--show", names},
      {GLOWBUG_WINDOW_PATH, "--rows", Hostile},
  };
#ifdef GLOWBUG_MAKE_PATH
  for (const std::string& show : {names, rows, missing})
    runs.push_back({GLOWBUG_MAKE_PATH, "--show", show, "-o", folder_ + "/out.COM"});
  runs.push_back({GLOWBUG_MAKE_PATH, "--logo", badVersion, "-o", folder_ + "/out.COM"});
  runs.push_back({GLOWBUG_MAKE_PATH, "--logo", badExtension, "-o", folder_ + "/out.COM"});
  runs.push_back({GLOWBUG_MAKE_PATH, "--credits", credits, "-o", folder_ + "/out.html"});
  runs.push_back({GLOWBUG_MAKE_PATH, "-o", folder_ + "/" + Hostile});
  runs.push_back({GLOWBUG_MAKE_PATH, "--show", names, "-o", folder_ + "/out.gif"});
#endif
#ifdef GLOWBUG_PACK_PATH
  runs.push_back({GLOWBUG_PACK_PATH, missingPath, badVersion, badVersion, "-o", png});
#endif
  for (const std::vector<std::string>& argv : runs) {
    std::string shown;
    for (const std::string& arg : argv) shown += arg + " ";
    SCOPED_TRACE(testing::PrintToString(shown));
    const auto run = RunChild(argv);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(FirstUnsafe(run.err), std::string::npos) << testing::PrintToString(run.err);
    EXPECT_EQ(FirstUnsafe(run.out), std::string::npos) << testing::PrintToString(run.out);
  }
}

// The escaping itself: each kind of byte a message may quote and what it shows.
TEST(ShownName, ShowsCEscapesWhereTheTextIsNotPlain) {
  struct Case {
    std::string text, shown;
  } const cases[] = {
      {"plain name.ans", "plain name.ans"},
      {"caf\xc3\xa9 \xe2\x96\x88", "caf\xc3\xa9 \xe2\x96\x88"},  // UTF-8 stays as it is
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b]0;T\x07", "\\x1b]0;T\\x07"},
      {"line\nnext\ttab\r", "line\\nnext\\ttab\\x0d"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // CSI as a C1 control
      {"\xe2\x80\xae"
       "txt.exe",
       "\\xe2\\x80\\xaetxt.exe"},                    // a right-to-left override
      {"\xff\xfe", "\\xff\\xfe"},                    // not UTF-8
      {"\xc1\x81", "\\xc1\\x81"},                    // an overlong "A"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x96", "\\xe2\\x96"},                    // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(files::ShownName(c.text), c.shown);
  }
}

}  // namespace

// The lines a good run says of its parts quote the file's text too: a SAUCE record's font name
// and the letters a TheDraw font lacks.
TEST_F(QuotedText, NoNoteOfAGoodRunCarriesAControlCharacter) {
  const std::string data = "hello";
  std::string sauce(128, '\0');
  sauce.replace(0, 7, "SAUCE00");
  sauce.replace(7, 83, std::string(83, ' '));  // title, author, group, date
  sauce[90] = static_cast<char>(data.size());  // FileSize
  sauce[94] = 1;                               // character data
  sauce[95] = 1;                               // ANSI
  const std::string name =
      "IBM \x1b]0;T\x07\x9b"
      "2J";  // the font name, TInfoS
  sauce.replace(106, name.size(), name);
  ASSERT_EQ(sauce.size(), 128u);
  const std::string font = Write("font.ans", data + "\x1a" + sauce);
  const std::string png = folder_ + "/note.png";
  const std::vector<std::vector<std::string>> runs = {
      {GLOWBUG_RECORD_PATH, "--logo", font, "--still", "0", "-o", png},
      {GLOWBUG_RECORD_PATH, "--banner-text", "HI" + Hostile, "--still", "0", "-o", png},
  };
  for (const std::vector<std::string>& argv : runs) {
    SCOPED_TRACE(testing::PrintToString(argv));
    const auto run = RunChild(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(FirstUnsafe(run.err), std::string::npos) << testing::PrintToString(run.err);
  }
}
