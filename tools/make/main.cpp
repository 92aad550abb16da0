// glowbug-make [show options] -o NAME.EXT [-o NAME.EXT...]: a person's own show as the
// program in every form the project makes, from one reading of the show. The .COM is the
// built program image with the show's data written at its places and packed as GLOWBUG.COM
// is, so no compiler is needed; the page is the built page carrying the show's data; the
// recordings (a still .png, .apng, .gif, .mp4, .webm, .cast) are glowbug-record's own, from one
// run of the show captured once.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line/command_line.h"
#include "common/command_line/option_parser.h"
#include "common/command_line/recording_options.h"
#include "common/command_line/show_files.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/make/dos_name.h"
#include "common/make/dos_program.h"
#include "common/make/page_file.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "tools/make/kit_places.h"

namespace {

enum class Kind { Com, Page, Recording };

struct Output {
  std::string name;
  Kind kind = Kind::Com;
};

struct Options {
  command_line::ShowFiles show;
  std::vector<std::string> outputs;
  std::string page;  // the built page; empty: glowbug.html of the data folder
  make::PageWords words;
  command_line::RecordingShape recording;  // --key-at, --scale, --aspect, --still
};

constexpr const char* Formats = ".COM, .html, .png, .apng, .gif, .mp4, .webm, .cast";

// From the name's last dot, ".COM" alone (a name DOS is told it lacks) included.
std::string LowerExtension(const std::string& name) {
  const std::string file = std::filesystem::path(name).filename().string();
  const size_t dot = file.rfind('.');
  std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

// Every file a make reads, and the programs that read them: an -o leading to any of them
// would destroy the show, or break every later make with the built parts.
std::vector<std::string> Inputs(const Options& options, const command_line::ShowFiles& parts) {
  const std::filesystem::path programs = ProgramFolder();
  std::vector<std::string> inputs = {options.show.show, parts.logo, parts.banner, parts.font,
                                     parts.credits};
  if (!options.page.empty()) {
    inputs.push_back(options.page);
  } else if (const auto page = make_tool::FindPage(programs)) {
    inputs.push_back(page->string());
  }
  if (const auto data = make_tool::FindPartFolder(programs))
    for (const char* part : {"UNPACKER.BIN", "GLOWUNP.COM", "GLOWUNP.places"})
      inputs.push_back((*data / part).string());
  inputs.push_back((programs / "glowbug-make").string());
  inputs.push_back((programs / "glowbug-record").string());
  return inputs;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "glowbug-make: %s\n", files::ShownName(message).c_str());
  return 1;
}

bool IsRecording(const std::string& extension) {
  for (const char* recording : {".png", ".apng", ".gif", ".mp4", ".webm", ".cast"})
    if (extension == recording) return true;
  return false;
}

// The kind of each output; command_line::Refusal when they do not go together. The recorder
// takes the recording options as glowbug-record does, each shaping only the outputs it can.
std::vector<Output> Plan(const Options& options) {
  using command_line::Refusal;
  const command_line::RecordingShape& recording = options.recording;
  std::vector<Output> plan;
  bool anyPicture = false, anyRecording = false, anyStill = false, anyPage = false;
  std::set<std::string> seen;
  for (const std::string& name : options.outputs) {
    if (!seen.insert(std::filesystem::path(name).lexically_normal().string()).second)
      throw Refusal{"'" + files::ShownName(name) + "' is named twice"};
    Output output{name, Kind::Com};
    const std::string extension = LowerExtension(name);
    if (extension == ".com") {
      const make::DosNameVerdict verdict =
          make::CheckDosName(std::filesystem::path(name).filename().string());
      if (!verdict.problem.empty())
        throw Refusal{"'" + files::ShownName(name) + "' is not a name DOS runs: it " +
                      verdict.problem + "; " + verdict.suggestion + " would do"};
    } else if (extension == ".html" || extension == ".htm") {
      output.kind = Kind::Page;
      anyPage = true;
    } else if (IsRecording(extension)) {
      output.kind = Kind::Recording;
      anyRecording = true;
      anyPicture = anyPicture || extension != ".cast";
      if (extension == ".png") {
        if (!recording.stillAtMs)
          throw Refusal{"'" + files::ShownName(name) +
                        "' is a still picture: --still MS names its moment (the animation is "
                        "NAME.apng)"};
        anyStill = true;
      }
    } else {
      throw Refusal{"'" + files::ShownName(name) + "' names no format glowbug-make makes (" +
                    Formats + ")"};
    }
    plan.push_back(output);
  }
  if (recording.stillAtMs && !anyStill) throw Refusal{"--still shapes a .png; no -o names one"};
  if (command_line::Shaped(recording) && !anyPicture)
    throw Refusal{
        "--scale and --aspect shape pictures (.png, .apng, .gif, .mp4, .webm); no -o names one"};
  if (recording.keyAtMs && !anyRecording)
    throw Refusal{"--key-at times a recording's key; no -o names a recording"};
  const make::PageWords& words = options.words;
  if ((!words.title.empty() || !words.description.empty() || !words.cardImage.empty()) && !anyPage)
    throw Refusal{"--title, --description and --card-image are the page's; no -o names an .html"};
  if (!words.cardImage.empty()) {
    const std::string problem = make::CardImageProblem(words.cardImage);
    if (!problem.empty()) throw Refusal{problem};
  }
  return plan;
}

// Every recording from one run of the recorder beside this program, handed the show as this
// program read it (its bytes on the recorder's standard input, so that nothing is read
// twice); its exit code. Throws std::runtime_error when it cannot be started.
int Record(const Options& options, const std::vector<Output>& plan, const show::Show& show) {
  const std::string recorder = (ProgramFolder() / "glowbug-record").string();
  // Started as glowbug-make, its messages carry this program's name; quiet, since a .COM and
  // a page are written without a word too.
  std::vector<std::string> args = {"glowbug-make", "--quiet", "--show-data", "-"};
  for (const std::string& arg : command_line::RecordingArguments(options.recording))
    args.push_back(arg);
  for (const Output& output : plan)
    if (output.kind == Kind::Recording) args.insert(args.end(), {"-o", output.name});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::runtime_error notStarted("cannot start " + recorder);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw notStarted;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) throw notStarted;
  if (child == 0) {
    dup2(pipe_ends[0], STDIN_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execv(recorder.c_str(), argv.data());
    std::fprintf(stderr, "glowbug-make: cannot start %s\n", recorder.c_str());
    _exit(1);
  }
  close(pipe_ends[0]);
  const std::vector<uint8_t> data = show::ShowData(show);
  // A recorder that ends before reading says why itself; its pipe's end is no fault here.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  for (size_t done = 0; done < data.size();) {
    const ssize_t wrote = write(pipe_ends[1], data.data() + done, data.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  close(pipe_ends[1]);
  std::signal(SIGPIPE, previous);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw notStarted;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The program with the show; what cannot be made throws.
void WriteCom(const show::Show& show, files::OutputFile& out) {
  const auto data = make_tool::FindPartFolder(ProgramFolder());
  if (!data) throw std::runtime_error(make_tool::NoPartsMessage(ProgramFolder()));
  const std::vector<uint8_t> com = make::MakeCom(make::ReadDosParts(*data), show);
  out.Write(com.data(), com.size());
}

// The page with the show; what cannot be made throws.
void WritePage(const Options& options, const show::Show& show, files::OutputFile& out) {
  std::string pagePath = options.page;
  if (pagePath.empty()) {
    const auto page = make_tool::FindPage(ProgramFolder());
    if (!page) throw std::runtime_error(make_tool::NoPageMessage(ProgramFolder()));
    pagePath = page->string();
  }
  std::string page;
  try {
    page = make::ShowPage(make::ReadBuiltPage(pagePath), show, options.words);
  } catch (const std::invalid_argument& error) {
    throw std::runtime_error(files::ShownName(pagePath) + ": " + error.what());
  }
  out.Write(page.data(), page.size());
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-make");
  Options options;
  command_line::OptionParser parser(
      "glowbug-make",
      "usage: glowbug-make [show options] [recording options] -o NAME.EXT [-o NAME.EXT...]\n"
      "Makes a show of your own art into the program, in every form: a packed DOS program\n"
      "(.COM), the same unpacker and program image as GLOWBUG.COM with the show's data in\n"
      "place of the built-in art; the one-file page (.html) playing it; a still picture of it\n"
      "(.png, with --still); or its recording as glowbug-record makes it (.apng, .gif, .mp4,\n"
      ".webm, .cast). Several -o make several files from one reading of the show and one run\n"
      "of it. Any part not named is the built-in one.\n",
      "The .COM is made from UNPACKER.BIN, GLOWUNP.COM and GLOWUNP.places, the page from\n"
      "glowbug.html, in share/glowbug (in a build tree: the parts beside the program, the\n"
      "page the build was configured with, the web preset's); no compiler is needed.\n"
      "A .COM's name must be one DOS runs: at most 8 letters, digits or !#$%&'()-@^_`{}~\n"
      "before .COM, and not a device's (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CLOCK$).\n"
      "Messages go to standard error, nothing to standard output.\n"
      "Exit codes: 0 written; 1 a file cannot be read, is not what the show needs or cannot\n"
      "be written (nothing is written then, none of the files named); 2 a bad command line.\n");
  command_line::AddShowFileOptions(parser, options.show);
  parser.Add({"output", 'o', "NAME",
              "a file to write, its format named by its ending (any case): .COM, .html, .png (a "
              "still), .apng, .gif, .mp4, .webm or .cast; again for more files; each written "
              "under a temporary name in its folder and renamed when all are complete",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--output needs a file name");
                options.outputs.emplace_back(v);
                return std::string();
              }});
  parser.Add({"page", 0, "PAGE.html",
              "with -o NAME.html: the built one-file page to put the show into (default: "
              "glowbug.html in share/glowbug)",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--page needs a file name");
                options.page = v;
                return std::string();
              }});
  const auto words = [&parser](const char* name, const char* value, const char* help,
                               std::string& into) {
    parser.Add({name, 0, value, help, [name, &into](std::string_view v) {
                  if (v.empty()) return "--" + std::string(name) + " needs a text";
                  into = v;
                  return std::string();
                }});
  };
  words("title", "TEXT",
        "with -o NAME.html: the page's title (the tab's, and its cards' on sites and in chats)",
        options.words.title);
  words("description", "TEXT",
        "with -o NAME.html: a sentence on the page for search engines and cards",
        options.words.description);
  words("card-image", "URL",
        "with -o NAME.html: the picture a card shows (og:image), an absolute http(s) address",
        options.words.cardImage);
  command_line::AddRecordingOptions(parser, options.recording);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  if (options.outputs.empty()) return parser.Refuse("-o NAME is needed: the file to write");
  std::vector<Output> plan;
  try {
    plan = Plan(options);
  } catch (const command_line::Refusal& refusal) {
    return parser.Refuse(refusal.reason);
  }

  command_line::ShowFiles parts;
  try {
    parts = show::ResolveShowFile(options.show);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  for (const Output& output : plan)
    for (const std::string& input : Inputs(options, parts))
      if (!input.empty() && input != "-" && files::SameFile(input, output.name))
        return parser.Refuse(files::OutputIsInput(output.name, input));
  show::Show show;
  // The show file as read above, so that none of it is read twice (standard input, once).
  if (!show::LoadShow("glowbug-make", parts, show)) return 1;
  // The program and the page are made under their temporary names first, renamed only once
  // the recordings are written too.
  std::vector<std::unique_ptr<files::OutputFile>> files;
  bool anyRecording = false;
  for (const Output& output : plan) {
    anyRecording = anyRecording || output.kind == Kind::Recording;
    if (output.kind == Kind::Recording) continue;
    files.push_back(std::make_unique<files::OutputFile>());
    files::OutputFile& out = *files.back();
    if (!out.Open(output.name)) return Fail(out.Error());
    try {
      if (output.kind == Kind::Com) {
        WriteCom(show, out);
      } else {
        WritePage(options, show, out);
      }
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
    if (out.Failed()) return Fail(out.Error());
  }
  if (anyRecording) {
    int recorded = 0;
    try {
      recorded = Record(options, plan, show);
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
    if (recorded != 0) return recorded;
  }
  for (const std::unique_ptr<files::OutputFile>& out : files)
    if (!out->Commit()) return Fail(out->Error());
  return 0;
}
