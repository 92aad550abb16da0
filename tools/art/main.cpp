// glowbug-art: the chores of keeping the art files.
//   glowbug-art layout ScrollTextBlock.xb   lays the loaded part out from the drawn banner
//   glowbug-art font FILE.xb FONT           puts a character set into a drawing
//   glowbug-art info FILE                   header and SAUCE of a drawing (.xb, .bin, .ans, .adf,
//                                           .idf, .pcb, .tnd) or a font
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/artfiles/art_input.h"
#include "common/artfiles/art_limits.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/glyph_coverage.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/xbin.h"
#include "common/command_line/command_line.h"
#include "common/command_line/option_parser.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "tools/art/scroll_layout.h"

namespace {

// Compares the extension in lower case, so FILE.XB passes as FILE.xb does. A name that is only
// ".xb" counts as having no extension and fails.
bool EndsWithXb(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The cast to unsigned char comes first because std::tolower is undefined for a negative char,
  // which a byte above 127 in a name may be.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xb";
}

// Layout and Font call this before they read anything, since both write back to the path they were
// given. It turns away "-" as well, which has no extension: standard input cannot be rewritten in
// place.
void RequireXb(const std::filesystem::path& path) {
  if (!EndsWithXb(path))
    throw command_line::Refusal{"'" + files::ShownName(path.string()) +
                                "' does not end in .xb: this writes an XBIN there"};
}

// The last fact Info prints for a drawing of any format. A drawing without a record gets a line
// saying so, not silence.
void PrintSauce(const std::optional<artfiles::SauceRecord>& sauce) {
  if (!sauce) {
    std::printf("no SAUCE record\n");
    return;
  }
  // The record's text is the file's: shown as names are, so that it cannot drive the terminal.
  const auto shown = [](const std::string& text) { return files::ShownName(text); };
  std::printf("SAUCE title \"%s\", author \"%s\", group \"%s\", date %s\n",
              shown(sauce->title).c_str(), shown(sauce->author).c_str(),
              shown(sauce->group).c_str(), shown(sauce->date).c_str());
  std::printf("      data type %u, file type %u, tinfo %u %u %u %u, flags %02Xh, font \"%s\"\n",
              sauce->dataType, sauce->fileType, sauce->tInfo1, sauce->tInfo2, sauce->tInfo3,
              sauce->tInfo4, sauce->flags, shown(sauce->fontName).c_str());
  for (const std::string& line : sauce->comments) std::printf("      | %s\n", shown(line).c_str());
}

// The glyphs of a character set and which characters of code page 437 they cover.
void PrintCoverage(const std::string& name, const artfiles::CharacterSet& set) {
  // Without a Unicode table nothing tells which character a glyph draws, so there is no coverage
  // to count and the line about positions is all that can be said.
  if (!set.byUnicodeTable) {
    std::printf(
        "%s: %u glyphs of 16 rows, taken by position (no Unicode table): code n is "
        "glyph n\n",
        name.c_str(), set.fileGlyphs);
    return;
  }
  const std::vector<uint8_t> lacking = artfiles::CodesLacking(set);
  // Every code but the three blank ones draws a character.
  const size_t characters = 253;
  std::printf("%s: %u glyphs of 16 rows, read through its Unicode table into code page 437\n",
              name.c_str(), set.fileGlyphs);
  // The count is what remains after the lacking codes: with 5 lacking it reads 248 of its 253. The
  // line is left open here, to be ended by one of the two branches below.
  std::printf("code page 437: %zu of its %zu characters have a glyph", characters - lacking.size(),
              characters);
  if (lacking.empty()) {
    std::printf("\n");
    return;
  }
  std::printf("; %zu have none and show blank:\n", lacking.size());
  // Eight names to a line, and a line end after the last: ten names break after i = 7 and i = 9,
  // giving lines of 8 and 2. With exactly eight, both conditions hold at i = 7 and still give one
  // line end.
  for (size_t i = 0; i < lacking.size(); ++i)
    std::printf("  %s%s", artfiles::CharacterName(lacking[i]).c_str(),
                i % 8 == 7 || i + 1 == lacking.size() ? "\n" : "");
}

// Builds the loaded part afresh in memory, compares it with what the file holds and writes only on
// a difference, so a second run leaves the file untouched.
int Layout(const std::filesystem::path& path) {
  RequireXb(path);
  artfiles::XBinImage image = artfiles::ReadXBin(path);
  // The layout checks the drawing's size before anything of it is read.
  std::vector<uint8_t> loaded;
  // The layout knows only the image, not where it came from; its complaint is thrown again as a
  // FileError so that the message names the file.
  try {
    loaded = art::LayOutScrollText(image);
  } catch (const std::invalid_argument& fault) {
    throw files::FileError(path.string(), fault.what());
  }
  // Only the start of the cells is compared and replaced; the drawn banner further down stays as
  // it is. Neither step checks the length of the cells: they rely on the layout having refused a
  // block of fewer than 26 lines, 4160 bytes, against the 1920 laid out.
  const bool changed = !std::equal(loaded.begin(), loaded.end(), image.cells.begin());
  if (changed) {
    std::copy(loaded.begin(), loaded.end(), image.cells.begin());
    artfiles::WriteXBin(path, image);
  }
  std::printf(
      "%s: the loaded part %s\n", files::ShownName(path.string()).c_str(),
      changed ? "is laid out anew from the drawn banner" : "already matches the drawn banner");
  return 0;
}

// Both files are read in full before the drawing is written, so a character set that cannot be
// read leaves the drawing as it was.
int Font(const std::filesystem::path& path, const std::filesystem::path& fontPath) {
  RequireXb(path);
  if (files::SameFile(path.string(), fontPath.string()))
    throw command_line::Refusal{"'" + files::ShownName(path.string()) +
                                "' is the character set itself: the drawing would replace it"};
  artfiles::XBinImage image = artfiles::ReadXBin(path);
  const artfiles::CharacterSet font = artfiles::ReadCoveredCharacterSet(fontPath);
  // The height and the glyph bytes must change together: Info, for one, divides the font's size by
  // this height to count glyphs, 4096 / 16 = 256.
  image.fontHeight = 16;
  image.font.assign(font.glyphs.begin(), font.glyphs.end());
  artfiles::WriteXBin(path, image);
  // Looks only at codes that occur in the drawing's cells. Missing glyphs are a warning, not a
  // failure: the drawing is already written by now, and the exit code stays 0.
  const std::vector<uint8_t> lacking = artfiles::CodesLacking(font, image.cells);
  if (!lacking.empty())
    std::fprintf(stderr,
                 "glowbug-art: %s: no glyph for %s the drawing uses, which show blank: %s\n",
                 files::ShownName(fontPath.string()).c_str(),
                 artfiles::Count(lacking.size(), "character", "characters").c_str(),
                 artfiles::NameCodes(lacking, 4).c_str());
  std::printf("%s: carries %s now\n", files::ShownName(path.string()).c_str(),
              files::ShownName(files::NameOf(fontPath.filename())).c_str());
  return 0;
}

// Reads the input once and hands those same bytes to whichever parser fits, and to SplitSauce at
// the end; standard input could not be read a second time.
int Info(const std::filesystem::path& path) {
  const std::string name = files::ShownName(files::NameOf(path));
  // A file's name tells its format; standard input's bytes do.
  const artfiles::ArtInput input = artfiles::ReadArtInput(path);
  // Must come before the branches, whose last one takes every kind not named earlier and would
  // treat an unknown file as a drawing.
  if (input.kind == artfiles::ArtKind::Unknown)
    throw files::FileError(input.file, artfiles::NotReadHere(std::string(artfiles::DrawingKinds) +
                                                             ", .f16, .psf, .psf.gz"));
  if (artfiles::IsCharacterSet(input.kind)) {
    PrintCoverage(name, artfiles::ParseCoveredCharacterSet(input));
  } else if (input.kind == artfiles::ArtKind::Bin) {
    const artfiles::BinImage image = artfiles::ParseBin(input.bytes, input.file);
    std::printf("%s: BIN, %u x %u cells\n", name.c_str(), image.width, image.height);
    PrintSauce(image.sauce);
  } else if (input.kind == artfiles::ArtKind::XBin) {
    const artfiles::XBinImage image = artfiles::ParseXBin(input.bytes, input.file);
    // The string built for the font is a temporary whose c_str() stays valid until printf returns;
    // keeping the pointer for a later statement would leave it dangling. The division is reached
    // only when there is a font.
    std::printf("%s: XBIN, %u x %u cells, font %s, palette %s, %s\n", name.c_str(), image.width,
                image.height,
                image.font.empty() ? "none"
                                   : (std::to_string(image.font.size() / image.fontHeight) +
                                      " glyphs of " + std::to_string(image.fontHeight))
                                         .c_str(),
                image.palette ? "own" : "default", image.nonBlink ? "non-blink" : "blink");
    PrintSauce(image.sauce);
  } else {
    // The last arm stands for every kind not tested above it, so a newly added kind would be
    // reported as TundraDraw until it gets an arm of its own.
    const char* kind = input.kind == artfiles::ArtKind::Ansi      ? "ANSI"
                       : input.kind == artfiles::ArtKind::Adf     ? "Artworx"
                       : input.kind == artfiles::ArtKind::Idf     ? "iCE Draw"
                       : input.kind == artfiles::ArtKind::PcBoard ? "PCBoard"
                                                                  : "TundraDraw";
    const artfiles::Drawing drawing = artfiles::ParseDrawing(input);
    std::printf("%s: %s, %u x %u cells, %s", name.c_str(), kind, drawing.width, drawing.height,
                drawing.iceColours ? "iCE colours" : "blink");
    if (!drawing.font.empty()) std::printf(", font 256 glyphs of 16, palette own");
    std::printf("\n");
    PrintSauce(drawing.sauce);
  }
  // Runs for character sets as well as drawings. The note goes to standard error, which keeps
  // standard output to the file's facts, and does not change the exit code.
  const std::string note = artfiles::SplitSauce(input.bytes, input.file).note;
  if (!note.empty()) std::fprintf(stderr, "glowbug-art: %s: %s\n", name.c_str(), note.c_str());
  return 0;
}

}  // namespace

