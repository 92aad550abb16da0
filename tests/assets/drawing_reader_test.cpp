// ReadDrawing and ReadCharacterSet: the .ans reading where ansilove cannot be the judge (what
// it lacks of the PC's ANSI.SYS; tests/render/ansilove_ans_test.cpp compares the rest dot
// for dot), the character sets in each of their files, and the one line each bad file gets.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A literal given here turns into a std::string first and so ends at its first zero byte. Cases
// that need zeros in the middle of a file add them as a Bytes part with operator+.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
// The left side is taken by value, so a sum leaves its operands as they were and can be chained:
// header + cells + font.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Least significant byte first, as PSF2 stores its numbers: 4096 (0x1000) becomes 00 10 00 00.
Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Appends a SAUCE trailer whose FileSize is the length of `data`, so the record agrees with the
// bytes before it. The width travels in tInfo1; flags may carry SauceFlagIceColours, which lets a
// background be one of the bright eight.
Bytes AnsiSauce(const Bytes& data, uint16_t width, uint8_t flags = 0) {
  artfiles::SauceRecord sauce;
  sauce.dataType = artfiles::SauceDataCharacter;
  sauce.fileType = 1;
  sauce.tInfo1 = width;
  sauce.flags = flags;
  return data + artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
}

// Gives a test a folder of its own on disk, since ReadDrawing and ReadCharacterSet take a path and
// go by its extension.
class Files : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side out of each other's folder. Tests
  // within one process use the same folder name one after another, with TearDown emptying it in
  // between.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("glowbug-drawing-reader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before a
  // reader opens the returned path. Opening truncates: a second file of the same name replaces the
  // first, which the case tables rely on.
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::filesystem::path folder_;
};

// One cell: where it is and what it must hold.
struct Cell {
  // Both count from 0, unlike the positions in an ANSI sequence, which count from 1.
  int column, row;
  char character;
  // The VGA's attribute byte: background in the high four bits, foreground in the low four.
  // ESC[1;31;44m is 0x1C: ANSI's blue 44 is VGA colour 1, its red 31 is VGA colour 4, and bright
  // adds 8.
  uint8_t attribute;
};

// `rule` names the case in a failure. `cells` lists just the cells that show the rule; left empty,
// the case checks the size alone.
struct AnsiCase {
  const char* rule;
  Bytes file;
  uint16_t width, height;
  std::vector<Cell> cells;
};

// Seventeen letters in seventeen 24-bit colours: more than a palette holds.
std::string SeventeenColours() {
  std::string text;
  // The reds run from 0 to 16 * 12 = 192, so they all differ and fit in a byte. In ESC[1;r;g;bt
  // the 1 picks the foreground. The letters take columns 0 to 16, which is why the cases built on
  // this look at column 17.
  for (int i = 0; i < 17; ++i) text += "\x1b[1;" + std::to_string(i * 12) + ";0;200tx";
  return text;
}

