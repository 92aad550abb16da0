// The art-file readers and writers: what they read back, byte by byte where the layout is
// fixed by the format, and the one-line complaint each broken file gets.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/artfiles/bin_file.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"

namespace {

using files::FileError;
using Bytes = std::vector<uint8_t>;

// Copies the string's bytes without a closing zero. A literal ends at its first zero byte on the
// way into std::string, so zeros are better added as Bytes.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The 11 bytes that open an XBIN, with width and height low byte first. Flags, as the tests here
// use them: 01h palette, 02h font, 04h compressed cells, 08h non-blink, 10h 512 characters.
Bytes Header(uint16_t width, uint16_t height, uint8_t fontHeight, uint8_t flags) {
  return Text("XBIN\x1A") + Bytes{static_cast<uint8_t>(width),
                                  static_cast<uint8_t>(width >> 8),
                                  static_cast<uint8_t>(height),
                                  static_cast<uint8_t>(height >> 8),
                                  fontHeight,
                                  flags};
}

// A filled-in record for tests to change. It leaves fileSize at its default and has two comment
// lines, which put a COMNT block before the record; tests that look at the bare record clear them
// first.
artfiles::SauceRecord SampleSauce() {
  artfiles::SauceRecord sauce;
  sauce.title = "Sample";
  sauce.author = "EJ";
  sauce.group = "Kettlewick";
  sauce.date = "19960704";
  sauce.dataType = artfiles::SauceDataXBin;
  sauce.tInfo1 = 2;
  sauce.tInfo2 = 2;
  sauce.comments = {"first line", "second line"};
  return sauce;
}

TEST(XBin, WritesAndReadsBackEveryPart) {
  artfiles::XBinImage image;
  image.width = 3;
  image.height = 2;
  image.nonBlink = true;
  std::array<uint8_t, 48> palette{};
  // Values 10 to 57, within the 63 that a 6-bit palette entry may hold; a larger one would be
  // refused on reading back.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i + 10);
  image.palette = palette;
  image.font.resize(4096);
  // The product wraps at 256, so neighbouring bytes differ and a font read from the wrong place
  // does not compare equal.
  for (size_t i = 0; i < image.font.size(); ++i) image.font[i] = static_cast<uint8_t>(i * 7);
  image.cells = {'a', 0x0F, 'b', 0x07, 'c', 0x78, 'd', 0x7F, 0xDB, 0x08, 0x20, 0x0F};
  image.sauce = SampleSauce();

  const Bytes encoded = artfiles::EncodeXBin(image);
  // Header, flags (palette, font, non-blink), then palette, font and cells uncompressed.
  EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 11), Header(3, 2, 16, 0x0B));
  // Starts of the parts: palette at 11, font at 59, cells at 4155 and the end mark at 4167. The
  // first bytes, 10, 0 and 'a', differ, so parts in the wrong order would show.
  EXPECT_EQ(encoded[11], 10);
  EXPECT_EQ(encoded[11 + 48], 0);
  EXPECT_EQ(encoded[11 + 48 + 4096], 'a');
  // The six cells take 12 bytes; the 1Ah that opens the SAUCE trailer comes right after them.
  EXPECT_EQ(encoded[11 + 48 + 4096 + 12], 0x1A);

  artfiles::XBinImage back = artfiles::ParseXBin(encoded, "sample.xb");
  ASSERT_TRUE(back.sauce);
  // The writer fills in FileSize with everything before the end mark, 4167 bytes.
  EXPECT_EQ(back.sauce->fileSize, 11u + 48 + 4096 + 12);
  // The record given to the writer had no size. It is put back to 0 so that the comparison below
  // covers the rest of the image.
  back.sauce->fileSize = 0;
  EXPECT_EQ(back, image);
}

