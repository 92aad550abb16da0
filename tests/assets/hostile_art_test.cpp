// Hostile and careless art files against the readers in-process and against glowbug-art and
// glowbug-render: each is refused with one line naming the file and the reason, or read, and
// nothing the header claims is allocated before the bytes are there to back it.
#include "tests/assets/hostile_art.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_limits.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/psf_file.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"
#include "tests/support/child_process.h"
#include "tools/art/scroll_layout.h"

namespace {

using art_test::HostileArt;
using testing_support::ChildResult;
using testing_support::RunChild;

// The lengths are compared first because the subtraction would wrap round for a text shorter than
// the tail.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The extension alone picks the reader, and a name with none of the four endings tested goes to
// the XBin reader. The parsed result is dropped, since the caller only needs to know whether an
// exception comes out.
void Read(const HostileArt& art) {
  if (EndsWith(art.name, ".bin"))
    artfiles::ParseBin(art.bytes, art.name);
  else if (EndsWith(art.name, ".ans"))
    artfiles::ParseAnsi(art.bytes, art.name);
  else if (EndsWith(art.name, ".psf"))
    artfiles::ParsePsf(art.bytes, art.name);
  else if (EndsWith(art.name, ".f16"))
    artfiles::ParseF16(art.bytes, art.name);
  else
    artfiles::ParseXBin(art.bytes, art.name);
}

TEST(HostileArt, EachIsRefusedWithItsNameAndReasonOrRead) {
  for (const HostileArt& art : art_test::HostileArtFiles()) {
    SCOPED_TRACE(art.name);
    try {
      Read(art);
      EXPECT_EQ(art.problem, nullptr) << "read, though it should say: " << art.problem;
    } catch (const files::FileError& error) {
      ASSERT_NE(art.problem, nullptr) << "refused: " << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(art.name + ": " + art.problem, 0), 0u)
          << error.what();
    }
  }
}

// The table is static so that the returned reference outlives the call. A misspelt name throws
// instead of giving some empty file.
const HostileArt& Named(const std::string& name) {
  static const std::vector<HostileArt> files = art_test::HostileArtFiles();
  for (const HostileArt& art : files)
    if (art.name == name) return art;
  throw std::logic_error("no hostile file " + name);
}

// The layout looks at the drawing's size before it reads any of it.
TEST(HostileArt, TheLayoutRefusesADrawingTooSmallBeforeReadingIt) {
  struct Case {
    const char* name;
    const char* problem;
  } const cases[] = {
      {"five_lines.xb", "the scroll text block has 5 lines; the drawn banner needs lines up to 25"},
      {"one_column.xb", "the scroll text block is 1 column wide, not 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsing stands outside the try: both drawings are valid files, and the refusal has to come
    // from the layout.
    const artfiles::XBinImage image = artfiles::ParseXBin(Named(c.name).bytes, c.name);
    try {
      art::LayOutScrollText(image);
      ADD_FAILURE() << "laid out";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.problem);
    }
  }
}

// The cells an ANSI drawing writes, blanks included, stay in proportion to its size whatever
// its sequences ask: a clear is not paid for again by the next row drawn, and what would cost
// more (whole wide lines erased over and over) is refused. The old canvas wrote 800,000
// cells for each 12 bytes of the clear-and-jump drawing.
TEST(HostileArt, AnAnsiDrawingsWorkIsInProportionToItsSize) {
  constexpr size_t Size = 1 << 20;
  for (const art_test::AnsiPattern& pattern : art_test::AnsiPatterns()) {
    SCOPED_TRACE(pattern.name);
    const std::vector<uint8_t> bytes = art_test::AnsiOfSize(pattern, Size);
    try {
      const artfiles::AnsiImage image = artfiles::ParseAnsi(bytes, "work.ans");
      EXPECT_EQ(pattern.problem, nullptr) << "read, though it should say: " << pattern.problem;
      // A few canvases of the largest size, and a few cells a byte of the file.
      EXPECT_LE(image.cellWrites, 4 * artfiles::MostCells + 8 * Size);
      EXPECT_GE(image.cellWrites, image.cells.size() / 2);
    } catch (const files::FileError& error) {
      ASSERT_NE(pattern.problem, nullptr) << "refused: " << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(std::string("work.ans: ") + pattern.problem, 0), 0u)
          << error.what();
    }
  }
}

