// glowbug-render: text-mode art, a character set or the program's screen at a virtual time,
// drawn as the VGA draws mode 3 and written as a palette PNG.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/artfiles/art_input.h"
#include "common/artfiles/character_set.h"
#include "common/command_line/command_line.h"
#include "common/files/file_error.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/png/palette_png.h"
#include "tools/render/art_file.h"
#include "tools/render/glyph_sheet.h"
#include "tools/render/picture.h"
#include "tools/render/program_screen.h"
#include "tools/render/render_options.h"

namespace {

// Throws files::FileError for a file that cannot be read or is not what it says.
render_tool::Picture DrawFile(const render_tool::Options& options, std::string& note) {
  const artfiles::ArtInput input = artfiles::ReadArtInput(options.input);
  if (input.kind == artfiles::ArtKind::Unknown)
    throw files::FileError(
        options.input,
        artfiles::NotReadHere(std::string(artfiles::DrawingKinds) + ", .f16, .psf, .psf.gz"));
  if (artfiles::IsCharacterSet(input.kind))
    return render_tool::DrawGlyphSheet(artfiles::ParseCharacterSet(input), options.show.cells);
  return render_tool::DrawArtFile(
      input, {options.show.cells, options.blinkOff, static_cast<uint16_t>(options.show.columns)},
      note);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "glowbug-render: %s\n", files::ShownName(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-render");
  render_tool::Options options;
  command_line::OptionParser parser = render_tool::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  try {
    render_tool::CheckOptions(options);
    render_tool::CheckOutputName(options);
  } catch (const command_line::Refusal& refusal) {
    return parser.Refuse(refusal.reason);
  }
  // options.show names the show's own parts for --screen; the screen drawn is still the
  // built-in show's.
  const bool screenSource = options.source == render_tool::Options::Source::Screen;
  render_tool::Picture picture;
  std::string note;
  try {
    picture =
        screenSource ? render_tool::DrawProgramScreen(options, note) : DrawFile(options, note);
  } catch (const files::FileError& fault) {
    return Fail(fault.what());
  } catch (const std::exception& fault) {
    // A file's other faults are the drawing's; the screen's say what they are about.
    return Fail(screenSource ? fault.what()
                             : files::ShownName(options.input) + ": " + fault.what());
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
  std::string error;
  if (!png::WritePalettePng(options.output, picture.indices.data(), picture.width, picture.height,
                            picture.width, picture.palette, options.scale, error, lines))
    return Fail(error);
  return 0;
}