// Worked values. SGR 7 on 0x1C (background 1, foreground 4, bright 8) swaps 1 and 4 and leaves the
// 8, giving 0x49; with blink in place of bright it is 0x41 + 0x80 = 0xC1. Of the 24-bit colours,
// (250,250,80) is nearest yellow (14): with iCE it is background E, without it the nearest dark
// one, 7. In the small palette case the background takes index 1 and the foreground 2, hence 0x12.
// Literals such as "\x1b" "b" are split because a hex escape would swallow the following hex
// digit.
std::vector<AnsiCase> AnsiCases() {
  return {
      {"ESC[m is ESC[0m",
       Text("\x1b[1;31;44ma\x1b[mb"),
       80,
       1,
       {{0, 0, 'a', 0x1C}, {1, 0, 'b', 0x07}}},
      {"SGR 39 and 49 bring back grey and black, bright stays",
       Text("\x1b[1;35;42ma\x1b[39mb\x1b[49mc"),
       80,
       1,
       {{0, 0, 'a', 0x2D}, {1, 0, 'b', 0x2F}, {2, 0, 'c', 0x0F}}},
      {"SGR 7 swaps the colours, the bright and blink bits stay",
       Text("\x1b[1;31;44m\x1b[7ma\x1b[0;5;31;44;7mb"),
       80,
       1,
       {{0, 0, 'a', 0x49}, {1, 0, 'b', 0xC1}}},
      {"EL 0 blanks from the cursor in the colour of the moment",
       Text("abcdef\r\x1b[3C\x1b[41m\x1b[K"),
       80,
       1,
       {{2, 0, 'c', 0x07}, {3, 0, ' ', 0x47}, {79, 0, ' ', 0x47}}},
      {"EL 1 blanks up to the cursor, EL 2 the row",
       Text("abcdef\r\x1b[2C\x1b[1K\r\nghij\x1b[2K"),
       80,
       2,
       {{2, 0, ' ', 0x07}, {3, 0, 'd', 0x07}, {0, 1, ' ', 0x07}, {3, 1, ' ', 0x07}}},
      {"a lone CR goes back to the first column",
       Text("over\rO"),
       80,
       1,
       {{0, 0, 'O', 0x07}, {1, 0, 'v', 0x07}}},
      {"ED 2 clears what was drawn and starts at the top",
       Text("one\r\ntwo\r\nthree\x1b[2Jx"),
       80,
       1,
       {{0, 0, 'x', 0x07}, {1, 0, ' ', 0x07}}},
      {"sequences of other kinds are skipped whole",
       Text("a\x1b[6nb\x1b[1;2;3;4;5zc\x1b[?25ld\x1b[0 qe"),
       80,
       1,
       {{0, 0, 'a', 0x07},
        {1, 0, 'b', 0x07},
        {2, 0, 'c', 0x07},
        {3, 0, 'd', 0x07},
        {4, 0, 'e', 0x07}}},
      {"a sequence the file ends inside draws nothing",
       Text("ab\x1b[1;3"),
       80,
       1,
       {{1, 0, 'b', 0x07}, {2, 0, ' ', 0x07}}},
      {"an ESC without [ is its glyph",
       Text("a\x1b"
            "b"),
       80,
       1,
       {{1, 0, '\x1b', 0x07}, {2, 0, 'b', 0x07}}},
      {"Ctrl-Z ends the drawing even without SAUCE",
       Text("ab\x1a"
            "cd"),
       80,
       1,
       {{2, 0, ' ', 0x07}}},
      {"more than 16 colours: 24-bit ones to the nearest of 16; without iCE a background stays "
       "dark",
       Text(SeventeenColours() + "\x1b[1;250;80;80t\x1b[0;250;250;80ta"),
       80,
       1,
       {{17, 0, 'a', 0x7C}}},  // light red on light grey, not yellow,
      {"more than 16 colours: 24-bit colours with iCE take a bright background",
       AnsiSauce(Text(SeventeenColours() + "\x1b[1;0;0;0t\x1b[0;250;250;80ta"), 80,
                 artfiles::SauceFlagIceColours),
       80,
       1,
       {{17, 0, 'a', 0xE0}}},
      // At most 16 colours are the drawing's palette: the VGA's own keep their index (grey 7
      // and black 0 of the blank cells), a background takes the first free of the dark eight
      // unless iCE lets it have any, a foreground the next free one.
      {"24-bit colours of a 16-colour drawing index its own palette",
       Text("\x1b[1;250;80;80t\x1b[0;250;250;80ta"),
       80,
       1,
       {{0, 0, 'a', 0x12}, {1, 0, ' ', 0x07}}},
      {"a 24-bit colour that is a VGA one keeps its index",
       Text("\x1b[1;255;255;85t\x1b[0;0;0;170ta\x1b[0;250;250;80tb"),
       80,
       1,
       {{0, 0, 'a', 0x1E}, {1, 0, 'b', 0x2E}}},
      {"with iCE a 24-bit background may take any index",
       AnsiSauce(Text("\x1b[1;0;0;0t\x1b[0;250;250;80ta"), 80, artfiles::SauceFlagIceColours),
       80,
       1,
       {{0, 0, 'a', 0x10}}},
      {"SAUCE's width is the canvas's, the wrap comes at it",
       AnsiSauce(Text("abcde"), 4),
       4,
       2,
       {{3, 0, 'd', 0x07}, {0, 1, 'e', 0x07}}},
      {"the rows are those drawn on; a cursor moved below draws nothing",
       Text("a\r\n\r\n\x1b[5B"),
       80,
       1,
       {}},
      {"CUP past the edge stops at the last column",
       Text("\x1b[1;200Hz"),
       80,
       1,
       {{79, 0, 'z', 0x07}}},
  };
}

