// PSF fonts read through their Unicode tables: each code page 437 code takes the glyph its
// character has wherever the font keeps it, a code whose character no glyph draws is blank,
// a font without a table is taken by position; the show names what its drawings lack, and
// glowbug-art info what the font covers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/artfiles/character_set.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"
#include "common/show/show_reader.h"
#include "tests/support/child_process.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Characters = std::u32string;

// What a glyph of a fixture's table draws: its characters, then its sequences.
struct Entry {
  Characters characters;
  std::vector<Characters> sequences;
};

// A font of `glyphs` glyphs, glyph g filled with the byte g (mod 256) but for glyphs in
// `fills`, with a Unicode table of `entries` by glyph (the others name nothing).
struct Fixture {
  uint32_t glyphs = 256;
  std::map<uint32_t, uint8_t> fills;
  std::map<uint32_t, Entry> entries;
  bool table = true;
};

uint8_t FillOf(const Fixture& font, uint32_t glyph) {
  const auto fill = font.fills.find(glyph);
  return fill != font.fills.end() ? fill->second : static_cast<uint8_t>(glyph);
}

void PutU32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutU16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutUtf8(Bytes& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out.insert(out.end(),
               {static_cast<uint8_t>(0xC0 | (c >> 6)), static_cast<uint8_t>(0x80 | (c & 0x3F))});
  } else {
    out.insert(out.end(), {static_cast<uint8_t>(0xE0 | (c >> 12)),
                           static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<uint8_t>(0x80 | (c & 0x3F))});
  }
}

Bytes Glyphs(const Fixture& font) {
  Bytes out;
  for (uint32_t g = 0; g < font.glyphs; ++g) out.insert(out.end(), 16, FillOf(font, g));
  return out;
}

Bytes Psf2(const Fixture& font) {
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  for (const uint32_t field : {0u, 32u, font.table ? 1u : 0u, font.glyphs, 16u, 16u, 8u})
    PutU32(out, field);
  const Bytes glyphs = Glyphs(font);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  if (!font.table) return out;
  for (uint32_t g = 0; g < font.glyphs; ++g) {
    const auto entry = font.entries.find(g);
    if (entry != font.entries.end()) {
      for (const char32_t c : entry->second.characters) PutUtf8(out, c);
      for (const Characters& sequence : entry->second.sequences) {
        out.push_back(0xFE);
        for (const char32_t c : sequence) PutUtf8(out, c);
      }
    }
    out.push_back(0xFF);
  }
  return out;
}

Bytes Psf1(const Fixture& font) {
  Bytes out = {0x36, 0x04,
               static_cast<uint8_t>((font.glyphs == 512 ? 0x01 : 0) | (font.table ? 0x02 : 0)), 16};
  const Bytes glyphs = Glyphs(font);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  if (!font.table) return out;
  for (uint32_t g = 0; g < font.glyphs; ++g) {
    const auto entry = font.entries.find(g);
    if (entry != font.entries.end()) {
      for (const char32_t c : entry->second.characters) PutU16(out, c);
      for (const Characters& sequence : entry->second.sequences) {
        PutU16(out, 0xFFFE);
        for (const char32_t c : sequence) PutU16(out, c);
      }
    }
    PutU16(out, 0xFFFF);
  }
  return out;
}

// Printable ASCII at its own glyphs, as a plain Latin font keeps it: no block characters.
Fixture AsciiOnly() {
  Fixture font;
  for (uint32_t g = 0x20; g < 0x7F; ++g) font.entries[g] = {Characters(1, char32_t(g)), {}};
  return font;
}

class PsfTables : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("glowbug-psf-tables-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path folder_;
};

// A code's expected glyph: the fill byte of the font's glyph, or blank (0) and not held.
struct Expect {
  uint8_t code;
  int fill;  // -1: blank and not held
};

struct TableCase {
  const char* name;
  Bytes file;
  std::vector<Expect> codes;
};

