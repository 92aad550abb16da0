// What every tool does with the file it writes: whole or not at all, whatever stands at the
// name (a link, a read-only file, a folder, its own input) and however the write ends (a
// full disk, a name too long, a signal), and standard output that fails loudly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/artfiles/xbin.h"
#include "common/png/png_reader.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::ChildResult;
using testing_support::FolderNames;
using testing_support::ReadFile;
using testing_support::RunChild;
using testing_support::WriteFile;

const std::string Render = GLOWBUG_RENDER_PATH, Art = GLOWBUG_ART_TOOL,
                  Record = GLOWBUG_RECORD_PATH, Trace = GLOWBUG_TRACE_PATH,
                  Window = GLOWBUG_WINDOW_PATH, Terminal = GLOWBUG_TERMINAL_PATH,
                  Serve = GLOWBUG_SERVE_PATH, Embed = GLOWBUG_EMBED_PATH,
                  Assets = GLOWBUG_ASSETS_DIR;
// Built only with the DOS program; empty without it.
const std::string Pack = GLOWBUG_PACK_PATH, Make = GLOWBUG_MAKE_PATH;

// glowbug-pack's inputs, small and made up: a stub that ends in its six parameter bytes, an
// image that does not pack (so that the output is larger than the file-size limit below),
// the memory-top word (0: the whole segment).
const std::string PackStub = std::string(10, '\x90') + std::string(6, '\0');
const std::string PackTop(2, '\0');
std::string PackImage() {
  std::mt19937 random(23);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

bool IsPackedCom(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return bytes.size() > PackStub.size() && bytes.compare(0, 10, PackStub, 0, 10) == 0;
}

bool OneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

bool NoTemporaryFile(const std::vector<std::string>& names) {
  return std::none_of(names.begin(), names.end(),
                      [](const std::string& name) { return name.front() == '.'; });
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class WrittenFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempFolder(GLOWBUG_FILES_TEST_OUT, "written");
    WriteFile(Path("font.f16"), std::string(4096, '\x3C'));
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // A small XBIN for glowbug-art to put the character set into.
  std::string Drawing() const {
    artfiles::XBinImage image;
    image.width = 2;
    image.height = 1;
    image.cells = {'h', 7, 'i', 7};
    const std::vector<uint8_t> bytes = artfiles::EncodeXBin(image);
    return std::string(bytes.begin(), bytes.end());
  }
  std::string folder_;
};

// A recording's first frame is its PNG default image.
bool IsPng(const std::string& path, int width, int height) {
  png::RgbImage image;
  std::string error;
  return png::ReadPngRgb(path, image, error) && image.width == width && image.height == height;
}

bool CarriesTheFont(const std::string& path) {
  try {
    return artfiles::ReadXBin(path).font == std::vector<uint8_t>(4096, 0x3C);
  } catch (const std::exception&) {
    return false;
  }
}

TEST_F(WrittenFiles, AreWholeOrNotThereAndTheOldFileStaysOnEveryFailure) {
  enum class Tool { RenderTool, ArtTool, RecordTool, PackTool, MakeTool, EmbedTool };
  enum class Before { Nothing, OldFile, Link, ReadOnly, PrivateFile, Folder, LinkToInput };
  enum class After { Written, Intact, Absent };
  struct Case {
    const char* what;
    // glowbug-render font.f16 -o TARGET, glowbug-art font TARGET font.f16, glowbug-record
    // -o TARGET, glowbug-pack stub.bin image.com top.bin -o TARGET, glowbug-make --font
    // font.f16 -o TARGET, glowbug-embed (the built-in art) --text-font font.f16 -o TARGET
    Tool tool;
    std::string target;
    Before before;
    long sizeLimit;
    int code;
    std::string message;  // empty when written
    After after;
    mode_t umask = 022;  // the tool's; a new file gets 0666 less it
  };
  const std::string longName(247, 'n');  // ".NAME.XXXXXX" would be 255 + 4
  const std::vector<Case> cases = {
      {"a new picture", Tool::RenderTool, "new.png", Before::Nothing, -1, 0, "", After::Written},
      {"a new picture under a private umask", Tool::RenderTool, "new.png", Before::Nothing, -1, 0,
       "", After::Written, 077},
      {"a new picture under a group's umask", Tool::RenderTool, "new.png", Before::Nothing, -1, 0,
       "", After::Written, 002},
      {"a picture over an old one", Tool::RenderTool, "old.png", Before::OldFile, -1, 0, "",
       After::Written},
      {"the disk fills up: the old picture stays", Tool::RenderTool, "old.png", Before::OldFile,
       100, 1, "old.png: File too large", After::Intact},
      {"the disk fills up: no new picture", Tool::RenderTool, "new.png", Before::Nothing, 100, 1,
       "new.png: File too large", After::Absent},
      {"the disk fills up under glowbug-art", Tool::ArtTool, "art.xb", Before::OldFile, 100, 1,
       "art.xb: File too large", After::Intact},
      {"a symbolic link: its file is replaced", Tool::RenderTool, "link.png", Before::Link, -1, 0,
       "", After::Written},
      {"a symbolic link under glowbug-art", Tool::ArtTool, "link.xb", Before::Link, -1, 0, "",
       After::Written},
      {"a read-only picture", Tool::RenderTool, "old.png", Before::ReadOnly, -1, 1,
       "old.png: the file is read-only; it is left as it is", After::Intact},
      {"a read-only drawing", Tool::ArtTool, "art.xb", Before::ReadOnly, -1, 1,
       "art.xb: the file is read-only; it is left as it is", After::Intact},
      {"a private file keeps its mode", Tool::RenderTool, "old.png", Before::PrivateFile, -1, 0, "",
       After::Written},
      {"a folder in the way", Tool::RenderTool, "taken.png", Before::Folder, -1, 1,
       "taken.png: Is a directory", After::Absent},
      {"a folder that is not there", Tool::RenderTool, "missing/new.png", Before::Nothing, -1, 1,
       "missing/new.png: No such file or directory", After::Absent},
      {"a name with no room for a longer temporary name", Tool::RenderTool, longName + ".png",
       Before::Nothing, -1, 0, "", After::Written},
      {"a name too long itself", Tool::RenderTool, std::string(300, 'n') + ".png", Before::Nothing,
       -1, 1, std::string(300, 'n') + ".png: File name too long", After::Absent},
      {"another format's name", Tool::RenderTool, "out.txt", Before::Nothing, -1, 2,
       "-o writes a PNG, and '", After::Absent},
      {"another format's name under glowbug-art", Tool::ArtTool, "art.bin", Before::OldFile, -1, 2,
       "does not end in .xb: this writes an XBIN there", After::Intact},
      {"a name that leads to the input", Tool::RenderTool, "input.png", Before::LinkToInput, -1, 2,
       "is the input", After::Intact},
      {"the character set as the drawing", Tool::ArtTool, "font.f16", Before::Nothing, -1, 2,
       "does not end in .xb", After::Intact},
      {"a symbolic link under glowbug-record", Tool::RecordTool, "link.png", Before::Link, -1, 0,
       "", After::Written},
      {"a read-only recording", Tool::RecordTool, "old.png", Before::ReadOnly, -1, 1,
       "old.png: the file is read-only; it is left as it is", After::Intact},
      {"a new packed program", Tool::PackTool, "new.com", Before::Nothing, -1, 0, "",
       After::Written},
      {"a new packed program under no umask", Tool::PackTool, "new.com", Before::Nothing, -1, 0, "",
       After::Written, 0},
      {"the disk fills up under glowbug-pack", Tool::PackTool, "old.com", Before::OldFile, 100, 1,
       "old.com: File too large", After::Intact},
      {"the disk fills up: no new packed program", Tool::PackTool, "new.com", Before::Nothing, 100,
       1, "new.com: File too large", After::Absent},
      {"a read-only packed program", Tool::PackTool, "old.com", Before::ReadOnly, -1, 1,
       "old.com: the file is read-only; it is left as it is", After::Intact},
      {"a symbolic link under glowbug-pack", Tool::PackTool, "link.com", Before::Link, -1, 0, "",
       After::Written},
      {"a folder in the way of glowbug-pack", Tool::PackTool, "taken.com", Before::Folder, -1, 1,
       "taken.com: Is a directory", After::Absent},
      {"the image as the packed program", Tool::PackTool, "image.com", Before::Nothing, -1, 2,
       "is the input", After::Intact},
      {"a name that leads to the image", Tool::PackTool, "input.com", Before::LinkToInput, -1, 2,
       "is the input", After::Intact},
      {"a new program of a show", Tool::MakeTool, "new.com", Before::Nothing, -1, 0, "",
       After::Written},
      {"a program of a show over an old one", Tool::MakeTool, "old.com", Before::OldFile, -1, 0, "",
       After::Written},
      {"the disk fills up under glowbug-make", Tool::MakeTool, "old.com", Before::OldFile, 100, 1,
       "old.com: File too large", After::Intact},
      {"a read-only program of a show", Tool::MakeTool, "old.com", Before::ReadOnly, -1, 1,
       "old.com: the file is read-only; it is left as it is", After::Intact},
      {"a symbolic link under glowbug-make", Tool::MakeTool, "link.com", Before::Link, -1, 0, "",
       After::Written},
      {"a folder in the way of glowbug-make", Tool::MakeTool, "taken.com", Before::Folder, -1, 1,
       "taken.com: Is a directory", After::Absent},
      {"a name that leads to the show's font", Tool::MakeTool, "input.com", Before::LinkToInput, -1,
       2, "is the input", After::Intact},
      {"a name DOS does not run", Tool::MakeTool, "new-program.com", Before::Nothing, -1, 2,
       "is not a name DOS runs", After::Absent},
      {"a new source of the program's data", Tool::EmbedTool, "new.cpp", Before::Nothing, -1, 0, "",
       After::Written},
      {"the disk fills up under glowbug-embed", Tool::EmbedTool, "old.cpp", Before::OldFile, 100, 1,
       "old.cpp: File too large", After::Intact},
      {"a read-only source", Tool::EmbedTool, "old.cpp", Before::ReadOnly, -1, 1,
       "old.cpp: the file is read-only; it is left as it is", After::Intact},
      {"a name that leads to a character set glowbug-embed reads", Tool::EmbedTool, "input.cpp",
       Before::LinkToInput, -1, 2, "is the input", After::Intact},
  };
  const std::string image = PackImage();
  const auto embed = [](const std::string& font, const std::string& out) {
    return std::vector<std::string>{Embed,
                                    "--logo",
                                    Assets + "/LogoBlock.xb",
                                    "--scroll",
                                    Assets + "/ScrollTextBlock.xb",
                                    "--title-font",
                                    Assets + "/fonts/TitleFont.f16",
                                    "--text-font",
                                    font,
                                    "-o",
                                    out};
  };
  // glowbug-make's program and glowbug-embed's source of the same inputs, to hold what they
  // write against.
  std::string madeCom;
  if (!Make.empty()) {
    ASSERT_EQ(RunChild({Make, "--font", Path("font.f16"), "-o", Path("MADE.COM")}).exitCode, 0);
    madeCom = ReadFile(Path("MADE.COM"));
  }
  ASSERT_EQ(RunChild(embed(Path("font.f16"), Path("made.cpp"))).exitCode, 0);
  const std::string madeSource = ReadFile(Path("made.cpp"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool pack = c.tool == Tool::PackTool, make = c.tool == Tool::MakeTool,
               source = c.tool == Tool::EmbedTool;
    if ((pack && Pack.empty()) || (make && Make.empty())) continue;  // no DOS build here
    const std::string folder = testing_support::MakeTempFolder(folder_, "case");
    const std::string font = folder + "/font.f16";
    WriteFile(font, std::string(4096, '\x3C'));
    const std::string stub = folder + "/stub.bin", top = folder + "/top.bin";
    const std::string input = pack ? folder + "/image.com" : font;
    const std::string inputBytes = pack ? image : std::string(4096, '\x3C');
    if (pack) {
      WriteFile(stub, PackStub);
      WriteFile(input, image);
      WriteFile(top, PackTop);
    }
    const std::string target =
        c.target == "font.f16" || c.target == "image.com" ? input : folder + "/" + c.target;
    const bool art = c.tool == Tool::ArtTool;
    const std::string old = art            ? Drawing()
                            : pack || make ? "the old program"
                            : source       ? "the old source"
                                           : "the old picture";
    std::string file = target;  // where the content goes
    switch (c.before) {
      case Before::Nothing:
        break;
      case Before::OldFile:
      case Before::ReadOnly:
      case Before::PrivateFile:
        WriteFile(target, old);
        if (c.before == Before::ReadOnly) chmod(target.c_str(), 0444);
        if (c.before == Before::PrivateFile) chmod(target.c_str(), 0600);
        break;
      case Before::Link:
        file = folder + (art ? "/real.xb" : pack || make ? "/real.com" : "/real.png");
        if (source) file = folder + "/real.cpp";
        WriteFile(file, old);
        ASSERT_EQ(symlink(file.substr(folder.size() + 1).c_str(), target.c_str()), 0);
        break;
      case Before::Folder:
        mkdir(target.c_str(), 0755);
        break;
      case Before::LinkToInput:
        file = input;
        ASSERT_EQ(symlink(input.substr(folder.size() + 1).c_str(), target.c_str()), 0);
        break;
    }
    const mode_t modeBefore = ModeOf(file);
    const std::vector<std::string> argv =
        c.tool == Tool::ArtTool      ? std::vector<std::string>{Art, "font", target, font}
        : c.tool == Tool::RecordTool ? std::vector<std::string>{Record, "-o", target}
        : pack   ? std::vector<std::string>{Pack, stub, input, top, "-o", target}
        : make   ? std::vector<std::string>{Make, "--font", font, "-o", target}
        : source ? embed(font, target)
                 : std::vector<std::string>{Render, font, "-o", target};
    const mode_t umaskBefore = umask(c.umask);
    const ChildResult r = RunChild(argv, c.sizeLimit);
    umask(umaskBefore);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    if (c.message.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      // A refusal of the command line is its line and the pointer to --help.
      std::string reason = r.err;
      if (c.code == 2) {
        const std::string hint = "Try '" + argv[0].substr(argv[0].rfind('/') + 1) + " --help'.\n";
        ASSERT_GE(reason.size(), hint.size()) << r.err;
        EXPECT_EQ(reason.substr(reason.size() - hint.size()), hint) << r.err;
        reason.resize(reason.size() - hint.size());
      }
      EXPECT_TRUE(OneLine(reason)) << r.err;
      EXPECT_NE(reason.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(NoTemporaryFile(FolderNames(folder)));
    switch (c.after) {
      case After::Written:
        EXPECT_TRUE(art      ? CarriesTheFont(file)
                    : pack   ? IsPackedCom(file)
                    : make   ? ReadFile(file) == madeCom
                    : source ? ReadFile(file) == madeSource
                             : IsPng(file, c.tool == Tool::RecordTool ? 720 : 144,
                                     c.tool == Tool::RecordTool ? 540 : 256));  // the still at 4:3
        if (c.before != Before::Nothing) {
          EXPECT_EQ(ModeOf(file) & 07777, modeBefore & 07777);
        } else {
          EXPECT_EQ(ModeOf(file) & 07777, 0666 & ~c.umask);
        }
        if (c.before == Before::Link) {
          EXPECT_TRUE(S_ISLNK(ModeOf(target)));
        }
        break;
      case After::Intact:
        // Compared whole, not printed: the image is 4 KiB of noise.
        EXPECT_TRUE(ReadFile(file) == (file == input ? inputBytes : old)) << "the file changed";
        break;
      case After::Absent:
        EXPECT_FALSE(S_ISREG(ModeOf(target)));
        break;
    }
  }
}

// A file system that fills up (a small tmpfs, mounted in a mount namespace of the tool's own
// so that it goes with the tool): ENOSPC, where the file-size limit gives EFBIG.
TEST_F(WrittenFiles, AFullFileSystemKeepsTheOldFileAndTakesTheTemporaryOne) {
  if (RunChild({"/usr/bin/unshare", "-rm", "/bin/true"}).exitCode != 0)
    GTEST_SKIP() << "no mount namespace for a tmpfs here";
  // $1 the mount point, $2 where the findings go, $3... the command, which writes $1/old.png.
  const std::string script =
      "mount -t tmpfs -o size=$SIZE tmpfs \"$1\" || exit 99; printf 'the old picture' > "
      "\"$1/old.png\"; m=$1; f=$2; shift 2; \"$@\" 2> \"$f/err\"; echo $? > \"$f/code\"; "
      "ls -A \"$m\" > \"$f/names\"; cat \"$m/old.png\" > \"$f/old\"";
  struct Case {
    const char* what;
    const char* size;
    std::vector<std::string> command;  // OUT stands for the target
  } const cases[] = {
      {"glowbug-render", "16k", {Render, "--scale", "16", Path("font.f16"), "-o", "OUT"}},
      {"glowbug-record", "64k", {Record, "-o", "OUT"}},
      {"glowbug-pack",
       "4k",
       {Pack, Path("stub.bin"), Path("image.com"), Path("top.bin"), "-o", "OUT"}},
  };
  WriteFile(Path("stub.bin"), PackStub);
  WriteFile(Path("image.com"), PackImage());
  WriteFile(Path("top.bin"), PackTop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.command[0].empty()) continue;  // glowbug-pack, without the DOS build
    const std::string findings = testing_support::MakeTempFolder(folder_, "findings");
    const std::string mount = testing_support::MakeTempFolder(folder_, "mount");
    std::vector<std::string> argv = {"/usr/bin/env",
                                     std::string("SIZE=") + c.size,
                                     "/usr/bin/unshare",
                                     "-rm",
                                     "/bin/sh",
                                     "-c",
                                     script,
                                     "sh",
                                     mount,
                                     findings};
    for (const std::string& part : c.command)
      argv.push_back(part == "OUT" ? mount + "/old.png" : part);
    const ChildResult r = RunChild(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string err = ReadFile(findings + "/err");
    EXPECT_EQ(ReadFile(findings + "/code"), "1\n") << err;
    EXPECT_TRUE(OneLine(err)) << err;
    EXPECT_NE(err.find(mount + "/old.png: No space left on device"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(findings + "/names"), "old.png\n");
    EXPECT_EQ(ReadFile(findings + "/old"), "the old picture");
  }
}

// Any signal whose default ends glowbug-record while it writes takes the temporary file with
// it, and the process ends with that signal's status. SIGSEGV, SIGBUS and SIGFPE are left
// out: a sanitizer's build reports them itself.
// The file of `folder` process `pid` holds open, once it holds one (a file with no name shows
// as "#INODE (deleted)"); empty if it ends first or within 60 s.
std::string FileHeldIn(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int tries = 0; tries < 60000; ++tries) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (!error && target.rfind(folder + "/", 0) == 0) return target;
    }
    if (error && !std::filesystem::exists(fds)) return "";
    usleep(1000);
  }
  return "";
}

TEST_F(WrittenFiles, ARecordingEndedByASignalLeavesNothing) {
  // SIGKILL, which no handler sees, leaves nothing only where the file has no name yet.
  for (const int signal : {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1,   SIGUSR2,  SIGALRM,
                           SIGPIPE, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGXCPU,  SIGIO,
                           SIGABRT, SIGILL,    SIGTRAP, SIGSYS,  SIGRTMIN,  SIGRTMAX, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string folder = testing_support::MakeTempFolder(folder_, "signal");
    // The temporary file is opened once the run is captured, nameless (O_TMPFILE) where the
    // file system allows or under a name of its own: the signal goes the moment the recorder
    // holds a file in the folder.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string out = folder + "/show.png";
      execl(Record.c_str(), Record.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string held = FileHeldIn(pid, folder);
    ASSERT_NE(held, "") << "no temporary file seen";
    const bool nameless = held.ends_with(" (deleted)");
    if (signal == SIGKILL && !nameless) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      std::printf("This file system has no O_TMPFILE: %s\n", held.c_str());
      continue;
    }
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
  }
}

// glowbug-pack's inputs are read as the art files are: regular files only, bounded, so that a
// FIFO or a device cannot keep it waiting or reading forever (timeout(1) bounds a regression).
TEST_F(WrittenFiles, PackReadsBoundedRegularFilesOnly) {
  if (Pack.empty()) GTEST_SKIP() << "glowbug-pack is built with the DOS program only";
  WriteFile(Path("stub.bin"), PackStub);
  WriteFile(Path("image.com"), PackImage());
  WriteFile(Path("top.bin"), PackTop);
  WriteFile(Path("huge.com"), std::string(70000, '\x90'));
  WriteFile(Path("long.bin"), std::string(3, '\0'));
  ASSERT_EQ(mkfifo(Path("fifo.com").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("zero.com").c_str()), 0);
  ASSERT_EQ(mkdir(Path("folder.com").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string stub, image, top;
    std::string message;  // after "glowbug-pack: "
  } const cases[] = {
      {"a FIFO as the image", "stub.bin", "fifo.com", "top.bin",
       Path("fifo.com") + ": not a regular file"},
      {"/dev/zero as the image", "stub.bin", "zero.com", "top.bin",
       Path("zero.com") + ": not a regular file"},
      {"a folder as the image", "stub.bin", "folder.com", "top.bin",
       Path("folder.com") + ": a folder, not a file"},
      {"an image larger than a segment", "stub.bin", "huge.com", "top.bin",
       Path("huge.com") + ": 70000 bytes is more than a .COM image can be"},
      {"/dev/zero as the stub", "zero.com", "image.com", "top.bin",
       Path("zero.com") + ": not a regular file"},
      {"a memory top of three bytes", "stub.bin", "image.com", "long.bin",
       Path("long.bin") + ": 3 bytes is more than the memory-top word can be"},
      {"a missing image", "stub.bin", "none.com", "top.bin",
       Path("none.com") + ": cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = RunChild({"/usr/bin/timeout", "20", Pack, Path(c.stub), Path(c.image),
                                    Path(c.top), "-o", Path("out.com")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_EQ(r.err.rfind("glowbug-pack: " + c.message, 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.com")));
  }
}

TEST_F(WrittenFiles, AStandardOutputThatFailsEndsWithOneLineAndExitCode1) {
  struct Case {
    std::vector<std::string> argv;
    std::string message;  // after "<program>: "
  };
  // A line the trace's output refuses stops the run with the write's reason; a tool whose
  // output fails at the final flush can only say that it did.
  const std::vector<Case> cases = {
      {{Trace, "--limit", "3000"}, "glowbug-trace: standard output: No space left on device\n"},
      {{Trace, "--help"}, "glowbug-trace: standard output: "},
      {{Record, "--help"}, "glowbug-record: standard output: "},
      {{Render, "--version"}, "glowbug-render: standard output: "},
      {{Window, "--help"}, "glowbug-window: standard output: "},
      {{Terminal, "--help"}, "glowbug: standard output: "},
      {{Terminal, "--version"}, "glowbug: standard output: "},
      {{Art, "info", Path("font.f16")}, "glowbug-art: standard output: "},
      {{Serve, "--help"}, "glowbug-serve: standard output: "},
      {{Embed, "--version"}, "glowbug-embed: standard output: "},
      {{Pack, "--help"}, "glowbug-pack: standard output: "},
      {{Make, "--help"}, "glowbug-make: standard output: "},
      // A picture held for standard output fails as it goes out, and says so once.
      {{Render, Path("font.f16"), "-o", "-"},
       "glowbug-render: standard output: No space left on device\n"},
      {{Record, "--still", "0", "-o", "-"},
       "glowbug-record: standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
    if (c.argv[0].empty()) continue;  // glowbug-pack and glowbug-make, without the DOS build
    const ChildResult r = testing_support::RunChildWithOutputTo(c.argv, "/dev/full");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
}

// Runs argv with its standard output a pipe nobody reads any more (`tool | true`); SIGPIPE
// ignored from the start when `ignorePipe` (a parent that ignores it, as some shells' jobs
// and language runtimes do, passes that on). The status as waitpid gives it, standard error.
std::pair<int, std::string> RunIntoClosedPipe(const std::vector<std::string>& argv,
                                              bool ignorePipe) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {-1, std::strerror(errno)};
  close(out[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, ignorePipe ? SIG_IGN : SIG_DFL);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::string text;
  std::array<char, 4096> chunk{};
  for (ssize_t got; (got = read(err[0], chunk.data(), chunk.size())) > 0;)
    text.append(chunk.data(), static_cast<size_t>(got));
  close(err[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  return {status, text};
}

// A reader that leaves early (`| head`, `| true`) is no fault of the tool: like every filter
// it ends quietly by SIGPIPE, which the shell and `set -o pipefail` know. Where SIGPIPE was
// ignored before the tool started, the write's EPIPE is an output that cannot be written:
// one line and exit code 1.
TEST_F(WrittenFiles, AStandardOutputClosedByItsReaderEndsByTheSignalOrWithOneLine) {
  const std::vector<std::vector<std::string>> tools = {
      {Trace, "--limit", "3000"}, {Trace, "--help"},
      {Record, "--help"},         {Render, "--version"},
      {Window, "--help"},         {Terminal, "--help"},
      {Terminal, "--version"},    {Art, "info", Path("font.f16")},
      {Serve, "--help"},          {Embed, "--version"},
      {Pack, "--help"},           {Make, "--help"},
  };
  for (const std::vector<std::string>& argv : tools) {
    SCOPED_TRACE(argv[0] + " " + argv[1]);
    if (argv[0].empty()) continue;  // glowbug-pack and glowbug-make, without the DOS build
    const auto [status, err] = RunIntoClosedPipe(argv, false);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(err, "");
    const auto [ignoredStatus, ignoredErr] = RunIntoClosedPipe(argv, true);
    EXPECT_TRUE(WIFEXITED(ignoredStatus) && WEXITSTATUS(ignoredStatus) == 1)
        << "status " << ignoredStatus;
    EXPECT_TRUE(OneLine(ignoredErr)) << ignoredErr;
    EXPECT_NE(ignoredErr.find(": standard output: "), std::string::npos) << ignoredErr;
  }
}

}  // namespace