TEST_F(Files, AnsiReadsAsThePcsConsoleDrawsIt) {
  for (const AnsiCase& c : AnsiCases()) {
    SCOPED_TRACE(c.rule);
    // The cases share one file name; Write replaces the contents each time round.
    const artfiles::Drawing drawing = artfiles::ReadDrawing(Write("case.ans", c.file));
    EXPECT_EQ(drawing.width, c.width);
    EXPECT_EQ(drawing.height, c.height);
    // An ASSERT, because the indexing below needs two bytes for each cell of the stated size. The
    // size_t at the front keeps the product from being worked out in a narrower type.
    ASSERT_EQ(drawing.cells.size(), size_t{drawing.width} * drawing.height * 2);
    for (const Cell& cell : c.cells) {
      // Cells lie row by row, character before attribute: column 3 of row 1 in an 80-column
      // drawing is at (80 + 3) * 2 = 166.
      const size_t at = (static_cast<size_t>(cell.row) * drawing.width + cell.column) * 2;
      // A cell listed outside the drawing, as when a row is missing from what was read, ends the
      // test here and not in a read past the vector.
      ASSERT_LT(at, drawing.cells.size()) << cell.column << "," << cell.row;
      // `character` is a plain char, which may be signed; without the cast a code above 127 would
      // compare as a negative number.
      EXPECT_EQ(drawing.cells[at], static_cast<uint8_t>(cell.character))
          << "cell " << cell.column << "," << cell.row;
      EXPECT_EQ(drawing.cells[at + 1], cell.attribute) << "cell " << cell.column << "," << cell.row;
    }
  }
}

// The names mix upper and lower case on purpose, and the checks are ones that a wrong reader would
// not meet: the XBIN's own font, the 80 columns of an .ans and the 160 of a .bin.
TEST_F(Files, TheExtensionChoosesTheReaderInAnyCase) {
  const Bytes xbin = artfiles::EncodeXBin([] {
    artfiles::XBinImage image;
    image.width = 2;
    image.height = 1;
    // This flag is what comes back as `iceColours`. Attribute 0x9E has its top bit set, so it
    // depends on the flag whether that means a bright background or blinking.
    image.nonBlink = true;
    // 256 glyphs of 16 rows, one byte a row.
    image.font.assign(4096, 0x18);
    image.cells = {'x', 0x1F, 'y', 0x9E};
    return image;
  }());
  const artfiles::Drawing fromXBin = artfiles::ReadDrawing(Write("LOGO.XB", xbin));
  EXPECT_EQ(fromXBin.cells, (Bytes{'x', 0x1F, 'y', 0x9E}));
  EXPECT_TRUE(fromXBin.iceColours);
  EXPECT_EQ(fromXBin.font, Bytes(4096, 0x18));
  const artfiles::Drawing fromAnsi = artfiles::ReadDrawing(Write("Logo.Ans", Text("hi")));
  EXPECT_EQ(fromAnsi.width, 80);
  // Without SAUCE a .bin is 160 columns wide, so 160 * 2 bytes make exactly one row.
  const artfiles::Drawing fromBin = artfiles::ReadDrawing(Write("logo.BIN", Bytes(160 * 2, 0x41)));
  EXPECT_EQ(fromBin.width, 160);
  EXPECT_EQ(fromBin.height, 1);
}