// A run's first byte holds the kind in its top two bits and the number of cells less one in the
// low six. 0x42 is kind 01 with 2 + 1 = 3 cells. The runs here hold 2 + 3 + 2 + 1 = 8 cells,
// exactly 4 x 2.
TEST(XBin, ReadsEveryKindOfCompressedRun) {
  // Eight cells in four runs: two plain pairs, a character with three attributes, an
  // attribute with two characters, and one cell repeated once.
  const Bytes file =
      Header(4, 2, 16, 0x04) + Bytes{0x01, 'A',  0x01, 'B',  0x02,  // 00: 2 pairs
                                     0x42, 0xB1, 0x07, 0x08, 0x0F,  // 01: char, 3 attrs
                                     0x81, 0x7F, 0xDC, 0xDF,        // 10: attr, 2 chars
                                     0xC0, 0x20, 0x0F};             // 11: 1 x pair
  const artfiles::XBinImage image = artfiles::ParseXBin(file, "packed.xb");
  // Whatever the run's kind, cells come out as character, then attribute. In the 0x81 run the
  // attribute 0x7F stands first in the file, yet it follows both 0xDC and 0xDF here.
  const Bytes expected = {'A',  0x01, 'B',  0x02, 0xB1, 0x07, 0xB1, 0x08,
                          0xB1, 0x0F, 0xDC, 0x7F, 0xDF, 0x7F, 0x20, 0x0F};
  EXPECT_EQ(image.cells, expected);
  // The header's flags are 04h alone, so neither a font nor a palette is expected, although the
  // font height is given as 16.
  EXPECT_TRUE(image.font.empty());
  EXPECT_FALSE(image.palette);
}

// 0xFF is kind 11 with 63 + 1 = 64 cells, the longest run there can be, and 0xCF has 15 + 1 = 16.
// Together they are the 80 cells of 40 x 2.
TEST(XBin, LongRunsCrossRows) {
  // 64 cells of one pair in a single run fill a 40 x 2 image's first row and part of its
  // second; the rest comes as a second run.
  const Bytes file = Header(40, 2, 16, 0x04) + Bytes{0xFF, 0xB0, 0x78, 0xCF, 0x20, 0x0F};
  const artfiles::XBinImage image = artfiles::ParseXBin(file, "runs.xb");
  // Cell 63 is the last of the first run and cell 64 the first of the second, so a count wrong by
  // one shows here. The line after looks at the attribute of the last cell, 79.
  EXPECT_EQ(image.cells[2 * 63], 0xB0);
  EXPECT_EQ(image.cells[2 * 64], 0x20);
  EXPECT_EQ(image.cells[2 * 79 + 1], 0x0F);
}

