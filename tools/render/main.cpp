// glowbug-render: text-mode art, a character set or the program's screen at a virtual time,
// drawn as the VGA draws mode 3 and written as a palette PNG.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/art_input.h"
#include "common/artfiles/character_set.h"
#include "common/command_line/command_line.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/png/palette_png.h"
#include "tools/render/art_file.h"
#include "tools/render/glyph_sheet.h"
#include "tools/render/picture.h"
#include "tools/render/program_screen.h"
#include "tools/render/render_options.h"

namespace {

// Throws artfiles::ArtFileError for a file that cannot be read or is not what it says.
bool DrawFile(const render_tool::Options& options, render_tool::Picture& picture, std::string& note,
              std::string& error) {
  const artfiles::ArtInput input = artfiles::ReadArtInput(options.input);
  if (input.kind == artfiles::ArtKind::Unknown) {
    error = files::ShownName(options.input) + ": " +
            artfiles::NotReadHere(std::string(artfiles::DrawingKinds) + ", .f16, .psf, .psf.gz");
    return false;
  }
  if (artfiles::IsCharacterSet(input.kind)) {
    picture = render_tool::DrawGlyphSheet(artfiles::ParseCharacterSet(input), options.show.cells);
  } else {
    picture = render_tool::DrawArtFile(
        input, {options.show.cells, options.blinkOff, static_cast<uint16_t>(options.show.columns)},
        note);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-render");
  render_tool::Options options;
  command_line::OptionParser parser = render_tool::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  std::string error = render_tool::CheckOptions(options);
  if (error.empty()) render_tool::CheckOutputName(options, error);
  if (!error.empty()) return parser.Refuse(error);
  // options.show names the show's own parts for --screen; the screen drawn is still the
  // built-in show's.
  render_tool::Picture picture;
  std::string note;
  bool drawn = false;
  try {
    drawn = options.source == render_tool::Options::Source::Screen
                ? render_tool::DrawProgramScreen(options, picture, note, error)
                : DrawFile(options, picture, note, error);
  } catch (const artfiles::ArtFileError& fault) {
    error = fault.what();
  } catch (const std::exception& fault) {
    error = files::ShownName(options.input) + ": " + fault.what();
  }
  if (!drawn) {
    std::fprintf(stderr, "glowbug-render: %s\n", files::ShownName(error).c_str());
    return 1;
  }
  const int lines = render_tool::PictureLines(options, picture.height, picture.cellWidth);
  const uint64_t dots = static_cast<uint64_t>(picture.width) * options.scale * lines;
  if (dots > render_tool::MostPictureDots) {
    std::fprintf(
        stderr,
        "glowbug-render: %s: at --scale %d the picture would be %llu x %llu dots, more "
        "than the %llu written\n",
        files::ShownName(options.source == render_tool::Options::Source::Screen ? options.output
                                                                                : options.input)
            .c_str(),
        options.scale, static_cast<unsigned long long>(picture.width) * options.scale,
        static_cast<unsigned long long>(lines),
        static_cast<unsigned long long>(render_tool::MostPictureDots));
    return 1;
  }
  if (!note.empty()) std::fprintf(stderr, "glowbug-render: %s\n", files::ShownName(note).c_str());
  if (!png::WritePalettePng(options.output, picture.indices.data(), picture.width, picture.height,
                            picture.width, picture.palette, options.scale, error, lines)) {
    std::fprintf(stderr, "glowbug-render: %s\n", files::ShownName(error).c_str());
    return 1;
  }
  return 0;
}