// A PSF1 (height rows) or PSF2 (width x height) font of `glyphs` glyphs, glyph g filled with g.
Bytes Psf1(uint8_t height, bool glyphs512 = false) {
  // The four bytes are the two of the PSF1 magic, the mode and the glyph height. Mode bit 0 set
  // means 512 glyphs. There is no width, as PSF1 glyphs are 8 dots wide, one byte a row. The fill
  // is cut to a byte, so glyph 256 starts again at 0.
  Bytes out = {0x36, 0x04, static_cast<uint8_t>(glyphs512 ? 1 : 0), height};
  for (int g = 0; g < (glyphs512 ? 512 : 256); ++g)
    out.insert(out.end(), height, static_cast<uint8_t>(g));
  return out;
}
// The header is the magic and seven 32-bit numbers: version, header size, flags, glyph count,
// bytes per glyph, height, width. That makes 32 bytes, so headerSize must not be less. Flags of 0
// mean that no Unicode table follows the glyphs.
Bytes Psf2(uint32_t width, uint32_t height, uint32_t glyphs, uint32_t headerSize = 32) {
  // Rows are padded to whole bytes: a glyph 9 dots wide takes (9 + 7) / 8 = 2 bytes a row, 32 for
  // 16 rows.
  const uint32_t rowBytes = (width + 7) / 8;
  Bytes out = Bytes{0x72, 0xB5, 0x4A, 0x86} + U32(0) + U32(headerSize) + U32(0) + U32(glyphs) +
              U32(rowBytes * height) + U32(height) + U32(width);
  // A headerSize of 48 adds 16 zero bytes here. A reader that took the glyphs from byte 32 would
  // see those as glyph 0's rows and find the whole font shifted by one glyph.
  out.resize(headerSize, 0);
  for (uint32_t g = 0; g < glyphs; ++g)
    out.insert(out.end(), rowBytes * height, static_cast<uint8_t>(g));
  return out;
}
Bytes Gzip(const Bytes& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits asks zlib for a gzip header and trailer; MAX_WBITS alone would
  // give a zlib stream.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is for this stream's settings, so it is asked for after deflateInit2. With that much
  // room a single deflate call can finish.
  Bytes out(deflateBound(&stream, bytes.size()) + 32);
  // zlib declares next_in without const by default, though deflate does not write to its input.
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END says the whole stream is out; Z_OK would mean that the output buffer had run full
  // first.
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer was sized by the bound; without the cut, zero bytes would trail the gzip stream.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Holds for fonts whose glyph g is filled with g. Byte 1040 is the first row of glyph 65 and must
// be 65. A font read from one byte too late fails at byte 15, which would hold glyph 1's value
// instead of 0.
bool GlyphsAreTheirCodes(const artfiles::F16Font& font) {
  for (size_t i = 0; i < font.size(); ++i)
    if (font[i] != static_cast<uint8_t>(i / 16)) return false;
  return true;
}

// The scene's other editors' formats, where ansilove is no judge (tests/render's
// ansilove_formats_test.cpp holds each against ansilove's picture).
TEST_F(Files, TheOtherEditorsFormatsReadTheirCells) {
  // iCE Draw: the width from the header, the rows as the cells fill them, the last padded.
  const Bytes idfFont(4096, 0x3C), idfPalette(48, 0x2A);
  // After the four bytes of the id come left, top, right and bottom as 16-bit numbers: 0, 0, 2, 9.
  // The width is 2 - 0 + 1 = 3. The bottom of 9 does not make ten rows. The id's literal is split,
  // since "\x041" would read as one escape.
  const artfiles::Drawing idf = artfiles::ReadDrawing(
      Write("narrow.idf", Text("\x04"
                               "1.4") +
                              Bytes{0, 0, 0, 0, 2, 0, 9, 0} +
                              Bytes{'a', 0x1E, 1, 0, 3, 0, 'b', 0x9F} + idfFont + idfPalette));
  EXPECT_EQ(idf.width, 3);
  EXPECT_EQ(idf.height, 2);
  // The file gives 'a', then the run mark 1, 0 with count 3 and the cell 'b' 0x9F: four cells. At
  // 3 columns that is one full row and one cell of the next, so two blanks of 0x07 fill it up.
  EXPECT_EQ(idf.cells, (Bytes{'a', 0x1E, 'b', 0x9F, 'b', 0x9F, 'b', 0x9F, ' ', 0x07, ' ', 0x07}));
  EXPECT_TRUE(idf.iceColours);
  EXPECT_EQ(idf.font, idfFont);
  ASSERT_TRUE(idf.palette.has_value());
  // The last byte of the palette, which is also the last of the file: it is read to its end and
  // its values stay as stored.
  EXPECT_EQ((*idf.palette)[47], 0x2A);
  // TundraDraw: the text starts light grey on black; a move goes to row, column from 0.
  const artfiles::Drawing tnd = artfiles::ReadDrawing(
      Write("move.tnd", Text("\x18TUNDRA24a\x01") + Bytes{0, 0, 0, 2, 0, 0, 0, 79} +
                            Text("bc\x04") + Bytes{'d', 0, 0xFF, 0xFF, 0x50}));
  // Command 1 moves to row 2, column 79, both as 32-bit numbers with the high byte first. 'b'
  // takes the last column there, so 'c' wraps to the start of row 3, and four rows are drawn in
  // all.
  EXPECT_EQ(tnd.width, 80);
  EXPECT_EQ(tnd.height, 4);
  // Gives character and attribute together, so a mismatch prints both. It has no bounds check: ask
  // for cells inside the drawing's width and height.
  const auto cell = [&](const artfiles::Drawing& d, int column, int row) {
    const size_t at = (static_cast<size_t>(row) * d.width + column) * 2;
    return Bytes{d.cells[at], d.cells[at + 1]};
  };
  EXPECT_EQ(cell(tnd, 0, 0), (Bytes{'a', 0x07}));
  EXPECT_EQ(cell(tnd, 79, 2), (Bytes{'b', 0x07}));
  EXPECT_EQ(cell(tnd, 0, 3), (Bytes{'c', 0x07}));
  // Command 4 changes the background, after the character and a leading 0. The new colour is the
  // high digit E, while the foreground stays at the starting 7.
  EXPECT_EQ(cell(tnd, 1, 3), (Bytes{'d', 0xE7}));  // the nearest of the 16 to FFFF50: yellow
  // PCBoard: @CLS@ clears what came before; "@X" before other than two upper-case hex digits,
  // and a lone '@', are text.
  const artfiles::Drawing pcb =
      artfiles::ReadDrawing(Write("codes.PCB", Text("old@CLS@@X4Fa@x1Eb@X1ec@d")));
  // "old" had been drawn and is gone. What remains is one line: 'a' at 0, the text "@x1Eb" at 1 to
  // 5, "@X1ec" at 6 to 10, '@' at 11 and 'd' at 12. All keep 0x4F, since neither "@x1E" (small x)
  // nor "@X1e" (small e) is a code.
  EXPECT_EQ(pcb.height, 1);
  EXPECT_EQ(cell(pcb, 0, 0), (Bytes{'a', 0x4F}));
  EXPECT_EQ(cell(pcb, 1, 0), (Bytes{'@', 0x4F}));
  EXPECT_EQ(cell(pcb, 2, 0), (Bytes{'x', 0x4F}));
  EXPECT_EQ(cell(pcb, 7, 0), (Bytes{'X', 0x4F}));
  EXPECT_EQ(cell(pcb, 12, 0), (Bytes{'d', 0x4F}));
  // An Artworx or iCE Draw file's font is a character set.
  Bytes adf = {1};
  // One version byte and 192 bytes of palette stand before the font. With its 4096 bytes the file
  // is 4289 long and has no cells, which is enough for a character set.
  adf.resize(1 + 192);
  for (int i = 0; i < 4096; ++i) adf.push_back(static_cast<uint8_t>(i / 16));
  EXPECT_TRUE(GlyphsAreTheirCodes(artfiles::ReadCharacterSet(Write("font.adf", adf))));
  // Standard input's bytes tell iCE Draw, TundraDraw and PCBoard.
  EXPECT_EQ(artfiles::KindOfBytes(Text("\x04"
                                       "1.4")),
            artfiles::ArtKind::Idf);
  // Nine bytes of id with no commands after them are enough to tell the kind.
  EXPECT_EQ(artfiles::KindOfBytes(Text("\x18TUNDRA24")), artfiles::ArtKind::Tundra);
  EXPECT_EQ(artfiles::KindOfBytes(Text("@X0Fhello")), artfiles::ArtKind::PcBoard);
}

TEST_F(Files, CharacterSetsComeFromEachKindOfFontFile) {
  // The plain .f16 layout, glyph after glyph with 16 bytes each, and the pattern
  // GlyphsAreTheirCodes looks for.
  Bytes f16(4096);
  for (size_t i = 0; i < f16.size(); ++i) f16[i] = static_cast<uint8_t>(i / 16);
  const Bytes xbin = artfiles::EncodeXBin([&] {
    artfiles::XBinImage image;
    // The drawing itself is a single cell; the XBIN is here for the font it carries.
    image.width = image.height = 1;
    image.font = f16;
    image.cells = {'a', 7};
    return image;
  }());
  // Several ways to store the same glyphs, so one check does for them all. "set.psf" comes twice,
  // and the later file replaces the earlier one. "set.PSFU" also tries an extension in upper case.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"set.f16", f16},
      {"set.psf", Psf1(16)},
      {"set512.psf", Psf1(16, true)},  // the first 256 of 512
      {"set.PSFU", Psf2(8, 16, 256)},
      {"set.psf", Psf2(8, 16, 512, 48)},  // a longer header is skipped
      {"set.psf.gz", Gzip(Psf2(8, 16, 256))},
      {"drawing.xb", xbin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(GlyphsAreTheirCodes(artfiles::ReadCharacterSet(Write(c.name, c.file))));
  }
}

// Uses fonts installed on the system, so it needs no folder from Files, and it is skipped where
// either font is missing.
TEST(DebianConsoleFonts, An8x16OneIsReadThroughItsTableAndAn8x14OneRefused) {
  const std::filesystem::path folder = "/usr/share/consolefonts";
  const std::filesystem::path vga16 = folder / "Lat15-VGA16.psf.gz",
                              vga14 = folder / "Lat15-VGA14.psf.gz";
  if (!std::filesystem::exists(vga16) || !std::filesystem::exists(vga14))
    GTEST_SKIP() << "Debian's console fonts are not installed (package console-setup-linux)";
  const artfiles::F16Font font = artfiles::ReadCharacterSet(vga16);
  int lit = 0;
  // Glyph 65 ('A') covers bytes 1040 to 1055. A row counts as lit if any of its 8 dots is set.
  for (int row = 0; row < 16; ++row) lit += font['A' * 16 + row] != 0;
  EXPECT_GE(lit, 6) << "an 'A' is drawn on several rows";
  EXPECT_THROW(artfiles::ReadCharacterSet(vga14), files::FileError);
  // Its glyphs are in an order of its own, given by its Unicode table, which has no half
  // blocks and no shades but the lightest two.
  const artfiles::CharacterSet set = artfiles::ReadCoveredCharacterSet(vga16);
  // `held` has a bit for each character code, telling which codes the font really has a glyph for.
  // The loops below check both sides of it.
  EXPECT_TRUE(set.byUnicodeTable);
  for (const int code : {0x41, 0x7A, 0xB0, 0xB1, 0xDB, 0xC4, 0xCD})
    EXPECT_TRUE(set.held.test(static_cast<size_t>(code))) << std::hex << code;
  for (const int code : {0xB2, 0xDC, 0xDD, 0xDE, 0xDF})
    EXPECT_FALSE(set.held.test(static_cast<size_t>(code))) << std::hex << code;
}

struct BadCase {
  const char* name;
  Bytes file;
  // Searched for inside the message, so it must match the wording letter for letter but need not
  // be the whole of it.
  const char* says;  // a part of the one line
};

TEST_F(Files, EachBadFileGetsOneLineWithTheLimit) {
  Bytes truncatedGlyphs = Psf2(8, 16, 256);
  // Keeps the 32-byte header, which still promises 256 glyphs, and 4000 of the 4096 glyph bytes.
  truncatedGlyphs.resize(32 + 4000);
  const BadCase cases[] = {
      {"short.psf", Psf1(14), "8x14; mode 3 draws glyphs of 8x16"},
      {"narrow.psf", Psf2(8, 8, 256), "8x8; mode 3 draws glyphs of 8x16"},
      {"wide.psf", Psf2(9, 16, 256), "9x16; mode 3 draws glyphs of 8x16"},
      {"few.psf", Psf2(8, 16, 128), "128 glyphs; a character set for mode 3 needs 256"},
      {"header.psf", Bytes{0x72, 0xB5, 0x4A, 0x86, 0, 0},
       "PSF2 header is cut short: 6 bytes of 32"},
      {"psf1header.psf", Bytes{0x36, 0x04, 0}, "PSF1 header is cut short"},
      {"glyphs.psf", truncatedGlyphs,
       "glyphs are cut short: 256 glyphs of 16 rows need 4096 bytes, 4000"},
      {"notpsf.psf", Text("hello"), "not a PSF font"},
      {"broken.psf.gz", Text("\x1f\x8b\x08junk"), "gzip"},
      {"cut.psf.gz",
       [] {
         // Cutting the compressed bytes leaves the gzip header whole, so the fault shows only as
         // the stream ends before its end mark.
         Bytes g = Gzip(Psf1(16));
         g.resize(g.size() / 2);
         return g;
       }(),
       "cut short"},
      {"small.f16", Bytes(4095), "4096 bytes (256 glyphs of 16 rows); this one is 4095"},
      {"large.f16", Bytes(4097), "more than a .f16 character set can be (4096 bytes at most)"},
      {"nofont.xb", artfiles::EncodeXBin([] {
         artfiles::XBinImage image;
         image.width = image.height = 1;
         image.cells = {'a', 7};
         return image;
       }()),
       "carries no font"},
      {"font.ttf", Bytes(10),
       "not a kind of file this tool reads (.f16, .psf, .psf.gz, .xb, .adf, .idf)"},
  };
  // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test. An
  // exception of another type is not caught here and fails the test as well.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = Write(c.name, c.file);
    try {
      artfiles::ReadCharacterSet(path);
      ADD_FAILURE() << "read";
    } catch (const files::FileError& error) {
      const std::string line = error.what();
      // The message must name the file. It is looked for anywhere in the line, as the folder
      // before it changes with the process.
      EXPECT_NE(line.find(c.name), std::string::npos) << line;
      EXPECT_NE(line.find(c.says), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

TEST_F(Files, AnAnsiPastTheBoundsIsRefusedBeforeItGrows) {
  const BadCase cases[] = {
      {"deep.ans", Text("\x1b[10001;1Hx"),
       "line 10001 of 80 columns, more than this reads (10000 lines"},
      {"down.ans",
       [] {
         Bytes b;
         // No single step is large, but 200 * 60 = 12000 rows add up past the limit.
         for (int i = 0; i < 200; ++i) b = b + Text("\x1b[60B");
         // The letter is what asks for that row; a cursor that is only moved down adds none to the
         // drawing.
         return b + Text("x");
       }(),
       "more than this reads (10000 lines"},
      {"wide.ans", AnsiSauce(Text("x"), 1001),
       "width of 1001 columns, more than this reads (1000 at most)"},
      {"many.ans", AnsiSauce(Text("\x1b[1001;1Hx"), 1000),
       "more than this reads (10000 lines, 1000000 cells at most)"},
      {"drawing.gif", Text("GIF89a"),
       "drawing.gif: not a kind of file this tool reads (.xb, .bin, .ans, .adf, .idf, .pcb, "
       ".tnd)"},
      {"short.adf", Bytes(4288), "begins with its version, palette and font (4289 bytes)"},
      {"ragged.adf", Bytes(4289 + 161), "161 bytes of cells do not make whole rows of 80"},
      {"other.idf",
       Text("\x04"
            "1.3") +
           Bytes(8 + 4096 + 48),
       "not an iCE Draw file"},
      {"short.idf",
       Text("\x04"
            "1.4") +
           Bytes(8 + 4096 + 47),
       "holds its header, font and palette"},
      {"run.idf",
       Text("\x04"
            "1.4") +
           Bytes(8) + Bytes{1, 0, 3} + Bytes(4096 + 48),
       "a run at byte 12 is cut short"},
      {"wide.idf",
       Text("\x04"
            "1.4") +
           Bytes{0, 0, 0, 0, 0xE8, 0x03, 0, 0} + Bytes(4096 + 48),
       "width of 1001 columns"},
      {"other.tnd", Text("\x18TUNDRA23"), "not a TundraDraw file"},
      {"cut.tnd", Text("\x18TUNDRA24\x02x\x00"), "a command at byte 9 is cut short"},
      {"column.tnd", Text("\x18TUNDRA24\x01") + Bytes{0, 0, 0, 0, 0, 0, 0, 80},
       "moves to column 81 of 80"},
      {"deep.tnd", Text("\x18TUNDRA24\x01") + Bytes{0, 0, 0x27, 0x10, 0, 0, 0, 0},
       "moves to line 10001"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = Write(c.name, c.file);
    try {
      // The result is dropped: for these files the call is expected to throw.
      artfiles::ReadDrawing(path);
      ADD_FAILURE() << "read";
    } catch (const files::FileError& error) {
      const std::string line = error.what();
      EXPECT_NE(line.find(c.name), std::string::npos) << line;
      EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
  }
}

}  // namespace
