// glowbug-record: the whole show on the software PC with the virtual clock, as an animated PNG
// or GIF whose frames are the program's frames with their true durations, or as a terminal
// cast of the same frames.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/artfiles/file_bytes.h"
#include "common/command_line/command_line.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "hosts/record/capture.h"
#include "hosts/record/progress_bar.h"
#include "hosts/record/record_options.h"
#include "hosts/record/recording_colours.h"
#include "hosts/record/recording_file.h"
#include "render/palette.h"

namespace {

// The name messages go under: the one this was started by, so that a recording glowbug-make
// starts says "glowbug-make:" as its other outputs do.
std::string Program = "glowbug-record";

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "%s: %s\n", Program.c_str(), files::ShownName(message).c_str());
  return code;
}

// The show glowbug-make hands over, one block of its bytes.
bool ReadShowData(const std::string& path, show::Show& show) {
  try {
    const std::vector<uint8_t> data =
        artfiles::ReadFileBytes(path, show::ShowDataBytes, "a show's data");
    if (show::ShowFromData(data, show)) return true;
    Fail(files::ShownName(path) + ": not a show's data", 1);
  } catch (const std::exception& fault) {
    Fail(fault.what(), 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && std::filesystem::path(argv[0]).filename() == "glowbug-make")
    Program = "glowbug-make";
  files::CheckStandardOutputAtExit(Program.c_str());
  record::Options options;
  command_line::OptionParser parser = record::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  std::vector<record::Options> each;
  std::string error = record::CheckOptions(options, each);
  if (!error.empty()) return parser.Refuse(error);
  show::Show show;
  if (!options.showData.empty()) {
    if (!ReadShowData(options.showData, show)) return 1;
  } else if (!show::LoadShow(Program.c_str(), options.show, show)) {
    return 1;
  }
  // The pictures have the show's letter spacing throughout, its credits' too.
  options.cellWidth = (show.look[0] & LookEightDots) != 0 ? 8 : 9;
  for (record::Options& one : each)
    if (one.format != record::Options::Format::Cast) one.cellWidth = options.cellWidth;

  record::Recording recording;
  if (!record::CaptureRun(show, options.keyAtMs, recording, error)) return Fail(error, 1);
  error = record::StillProblem(recording, options);
  if (!error.empty()) return parser.Refuse(error);

  render::Palette palette;
  const bool anyPicture = std::any_of(each.begin(), each.end(), [](const record::Options& one) {
    return one.format != record::Options::Format::Cast;
  });
  if (!record::ChooseRecordingColours(recording, palette) && anyPicture)
    std::fprintf(stderr,
                 "%s: the show and its credits draw with more than 16 colours; the others are "
                 "the nearest of the show's own\n",
                 Program.c_str());
  // Every file is made under its temporary name first, and none renamed until all are made.
  std::vector<std::unique_ptr<files::OutputFile>> files;
  std::vector<std::string> lines;
  for (const record::Options& one : each) {
    files.push_back(std::make_unique<files::OutputFile>());
    files::OutputFile& out = *files.back();
    if (!out.Open(one.output)) return Fail(out.Error(), 1);
    try {
      record::ProgressBar bar(stderr, isatty(STDERR_FILENO) == 1);
      const uint64_t frames =
          record::WriteRecording(out, recording, one, palette,
                                 [&](size_t done, size_t total) { bar.Update(done, total); });
      bar.Close();
      lines.push_back(record::RecordingLine(one.output, recording, one, frames, out.Position()));
    } catch (const std::exception& fault) {
      return Fail(one.output + ": " + fault.what(), 1);
    }
  }
  for (const std::unique_ptr<files::OutputFile>& out : files)
    if (!out->Commit()) return Fail(out->Error(), 1);
  // The lines about the files go beside them, never into them.
  const bool toStandardOutput =
      std::find(options.outputs.begin(), options.outputs.end(), "-") != options.outputs.end();
  if (!options.quiet)
    for (const std::string& line : lines)
      std::fprintf(toStandardOutput ? stderr : stdout, "%s\n", line.c_str());
  return 0;
}