TEST(Sauce, RecordFieldsStandWhereTheFormatPutsThem) {
  artfiles::SauceRecord sauce = SampleSauce();
  // Without comments there is no COMNT block, and the record follows the end mark directly. The
  // offsets below count from there.
  sauce.comments.clear();
  sauce.flags = 0x05;
  sauce.fontName = "IBM VGA";
  // Four different bytes, so that their order in the file can be told: 0x01020304 must be stored
  // as 04 03 02 01.
  const Bytes trailer = artfiles::SauceTrailer(sauce, 0x01020304);
  ASSERT_EQ(trailer.size(), 1u + 128);
  const uint8_t* record = trailer.data() + 1;
  EXPECT_EQ(trailer[0], 0x1A);
  EXPECT_EQ(std::string(record, record + 7), "SAUCE00");
  // Text fields have fixed lengths (35 for the title, 20 each for author and group) and are filled
  // up with spaces, not zeros.
  EXPECT_EQ(std::string(record + 7, record + 42), "Sample" + std::string(29, ' '));
  EXPECT_EQ(std::string(record + 42, record + 62), "EJ" + std::string(18, ' '));
  EXPECT_EQ(std::string(record + 62, record + 82), "Kettlewick" + std::string(10, ' '));
  EXPECT_EQ(std::string(record + 82, record + 90), "19960704");
  EXPECT_EQ(Bytes(record + 90, record + 94), (Bytes{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(record[94], artfiles::SauceDataXBin);
  // tInfo1 and tInfo2, 2 each, as 16-bit numbers with the low byte first.
  EXPECT_EQ(Bytes(record + 96, record + 100), (Bytes{2, 0, 2, 0}));
  EXPECT_EQ(record[104], 0);  // no comments
  EXPECT_EQ(record[105], 0x05);
  EXPECT_EQ(std::string(record + 106, record + 113), "IBM VGA");
}

TEST(Sauce, CommentBlockIsReadBackLineByLine) {
  const Bytes data = Text("some art");
  const Bytes file = data + artfiles::SauceTrailer(SampleSauce(), 8);
  // 8 bytes of data, the end mark, "COMNT", two lines of 64 bytes and the record: 270 in all.
  ASSERT_EQ(file.size(), 8u + 1 + 5 + 2 * 64 + 128);
  EXPECT_EQ(std::string(file.begin() + 9, file.begin() + 14), "COMNT");
  const artfiles::SaucedFile split = artfiles::SplitSauce(file, "art.bin");
  // The end mark belongs to neither part: the data ends before it.
  EXPECT_EQ(Bytes(split.data.begin(), split.data.end()), data);
  ASSERT_TRUE(split.sauce);
  // The lines are stored 64 bytes long; the padding is gone when they are read back.
  EXPECT_EQ(split.sauce->comments, (std::vector<std::string>{"first line", "second line"}));
  EXPECT_EQ(split.sauce->title, "Sample");
  EXPECT_EQ(split.sauce->group, "Kettlewick");
}

TEST(Sauce, DataEndingInAnEofByteKeepsItWhenFileSizeSaysSo) {
  // A writer that leaves the end mark out: the last data byte is 1Ah and FileSize counts it.
  artfiles::SauceRecord sauce = SampleSauce();
  sauce.comments.clear();
  Bytes trailer = artfiles::SauceTrailer(sauce, 4);
  // Takes off the 1Ah that SauceTrailer puts first, so the one left in the file is the second half
  // of the last cell.
  trailer.erase(trailer.begin());
  const Bytes file = Bytes{'a', 0x07, 'b', 0x1A} + trailer;
  const artfiles::SaucedFile split = artfiles::SplitSauce(file, "x.bin");
  // A reader that dropped a 1Ah before the record without looking at FileSize would return 3 bytes
  // and lose half a cell.
  EXPECT_EQ(split.data.size(), 4u);
}

// An editor that changes the art and keeps its old record: the data is all that stands before
// the record (and its 1Ah), as ansilove reads it, and the note says what disagrees.
TEST(Sauce, FileSizeThatNoLongerHoldsIsANoteAndTheDataIsAllBeforeTheRecord) {
  artfiles::SauceRecord sauce = SampleSauce();
  const Bytes data = Text("0123456789");
  struct Case {
    const char* what;
    uint32_t fileSize;
    bool endMark;
    bool comments;
    size_t dataBytes;
    std::string note;
  } const cases[] = {
      {"larger", 99, true, false, 10,
       "its SAUCE record gives FileSize 99, but 10 bytes stand before it: all of them are read"},
      {"smaller", 4, true, false, 10,
       "its SAUCE record gives FileSize 4, but 10 bytes stand before it: all of them are read"},
      {"with comments", 3, true, true, 10,
       "its SAUCE record gives FileSize 3, but 10 bytes stand before it: all of them are read"},
      {"no end mark", 20, false, false, 10,
       "its SAUCE record gives FileSize 20, but 10 bytes stand before it: all of them are read"},
      {"agreeing", 10, true, true, 10, ""},
      {"zero, unknown", 0, true, false, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One record serves all the cases, so the comments are set both ways each time; otherwise a
    // case would inherit those of the one before.
    sauce.comments =
        c.comments ? std::vector<std::string>{"a comment"} : std::vector<std::string>{};
    Bytes trailer = artfiles::SauceTrailer(sauce, c.fileSize);
    // The trailer's first byte is the end mark, with or without a COMNT block after it.
    if (!c.endMark) trailer.erase(trailer.begin());
    const Bytes file = data + trailer;
    const artfiles::SaucedFile split = artfiles::SplitSauce(file, "art.bin");
    EXPECT_EQ(Bytes(split.data.begin(), split.data.end()),
              Bytes(data.begin(), data.begin() + c.dataBytes));
    // The whole note is compared. It is empty when FileSize agrees with the data, and also when it
    // is 0, which counts as not given.
    EXPECT_EQ(split.note, c.note);
    ASSERT_TRUE(split.sauce);
    // The record is handed on with the size it had in the file, even where that size is wrong.
    EXPECT_EQ(split.sauce->fileSize, c.fileSize);
  }
}

TEST(Sauce, FileWithoutRecordIsAllData) {
  // Longer than the 128 bytes of a record, so there is room for one; it is the missing "SAUCE" id
  // that makes it all data.
  const Bytes file = Bytes(300, 0x41);
  const artfiles::SaucedFile split = artfiles::SplitSauce(file, "plain.bin");
  EXPECT_FALSE(split.sauce);
  EXPECT_EQ(split.data.size(), 300u);
}

TEST(Bin, WidthComesFromSauceOrIs160) {
  artfiles::BinImage image;
  image.width = 80;
  image.height = 2;
  // 160 cells would also make one whole row at the default width, so reading back 80 x 2 shows
  // that the width came from the record.
  image.cells.assign(80 * 2 * 2, 0x20);
  image.sauce = SampleSauce();
  const Bytes file = artfiles::EncodeBin(image);
  const artfiles::BinImage back = artfiles::ParseBin(file, "wide.bin");
  EXPECT_EQ(back.width, 80);
  EXPECT_EQ(back.height, 2);
  ASSERT_TRUE(back.sauce);
  // SampleSauce describes an XBIN, so EncodeBin has to set the type itself. For binary text
  // FileType holds half the width: 80 / 2 = 40.
  EXPECT_EQ(back.sauce->dataType, artfiles::SauceDataBinaryText);
  EXPECT_EQ(back.sauce->fileType, 40);

  // No record, so the width is 160: 960 bytes are 480 cells, or 3 rows.
  const artfiles::BinImage bare = artfiles::ParseBin(Bytes(160 * 2 * 3, 0), "bare.bin");
  EXPECT_EQ(bare.width, 160);
  EXPECT_EQ(bare.height, 3);
}

// Every broken file gets a message that starts with its name and says what is wrong.
struct Broken {
  const char* what;
  Bytes file;
  const char* message;  // after "<name>: "
};
// GoogleTest finds this overload by its name and prints a parameter with it; without it a failure
// would show the struct's raw bytes.
void PrintTo(const Broken& broken, std::ostream* out) {
  *out << broken.what;
}

// Makes a file whose record is well formed but for what `change` does to it. `change` gets the 128
// bytes of the record alone, so its indexes are the format's offsets: 6 is the second version
// digit, 94 DataType, 95 FileType, 104 the number of comment lines. Being a plain function
// pointer, it takes lambdas without captures.
Bytes WithSauce(const Bytes& data, void (*change)(Bytes& record)) {
  artfiles::SauceRecord sauce = SampleSauce();
  sauce.comments.clear();
  Bytes trailer = artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
  Bytes record(trailer.end() - 128, trailer.end());
  change(record);
  return data + Bytes{0x1A} + record;
}

// Four cells, for headers of 2 x 2.
const Bytes TinyCells = {'a', 7, 'b', 7, 'c', 7, 'd', 7};

class BrokenXBin : public testing::TestWithParam<Broken> {};

// The parser gets bytes and a name and opens no file; the name must come back in file() and at the
// front of what(). FAIL can be used here, as a test has a single case.
TEST_P(BrokenXBin, IsRejectedWithItsNameAndTheFault) {
  try {
    artfiles::ParseXBin(GetParam().file, "art/broken.xb");
    FAIL() << "accepted";
  } catch (const files::FileError& error) {
    EXPECT_EQ(error.file(), "art/broken.xb");
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the name.
    EXPECT_EQ(std::string(error.what()).rfind("art/broken.xb: ", 0), 0u) << error.what();
    EXPECT_NE(error.problem().find(GetParam().message), std::string::npos)
        << "got: " << error.what();
  }
}

// How some of the numbers arise: palette byte 7 is entry 7 / 3 = 2, and 7 % 3 = 1 is its G. 512
// glyphs of 8 rows need 4096 bytes, just as 256 of 16 do. In the cut run 0x00 is one whole cell,
// then 0x41 promises two attributes and has one, so the fault is at cell 1. 0xC4 asks for 4 + 1 =
// 5 cells where 4 fit. Two comment lines need 5 + 2 * 64 = 133 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenXBin,
    testing::Values(
        Broken{"empty", {}, "not an XBIN file: it begins with nothing"},
        Broken{"wrong id", Text("XBIM\x1A\x02\x00\x02\x00\x10\x00"),
               "it begins with 58h 42h 49h 4Dh 1Ah instead of \"XBIN\" 1Ah"},
        Broken{"short header", Text("XBIN\x1A\x50") + Bytes{0},
               "the XBIN header is cut short: 7 bytes of 11"},
        Broken{"font height 0", Header(2, 2, 0, 0) + TinyCells, "font height 0 is outside 1 to 32"},
        Broken{"font height 33", Header(2, 2, 33, 0) + TinyCells,
               "font height 33 is outside 1 to 32"},
        Broken{"unknown flag", Header(2, 2, 16, 0x21) + Bytes(48, 0) + TinyCells,
               "flags 21h have unknown bits set (20h)"},
        Broken{"short palette", Header(2, 2, 16, 0x01) + Bytes(10, 0),
               "the palette is cut short: 10 bytes of 48"},
        Broken{"palette above 6 bits",
               Header(2, 2, 16, 0x01) + Bytes(7, 0) + Bytes{64} + Bytes(40, 0) + TinyCells,
               "palette colour 2 has G = 64, above 63"},
        Broken{"short font", Header(2, 2, 16, 0x02) + Bytes(100, 0),
               "the font is cut short: 100 bytes of 4096 (256 glyphs of 16 rows)"},
        Broken{"short 512 font", Header(2, 2, 8, 0x12) + Bytes(4095, 0),
               "the font is cut short: 4095 bytes of 4096 (512 glyphs of 8 rows)"},
        Broken{"512 without font", Header(2, 2, 16, 0x10) + TinyCells,
               "ask for 512 characters but carry no font"},
        Broken{"short cells", Header(2, 2, 16, 0) + Bytes(6, 0),
               "the cells are cut short: 2 x 2 cells need 8 bytes, 6 are there"},
        Broken{"bytes after the cells", Header(2, 2, 16, 0) + TinyCells + Bytes{1, 2, 3},
               "3 bytes after the last cell belong to nothing"},
        Broken{"compressed run cut", Header(2, 2, 16, 0x04) + Bytes{0x00, 'a', 7, 0x41, 'b', 7},
               "the compressed cells end inside a run at cell 1 of 4"},
        Broken{"compressed run too long", Header(2, 2, 16, 0x04) + Bytes{0xC4, 'a', 7},
               "a compressed run of 5 cells at cell 0 goes past the last cell (4)"},
        Broken{"compressed data stops early", Header(2, 2, 16, 0x04) + Bytes{0xC1, 'a', 7},
               "the compressed cells end inside a run at cell 2 of 4"},
        Broken{"SAUCE version",
               WithSauce(Header(2, 2, 16, 0) + TinyCells, [](Bytes& r) { r[6] = '1'; }),
               "its SAUCE record has version \"01\"; only \"00\" is known"},
        Broken{"SAUCE comments without COMNT",
               WithSauce(Header(2, 2, 16, 0) + TinyCells, [](Bytes& r) { r[104] = 2; }),
               "its SAUCE record counts 2 comment lines, but no COMNT block of 133 bytes"}),
    [](const testing::TestParamInfo<Broken>& param) {
      // GoogleTest does not accept spaces in a parameter's name, so "short header" becomes
      // "short_header". Two cases must not end up with the same name.
      std::string name;
      for (const char* c = param.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(BrokenOtherFiles, AreRejectedWithTheirNameAndTheFault) {
  struct Case {
    const char* name;
    // Gives parsers with different return types one signature; the lambdas drop the result, as
    // only the exception matters.
    void (*read)(const Bytes&, const std::string&);
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"TitleFont.f16", [](const Bytes& b, const std::string& n) { artfiles::ParseF16(b, n); },
       Bytes(4095, 0),
       "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is 4095"},
      {"TitleFont.f16", [](const Bytes& b, const std::string& n) { artfiles::ParseF16(b, n); },
       Bytes(4097, 0),
       "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is 4097"},
      {"odd.bin", [](const Bytes& b, const std::string& n) { artfiles::ParseBin(b, n); },
       Bytes(321, 0), "321 bytes of cells is an odd number: every cell is two bytes"},
      {"ragged.bin", [](const Bytes& b, const std::string& n) { artfiles::ParseBin(b, n); },
       Bytes(322, 0), "161 cells do not make whole rows of 160; --columns N gives its width"},
      {"zero.bin", [](const Bytes& b, const std::string& n) { artfiles::ParseBin(b, n); },
       WithSauce(Bytes(4, 0),
                 [](Bytes& r) {
                   r[94] = artfiles::SauceDataBinaryText;
                   // The width is twice FileType, so 0 here gives a width of 0, by which no rows
                   // could be counted.
                   r[95] = 0;
                 }),
       "its SAUCE record gives a width of 0 (FileType 0)"},
  };
  for (const Case& c : cases) {
    // Traced by message, as two of the cases have the same file name.
    SCOPED_TRACE(c.message);
    try {
      c.read(c.file, c.name);
      ADD_FAILURE() << "accepted";
    } catch (const files::FileError& error) {
      // Compared whole, unlike in BrokenXBin: the name, a colon and a space, then the message with
      // nothing after it.
      EXPECT_EQ(std::string(error.what()), std::string(c.name) + ": " + c.message);
    }
  }
}

}  // namespace