// Collects the operands, then picks a command by its name and operand count together. Bad
// arguments end in the parser's refusal, failures with a file in exit code 1.
int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-art");
  std::vector<std::string> args;
  command_line::OptionParser parser(
      "glowbug-art",
      "usage: glowbug-art layout ScrollTextBlock.xb\n"
      "       glowbug-art font FILE.xb FONT\n"
      "       glowbug-art info DRAWING|FONT\n"
      "       glowbug-art --help | --version\n"
      "The chores of keeping Glowbug's art files:\n"
      "  layout FILE.xb        lays the loaded part of the scroll text out anew from the drawn\n"
      "                        banner, in place\n"
      "  font FILE.xb FONT     puts the 8x16 character set FONT (.f16, .psf, .psf.gz: through\n"
      "                        its Unicode table, or the first 256 glyphs) into the\n"
      "                        drawing, in place\n"
      "  info FILE             the size and SAUCE record of a drawing (.xb, .bin, .ans, .adf,\n"
      "                        .idf, .pcb, .tnd), or a character set's glyphs (.f16, .psf,\n"
      "                        .psf.gz) and, for a PSF with a Unicode table, the characters\n"
      "                        of code page 437 it has no glyph for\n"
      "A FILE read may be - for standard input, its format told by its bytes.\n",
      "What was done, or the file's facts, go to standard output; errors to standard error.\n"
      "An .xb is rewritten under a temporary name in its folder and renamed when complete (a\n"
      "symbolic link's file is replaced, keeping its mode; a read-only file is refused). Art\n"
      "files of at most 1000 columns, 10000 lines and 1000000 cells (4 MiB), character sets of\n"
      "8x16 glyphs (a .f16 of 4096 bytes, a PSF of 1 MiB unpacked), regular files only.\n"
      "Exit codes: 0 done; 1 a file cannot be read, is not what it says or cannot be written;\n"
      "2 bad arguments.\n");
  // Operands are only gathered here; the empty string returned means the word is accepted. Whether
  // they make up a command is settled after parsing.
  parser.Operands([&args](std::string_view arg) {
    args.emplace_back(arg);
    return std::string();
  });
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  try {
    // Each command returns from here when its name and count both fit. Anything else falls through
    // the try block to the refusal at the end.
    if (args.size() == 2 && args[0] == "layout") return Layout(args[1]);
    if (args.size() == 3 && args[0] == "font") return Font(args[1], args[2]);
    if (args.size() == 2 && args[0] == "info") return Info(args[1]);
  } catch (const command_line::Refusal& refusal) {
    // A Refusal thrown inside a command is a fault in the arguments, so it is answered the same
    // way as one found while parsing.
    return parser.Refuse(refusal.reason);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glowbug-art: %s\n", files::ShownName(error.what()).c_str());
    return 1;
  }
  // Starts with the most general reason and replaces it as more is known: no operands keeps "no
  // command", a strange word becomes "unknown command", and a known command, which can only be
  // here for its operand count, says what it takes. So "layout a.xb b.xb" gives "layout takes one
  // file".
  std::string reason = "no command";
  if (!args.empty()) {
    reason = "unknown command '" + args[0] + "'";
    if (args[0] == "layout" || args[0] == "info") reason = args[0] + " takes one file";
    if (args[0] == "font") reason = "font takes a drawing and a character set";
  }
  return parser.Refuse(reason);
}
