// glowbug-make [show options] -o NAME.COM|NAME.html|NAME.gif|NAME.png: a person's own show
// as the program in one of its forms. The .COM is the built program image with the show's
// data written at its places and packed as GLOWBUG.COM is, so no compiler is needed; the page
// is the built page carrying the show's data; a recording is the one glowbug-record makes.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/art_limits.h"
#include "common/artfiles/file_bytes.h"
#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/make/dos_program.h"
#include "common/make/page_file.h"
#include "common/show/show_reader.h"

namespace {

enum class Format { None, Com, Recording, Page };

struct Options {
  command_line::ShowFiles show;
  std::string output;
  std::string page;  // the built page; empty: glowbug.html of the data folder
};

std::string LowerExtension(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

Format FormatOf(const std::string& name) {
  const std::string extension = LowerExtension(name);
  if (extension == ".com") return Format::Com;
  if (extension == ".gif" || extension == ".png") return Format::Recording;
  if (extension == ".html" || extension == ".htm") return Format::Page;
  return Format::None;
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

// Beside the executable in a build tree; in share/glowbug once installed.
std::filesystem::path DataFolder() {
  const std::filesystem::path folder = ProgramFolder();
  if (std::filesystem::exists(folder / "GLOWUNP.places")) return folder;
  return folder.parent_path() / "share" / "glowbug";
}

// The built page: beside the .COM's parts once installed; in a build tree, which keeps none,
// the web preset's, in the build folder beside this one (build/web beside build/dev).
std::filesystem::path BuiltPage() {
  const std::filesystem::path folder = DataFolder();
  const std::filesystem::path page = folder / "glowbug.html";
  if (folder != ProgramFolder() || std::filesystem::exists(page)) return page;
  return folder.parent_path() / "web" / "page" / "glowbug.html";
}

// Every file a make reads, and the programs that read them: an -o leading to any of them
// would destroy the show, or break every later make with the built parts.
std::vector<std::string> Inputs(const Options& options, const command_line::ShowFiles& parts) {
  const std::filesystem::path data = DataFolder(), programs = ProgramFolder();
  return {options.show.show,
          parts.logo,
          parts.banner,
          parts.font,
          parts.credits,
          options.page.empty() ? BuiltPage().string() : options.page,
          (data / "UNPACKER.BIN").string(),
          (data / "GLOWUNP.COM").string(),
          (data / "GLOWUNP.places").string(),
          (programs / "glowbug-make").string(),
          (programs / "glowbug-record").string()};
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "glowbug-make: %s\n", files::ShownName(message).c_str());
  return 1;
}

bool NamesStandardInput(const command_line::ShowFiles& files) {
  for (const std::string* name :
       {&files.logo, &files.banner, &files.font, &files.credits, &files.show})
    if (*name == "-") return true;
  return false;
}

// A part read from standard input is read once, into a file in memory that becomes standard
// input in its place: this program reads the show from it, and the recorder it starts reads
// the same bytes again from the start (a pipe would be drained by then).
void RewindStandardInput() {
  lseek(STDIN_FILENO, 0, SEEK_SET);
}

void HoldStandardInput() {
  const std::vector<uint8_t> bytes =
      artfiles::ReadFileBytes("-", artfiles::MostArtFileBytes, "a part of a show");
  const int held = memfd_create("glowbug-make standard input", MFD_CLOEXEC);
  size_t done = 0;
  while (held >= 0 && done < bytes.size()) {
    const ssize_t wrote = write(held, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // dup2 leaves the new descriptor open across execv, for the recorder.
  const bool isHeld = held >= 0 && done == bytes.size() && dup2(held, STDIN_FILENO) == STDIN_FILENO;
  const int fault = errno;
  if (held >= 0) close(held);
  if (!isHeld)
    throw artfiles::ArtFileError("-",
                                 std::string("cannot be held in memory: ") + std::strerror(fault));
  RewindStandardInput();
}

int WriteCom(const Options& options, const show::Show& show) {
  std::vector<uint8_t> com;
  try {
    com = make::MakeCom(make::ReadDosParts(DataFolder()), show);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  files::OutputFile out;
  if (!out.Open(options.output)) return Fail(out.Error());
  out.Write(com.data(), com.size());
  if (!out.Commit()) return Fail(out.Error());
  return 0;
}

int WritePage(const Options& options, const show::Show& show) {
  const std::string pagePath = options.page.empty() ? BuiltPage().string() : options.page;
  if (options.page.empty() && !std::filesystem::exists(pagePath))
    return Fail(files::ShownName(pagePath) +
                ": no built page there; the web preset builds it (cmake --preset web && cmake "
                "--build --preset web), or --page names one");
  std::string page;
  try {
    page = make::ShowPage(make::ReadBuiltPage(pagePath), show);
  } catch (const std::invalid_argument& error) {
    return Fail(files::ShownName(pagePath) + ": " + error.what());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  files::OutputFile out;
  if (!out.Open(options.output)) return Fail(out.Error());
  out.Write(page.data(), page.size());
  if (!out.Commit()) return Fail(out.Error());
  return 0;
}

// The recorder beside this program, given the show's parts as this program read them.
int Record(const Options& options, const command_line::ShowFiles& files) {
  const std::string recorder = (ProgramFolder() / "glowbug-record").string();
  // Started as glowbug-make, its messages carry this program's name; quiet, since a .COM and
  // a page are written without a word too.
  std::vector<std::string> args = {"glowbug-make", "--quiet"};
  const auto pass = [&args](const char* option, const std::string& value) {
    if (value.empty()) return;
    args.push_back(option);
    args.push_back(value);
  };
  pass("--logo", files.logo);
  pass("--banner", files.banner);
  pass("--font", files.font);
  pass("--credits", files.credits);
  if (files.rows != 0) pass("--rows", std::to_string(files.rows));
  if (files.logoAt)
    pass("--logo-at",
         std::to_string(files.logoAt->column) + "," + std::to_string(files.logoAt->row));
  if (files.bannerAt) pass("--banner-at", std::to_string(*files.bannerAt));
  if (files.columns != 0) pass("--columns", std::to_string(files.columns));
  pass("--output", options.output);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stderr);
  execv(recorder.c_str(), argv.data());
  return Fail("cannot start " + recorder);
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-make");
  Options options;
  command_line::OptionParser parser(
      "glowbug-make",
      "usage: glowbug-make [show options] -o NAME.COM|NAME.html|NAME.gif|NAME.png\n"
      "Makes a show of your own art into the program: a packed DOS program (.COM), the same\n"
      "unpacker and program image as GLOWBUG.COM with the show's data in place of the\n"
      "built-in art; the one-file page (.html) playing it; or its recording (.gif, .png) as\n"
      "glowbug-record makes it. Any part not named is the built-in one.\n",
      "The .COM is made from UNPACKER.BIN, GLOWUNP.COM and GLOWUNP.places, the page from\n"
      "glowbug.html, in share/glowbug (in a build tree: the parts beside the program, the\n"
      "page from the web preset's build beside it, web/page/); no compiler is needed.\n"
      "Exit codes: 0 written; 1 a file cannot be read, is not what the show needs or cannot\n"
      "be written (nothing is written then); 2 a bad command line.\n");
  command_line::AddShowFileOptions(parser, options.show);
  parser.Add(
      {"output", 'o', "NAME",
       "the file to write, its format named by its ending (any case): .COM, .html, "
       ".gif or .png; written under a temporary name in its folder and renamed when complete",
       [&options](std::string_view v) {
         if (v.empty()) return std::string("--output needs a file name");
         options.output = v;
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
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  if (options.output.empty()) return parser.Refuse("-o NAME is needed: the file to write");
  const Format format = FormatOf(options.output);
  if (format == Format::None)
    return parser.Refuse("'" + files::ShownName(options.output) +
                         "' names no format glowbug-make makes (.COM, .html, .gif, .png)");
  command_line::ShowFiles parts;
  try {
    if (NamesStandardInput(options.show)) HoldStandardInput();
    parts = show::ResolveShowFile(options.show);
    RewindStandardInput();
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  for (const std::string& input : Inputs(options, parts))
    if (!input.empty() && input != "-" && files::SameFile(input, options.output))
      return parser.Refuse(files::OutputIsInput(options.output, input));
  show::Show show;
  if (format == Format::Recording) {
    // The recorder says the show's notes itself; reading it here first keeps its faults
    // under this program's name.
    try {
      show = show::ReadShow(options.show);
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
    RewindStandardInput();
    return Record(options, parts);
  }
  if (!show::LoadShow("glowbug-make", options.show, show)) return 1;
  return format == Format::Page ? WritePage(options, show) : WriteCom(options, show);
}