TEST_F(PsfTables, EachCodeTakesTheGlyphOfItsCharacter) {
  Fixture lowerHalfAt41;  // the ▄ glyph where 'A' would be by position, 'A' where ▄ would be
  lowerHalfAt41.entries[0x41] = {U"▄", {}};
  lowerHalfAt41.entries[0xDC] = {U"A", {}};
  lowerHalfAt41.entries[0x20] = {U" ", {}};

  Fixture sharedGlyphs;  // one glyph for several characters, glyphs past the first 256
  sharedGlyphs.glyphs = 512;
  sharedGlyphs.fills = {{300, 0xA1}, {301, 0xA2}, {302, 0xA3}, {303, 0xA4}};
  sharedGlyphs.entries[300] = {U"AΑА", {}};  // Latin, Greek and Cyrillic capital A
  sharedGlyphs.entries[301] = {U"█▉", {}};
  sharedGlyphs.entries[302] = {U"▶►", {}};  // the first glyph naming ► wins
  sharedGlyphs.entries[303] = {U"►β", {}};  // ß's glyph is taken as β only where ß has none
  sharedGlyphs.entries[400] = {U"A", {}};   // a later claim on A loses

  Fixture sequences;  // é as a letter and a combining accent names neither e nor é
  sequences.entries[0x10] = {U"", {U"e\u0301"}};
  sequences.entries[0x11] = {U"é", {U"e\u0301", U"E\u0301"}};
  sequences.entries[0x12] = {U"", {U"░"}};  // a sequence of one character is that character
  sequences.entries[0x13] = {U"É", {}};

  const TableCase cases[] = {
      {"lower-half-at-41h.psf",
       Psf2(lowerHalfAt41),
       {{0xDC, 0x41}, {0x41, 0xDC}, {0x20, 0x20}, {0x42, -1}, {0xDF, -1}, {0x00, -1}}},
      {"lower-half-at-41h-psf1.psf",
       Psf1(lowerHalfAt41),
       {{0xDC, 0x41}, {0x41, 0xDC}, {0x20, 0x20}, {0x42, -1}}},
      {"shared-glyphs.psf",
       Psf1(sharedGlyphs),
       {{0x41, 0xA1}, {0xDB, 0xA2}, {0x10, 0xA3}, {0xE1, 0xA4}, {0x42, -1}}},
      {"shared-glyphs2.psf", Psf2(sharedGlyphs), {{0x41, 0xA1}, {0xDB, 0xA2}}},
      {"sequences.psf",
       Psf2(sequences),
       {{0x65, -1}, {0x82, 0x11}, {0xB0, 0x12}, {0x90, 0x13}, {0x45, -1}}},
      {"sequences-psf1.psf", Psf1(sequences), {{0x65, -1}, {0x82, 0x11}, {0xB0, 0x12}}},
      {"ascii-only.psf",
       Psf2(AsciiOnly()),
       {{0x41, 0x41}, {0x7E, 0x7E}, {0xDB, -1}, {0xB0, -1}, {0x01, -1}, {0xFF, 0x20}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const artfiles::CharacterSet set = artfiles::ReadCoveredCharacterSet(Write(c.name, c.file));
    EXPECT_TRUE(set.byUnicodeTable);
    for (const Expect& e : c.codes) {
      SCOPED_TRACE(testing::Message() << "code " << std::hex << int{e.code});
      EXPECT_EQ(set.held.test(e.code), e.fill >= 0);
      const Bytes glyph(set.glyphs.begin() + e.code * 16, set.glyphs.begin() + e.code * 16 + 16);
      EXPECT_EQ(glyph, Bytes(16, static_cast<uint8_t>(e.fill < 0 ? 0 : e.fill)));
    }
  }
}

// Without a table the glyphs are the codes' own, whatever the flags of a 512-glyph font say.
TEST_F(PsfTables, AFontWithoutATableIsTakenByPosition) {
  Fixture plain = AsciiOnly();
  plain.table = false;
  for (const auto& [name, file] :
       {std::pair{"plain2.psf", Psf2(plain)}, std::pair{"plain1.psf", Psf1(plain)}}) {
    SCOPED_TRACE(name);
    const artfiles::CharacterSet set = artfiles::ReadCoveredCharacterSet(Write(name, file));
    EXPECT_FALSE(set.byUnicodeTable);
    EXPECT_TRUE(set.held.all());
    for (int code = 0; code < 256; ++code) EXPECT_EQ(set.glyphs[code * 16u + 7], code);
  }
}

// A table's glyphs must all be there: the table follows them.
TEST_F(PsfTables, GlyphsCutShortBeforeTheTableAreRefused) {
  Fixture font;
  font.glyphs = 512;
  Bytes file = Psf2(font);
  file.resize(32 + 300 * 16);
  try {
    artfiles::ReadCoveredCharacterSet(Write("cut.psf", file));
    ADD_FAILURE() << "read";
  } catch (const files::FileError& error) {
    EXPECT_NE(std::string(error.what()).find("512 glyphs of 16 rows need 8192 bytes, 4800"),
              std::string::npos)
        << error.what();
  }
}

// An .ans of one row of the given code page 437 bytes, white on black.
Bytes Drawing(const Bytes& codes) {
  Bytes out = {0x1B, '[', '0', 'm'};
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

struct NoteCase {
  const char* name;
  Fixture font;
  bool table;
  Bytes logo, banner;
  const char* note;  // "": none
};

// The one line a show gets when its title set lacks characters its drawings use.
TEST_F(PsfTables, TheShowNamesTheCharactersItsDrawingsLack) {
  Fixture noTable = AsciiOnly();
  noTable.table = false;
  Fixture complete = AsciiOnly();
  complete.entries[0xB0] = {U"░", {}};
  complete.entries[0xDC] = {U"▄", {}};
  complete.entries[0xDF] = {U"▀", {}};
  complete.entries[0xDB] = {U"█", {}};
  const NoteCase cases[] = {
      {"three-lacking.psf", AsciiOnly(), true, Drawing({'A', 'B', 0xDC, 0xDF, 0x20, 0xFF}),
       Drawing({0xB0, 'C', 0xDC}),
       ": no glyph for 3 characters the logo and the banner use, which show blank: "
       "U+2591 \u2591, U+2584 \u2584 and U+2580 \u2580"},
      {"seven-lacking.psf", AsciiOnly(), true, Drawing({0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD}),
       Drawing({0xDE}),
       ": no glyph for 7 characters the logo and the banner use, which show blank: "
       "U+2591 \u2591, U+2592 \u2592, U+2593 \u2593, U+2588 \u2588 and 3 more"},
      {"complete.psf", complete, true, Drawing({'A', 0xDC, 0xDF, 0xDB}), Drawing({0xB0}), ""},
      {"by-position.psf", noTable, false, Drawing({0xDC, 0xDF}), Drawing({0xB0}), ""},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    command_line::ShowFiles files;
    files.font = Write(c.name, Psf2(c.font));
    files.logo = Write("logo.ans", c.logo);
    files.banner = Write("banner.ans", c.banner);
    files.rows = 1;
    const show::Show show = show::ReadShow(files);
    std::vector<std::string> lacking;
    for (const std::string& note : show.notes)
      if (note.find("no glyph") != std::string::npos) lacking.push_back(note);
    if (*c.note == 0) {
      EXPECT_TRUE(lacking.empty()) << lacking.front();
    } else {
      ASSERT_EQ(lacking.size(), 1u);
      EXPECT_EQ(lacking[0], files.font + c.note);
    }
  }
}

TEST_F(PsfTables, InfoSaysWhatTheFontCovers) {
  Fixture noTable = AsciiOnly();
  noTable.table = false;
  const struct {
    const char* name;
    Bytes file;
    std::vector<std::string> lines;  // each a part of the output
  } cases[] = {
      {"ascii.psf",
       Psf2(AsciiOnly()),
       {": 256 glyphs of 16 rows, read through its Unicode table into code page 437\n",
        "code page 437: 94 of its 253 characters have a glyph; 159 have none and show blank:\n",
        "  U+263A \u263a  U+263B \u263b", "U+2302 \u2302\n  U+00C7 \u00c7", "U+25A0 \u25a0\n"}},
      {"plain.psf",
       Psf1(noTable),
       {": 256 glyphs of 16 rows, taken by position (no Unicode table): code n is glyph n\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_support::ChildResult run =
        testing_support::RunChild({GLOWBUG_ART_TOOL, "info", Write(c.name, c.file)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& line : c.lines)
      EXPECT_NE(run.out.find(line), std::string::npos) << line << " in:\n" << run.out;
  }
}

// Putting a font into a drawing says, in one line, what of the drawing it cannot show.
TEST_F(PsfTables, AFontPutIntoADrawingNamesWhatItLacks) {
  artfiles::XBinImage image;
  image.width = 4;
  image.height = 1;
  image.cells = {'A', 7, 0xDC, 7, 0xDF, 7, 0x20, 7};
  const std::string drawing = Write("drawing.xb", artfiles::EncodeXBin(image));
  const testing_support::ChildResult run = testing_support::RunChild(
      {GLOWBUG_ART_TOOL, "font", drawing, Write("ascii.psf", Psf2(AsciiOnly()))});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("ascii.psf: no glyph for 2 characters the drawing uses, which show "
                         "blank: U+2584 \u2584 and U+2580 \u2580\n"),
            std::string::npos)
      << run.err;
  const artfiles::XBinImage written = artfiles::ReadXBin(drawing);
  ASSERT_EQ(written.font.size(), 4096u);
  EXPECT_EQ(written.font['A' * 16], 'A');
  EXPECT_EQ(written.font[0xDC * 16], 0);
}

}  // namespace