// A date that is not CCYYMMDD is kept as it stands, by the reader and the writer alike.
TEST(HostileArt, ASauceDateOfAnotherFormIsWrittenBackAsItWasRead) {
  const HostileArt& art = Named("short_date.xb");
  const artfiles::XBinImage image = artfiles::ParseXBin(art.bytes, art.name);
  ASSERT_TRUE(image.sauce);
  EXPECT_EQ(image.sauce->date, "1999");
  // The encoded bytes are parsed again rather than compared with the input, so the check is on
  // what the image holds, not on how it was packed.
  const artfiles::XBinImage again = artfiles::ParseXBin(artfiles::EncodeXBin(image), art.name);
  EXPECT_EQ(again, image);
}

// Gives each test a fresh folder with every hostile file, two good fonts and a few paths that are
// not ordinary readable files. The tools run on these as child processes, and the folder is
// removed afterwards.
class HostileArtTools : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempFolder(GLOWBUG_HOSTILE_OUT, "hostile");
    for (const HostileArt& art : art_test::HostileArtFiles())
      testing_support::WriteFile(Path(art.name), std::string(art.bytes.begin(), art.bytes.end()));
    // 4096 bytes are 256 glyphs of 16 rows, each row 18h, the pattern that the font cases look for
    // afterwards.
    testing_support::WriteFile(Path("font.f16"), std::string(4096, '\x18'));
    // The same glyphs as a PSF1 font: 36h 04h, mode 0, 16 rows a glyph.
    testing_support::WriteFile(Path("font.psf"),
                               std::string("\x36\x04\x00\x10", 4) + std::string(4096, '\x18'));
    // Reading /dev/zero never comes to an end, and opening a FIFO to read normally waits for a
    // writer, so a tool has to check the kind of file before it reads.
    ASSERT_EQ(symlink("/dev/zero", Path("zero.f16").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo.f16").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(Path("folder.xb").c_str(), 0700), 0);
    testing_support::WriteFile(Path("locked.xb"), std::string(Named("five_lines.xb").bytes.begin(),
                                                              Named("five_lines.xb").bytes.end()));
    // The permissions come off only after the writing, as mode 0 would keep an ordinary user from
    // opening the file to write it.
    chmod(Path("locked.xb").c_str(), 0);
  }
  void TearDown() override {
    // An empty folder_ means that SetUp got no folder. The removal takes away the link itself, not
    // /dev/zero, and needs no read permission on locked.xb.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(HostileArtTools, NameTheFileAndTheReasonOnOneLineAndChangeNothing) {
  const std::string art = GLOWBUG_ART_TOOL, render = GLOWBUG_RENDER_PATH;
  const std::string out = Path("out.png");
  struct Case {
    std::vector<std::string> argv;
    int code;
    std::string message;  // on standard error, after "glowbug-art: " or "glowbug-render: "
    bool asRoot = true;   // root reads a file without read permission
  };
  const std::vector<Case> cases = {
      {{art, "info", Path("huge_header.xb")},
       1,
       Path("huge_header.xb") + ": 65535 x 65535 cells is more than this reads"},
      {{render, Path("huge_compressed_header.xb"), "-o", out},
       1,
       Path("huge_compressed_header.xb") + ": 65535 x 65535 cells is more than this reads"},
      {{art, "info", Path("thousand_square_cut.xb")},
       1,
       Path("thousand_square_cut.xb") + ": the cells are cut short"},
      {{render, "--scale", "16", Path("thousand_square.xb"), "-o", out},
       1,
       Path("thousand_square.xb") +
           ": at --scale 16 the picture would be 144000 x 256000 dots, more than the 1073741824 "
           "written"},
      {{art, "layout", Path("five_lines.xb")},
       1,
       Path("five_lines.xb") + ": the scroll text block has 5 lines"},
      {{art, "layout", Path("one_column.xb")},
       1,
       Path("one_column.xb") + ": the scroll text block is 1 column wide, not 80"},
      {{art, "info", Path("ten_thousand_and_one_lines.bin")},
       1,
       Path("ten_thousand_and_one_lines.bin") + ": 10001 lines of 2 cells is more than this reads"},
      {{art, "info", Path("ten_thousand_and_one_lines.ans")},
       1,
       Path("ten_thousand_and_one_lines.ans") + ": it draws on line 10001 of 80 columns"},
      {{render, Path("ten_thousand_and_one_lines.ans"), "-o", out},
       1,
       Path("ten_thousand_and_one_lines.ans") + ": it draws on line 10001 of 80 columns"},
      {{art, "info", Path("cut_glyphs.psf")},
       1,
       Path("cut_glyphs.psf") + ": the PSF glyphs are cut short"},
      {{art, "info", Path("long.f16")},
       1,
       Path("long.f16") +
           ": 4097 bytes is more than a .f16 character set can be (4096 bytes at most)"},
      {{render, Path("zero.f16"), "-o", out}, 1, Path("zero.f16") + ": not a regular file"},
      {{art, "info", Path("fifo.f16")}, 1, Path("fifo.f16") + ": not a regular file"},
      {{render, Path("folder.xb"), "-o", out}, 1, Path("folder.xb") + ": a folder, not a file"},
      {{art, "info", Path("locked.xb")},
       1,
       Path("locked.xb") + ": cannot open: Permission denied",
       false},
      // One wording, in every tool, for a file of a kind it does not read.
      {{art, "info", Path("notes.txt")},
       1,
       Path("notes.txt") +
           ": not a kind of file this tool reads (.xb, .bin, .ans, .adf, .idf, .pcb, .tnd, "
           ".f16, .psf, .psf.gz)"},
      {{render, Path("notes.txt"), "-o", out},
       1,
       Path("notes.txt") +
           ": not a kind of file this tool reads (.xb, .bin, .ans, .adf, .idf, .pcb, .tnd, "
           ".f16, .psf, .psf.gz)"},
      {{art, "info", "/proc/self/mem"},
       1,
       "/proc/self/mem: not a kind of file this tool reads (.xb, .bin, .ans, .adf, .idf, .pcb, "
       ".tnd, .f16, .psf, .psf.gz)"},
      {{art, "info", Path("new\nline.xb")},
       1,
       Path("new\\nline.xb") + ": cannot open: No such file or directory"},
      {{render, "--screen", "4294967295", "-o", out},
       2,
       "--screen wants milliseconds from 0 to 600000, not '4294967295'"},
      {{art, "font", Path("short_date.xb"), Path("font.f16")}, 0, ""},
      {{art, "font", Path("short_date.xb"), Path("font.psf")}, 0, ""},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    if (root && !c.asRoot) continue;
    std::string shown;
    for (const std::string& a : c.argv) shown += a + " ";
    SCOPED_TRACE(shown);
    const std::vector<std::string> before = testing_support::FolderNames(folder_);
    const std::string layoutInput =
        c.argv[1] == "layout" ? testing_support::ReadFile(c.argv[2]) : "";
    const ChildResult r = RunChild(c.argv);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    if (c.code == 0) {
      EXPECT_EQ(r.err, "");
      const artfiles::XBinImage image = artfiles::ReadXBin(c.argv[2]);
      EXPECT_EQ(image.font, std::vector<uint8_t>(4096, 0x18));
      ASSERT_TRUE(image.sauce);
      EXPECT_EQ(image.sauce->date, "1999");
    } else {
      const std::string tool = c.argv[0] == art ? "glowbug-art: " : "glowbug-render: ";
      EXPECT_EQ(r.err.rfind(tool + c.message, 0), 0u) << r.err;
      // A bad argument is followed by the usage, as every tool's are.
      if (c.code != 2) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      }
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(testing_support::FolderNames(folder_), before);
    if (!layoutInput.empty()) {
      EXPECT_EQ(testing_support::ReadFile(c.argv[2]), layoutInput);
    }
  }
}

}  // namespace
