// glowbug-record: the whole show on the software PC with the virtual clock, as an animated PNG
// or GIF whose frames are the program's frames with their true durations, or as a terminal
// cast of the same frames.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/command_line/command_line.h"
#include "common/files/file_bytes.h"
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

// The show glowbug-make hands over, one block of its bytes; what cannot be read throws.
show::Show ReadShowData(const std::string& path) {
  const std::vector<uint8_t> data =
      files::ReadFileBytes(path, show::ShowDataBytes, "a show's data");
  show::Show show;
  if (!show::ShowFromData(data, show))
    throw std::runtime_error(files::ShownName(path) + ": not a show's data");
  return show;
}

// The recording's palette for a show with colours of its own, from a run of the show in a
// child process (the program runs once in a process), so that every frame's colours are
// known before the first is encoded and nothing of the run is kept: the virtual clock makes
// the child's run the same as the one recorded. Throws std::runtime_error when the child
// cannot be started.
void GatherColours(const show::Show& show, std::optional<uint64_t> keyAtMs,
                   render::Palette& palette, bool& exact) {
  int ends[2];
  if (pipe(ends) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    const std::string reason = std::string("cannot start a process: ") + std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    throw std::runtime_error(reason);
  }
  constexpr size_t Bytes = 1 + 16 * 3;
  if (child == 0) {
    close(ends[0]);
    record::ColourGatherer gatherer;
    uint8_t answer[Bytes] = {};
    try {
      record::CaptureRun(show, keyAtMs, gatherer);
      render::Palette chosen;
      answer[0] = gatherer.Choose(chosen) ? 2 : 1;
      for (size_t i = 0; i < 16; ++i) {
        answer[1 + 3 * i] = chosen[i].r;
        answer[2 + 3 * i] = chosen[i].g;
        answer[3 + 3 * i] = chosen[i].b;
      }
    } catch (const record::RunFailed&) {
      // Answered as none: the recorded run fails the same way and says why.
    }
    const ssize_t wrote = write(ends[1], answer, Bytes);
    _exit(wrote == static_cast<ssize_t>(Bytes) ? 0 : 1);
  }
  close(ends[1]);
  uint8_t answer[Bytes] = {};
  size_t got = 0;
  while (got < Bytes) {
    const ssize_t n = read(ends[0], answer + got, Bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A run that fails fails the same way in this process, which says why.
  if (got != Bytes || answer[0] == 0) return;
  exact = answer[0] == 2;
  for (size_t i = 0; i < 16; ++i)
    palette[i] = render::Rgb{answer[1 + 3 * i], answer[2 + 3 * i], answer[3 + 3 * i]};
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
  try {
    each = record::CheckOptions(options);
  } catch (const command_line::Refusal& refusal) {
    return parser.Refuse(refusal.reason);
  }
  show::Show show;
  if (!options.showData.empty()) {
    try {
      show = ReadShowData(options.showData);
    } catch (const std::exception& fault) {
      return Fail(fault.what(), 1);
    }
  } else if (!show::LoadShow(Program.c_str(), options.show, show)) {
    return 1;
  }
  // The pictures have the show's letter spacing throughout, its credits' too.
  options.cellWidth = (show.look[0] & LookEightDots) != 0 ? 8 : 9;
  for (record::Options& one : each)
    if (one.format != record::Options::Format::Cast) one.cellWidth = options.cellWidth;

  const bool anyPicture = std::any_of(each.begin(), each.end(), [](const record::Options& one) {
    return one.format != record::Options::Format::Cast;
  });
  render::Palette palette = render::DefaultPalette();
  if (anyPicture && (show.look[0] & LookPalette) != 0) {
    bool exact = true;
    try {
      GatherColours(show, options.keyAtMs, palette, exact);
    } catch (const std::exception& fault) {
      return Fail(fault.what(), 1);
    }
    if (!exact)
      std::fprintf(stderr,
                   "%s: the show and its credits draw with more than 16 colours; the others are "
                   "the nearest of the show's own\n",
                   Program.c_str());
  }

  // Every file is made under its temporary name first, and none renamed until all are made;
  // each is encoded as the run goes, so that the run's length costs no memory.
  std::vector<std::unique_ptr<files::OutputFile>> files;
  std::vector<std::unique_ptr<record::RecordingWriter>> writers;
  std::vector<record::ScreenSink*> sinks;
  record::RunSpan span;
  try {
    for (const record::Options& one : each) {
      files.push_back(std::make_unique<files::OutputFile>());
      if (!files.back()->Open(one.output)) return Fail(files.back()->Error(), 1);
      writers.push_back(std::make_unique<record::RecordingWriter>(*files.back(), one, palette));
      sinks.push_back(writers.back().get());
    }
    record::Recolouring recolouring(palette, sinks);
    record::ProgressBar bar(stderr, isatty(STDERR_FILENO) == 1);
    // How far the run has come to the key; the wipe and the credits after it are short.
    const auto progress = [&](uint64_t nowUs, uint64_t keyAtUs) {
      bar.Update(std::min(nowUs, keyAtUs) / 1000, keyAtUs / 1000);
    };
    try {
      span = record::CaptureRun(show, options.keyAtMs, recolouring, progress);
    } catch (const record::RunFailed& fault) {
      bar.Close();
      return Fail(fault.what(), 1);
    }
    bar.Update(1, 1);
    bar.Close();
  } catch (const std::exception& fault) {
    std::string names;
    for (const record::Options& one : each) names += (names.empty() ? "" : ", ") + one.output;
    return Fail(names + ": " + fault.what(), 1);
  }
  try {
    record::CheckStill(span, options);
  } catch (const command_line::Refusal& refusal) {
    return parser.Refuse(refusal.reason);
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < each.size(); ++i)
    lines.push_back(record::RecordingLine(each[i].output, span, each[i], writers[i]->Frames(),
                                          files[i]->Position()));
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
