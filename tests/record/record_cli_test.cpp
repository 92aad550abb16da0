// glowbug-record's command line: what it refuses (exit 2, one line, no file), files it cannot
// write (exit 1, the name and the reason, nothing left behind), --help, and the progress bar
// on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/record/recorder_run.h"

namespace {

using record_test::RunRecorder;
using testing_support::ChildResult;
using testing_support::FolderNames;

// Gives each test a folder of its own. The tests read its listing as the proof of what the
// recorder left on disk, so they count on it being empty when they start.
class RecordCli : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::MakeTempFolder(RECORD_TEST_OUT, "cli"); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

// True when the only newline is the last character: "a\n" passes; "a", "a\nb\n" and the empty
// string don't. The empty check has to come first, as back() on an empty string is undefined.
bool OneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// The cases share one folder, so a file left by one of them would fail the later ones too.
TEST_F(RecordCli, BadArgumentsAreOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const std::string png = Path("out.png"), gif = Path("out.gif");
  // Each text is looked for in the first line of the error output. The case with an empty list
  // runs the recorder with no arguments.
  const std::vector<Case> cases = {
      {{}, "no -o OUT.png, OUT.gif, OUT.cast, OUT.mp4 or OUT.webm"},
      {{png}, "no arguments besides options"},
      {{"-o", Path("out.bmp")}, ".png, .apng, .gif, .cast, .mp4 or .webm"},
      {{"-o", Path("out")}, ".png, .apng, .gif, .cast, .mp4 or .webm"},
      {{"--still", "0", "-o", Path("out.mp4")}, "--still writes a PNG"},
      {{"--scale", "2", "-o", Path("out.cast")}, "is terminal text"},
      {{"--aspect", "dots", "-o", Path("out.cast")}, "is terminal text"},
      {{"--still", "0", "-o", Path("out.cast")}, "--still writes a PNG"},
      {{"--cells", "7", "-o", png}, "--cells"},
      {{"-o", png, "--cells"}, "--cells needs a value"},
      {{"--scale", "0", "-o", png}, "--scale"},
      {{"--scale", "9", "-o", png}, "--scale"},
      {{"--scale", "2x", "-o", png}, "--scale"},
      {{"--aspect", "4:4", "-o", png}, "--aspect takes 4:3 or dots"},
      {{"--key-at", "-5", "-o", png}, "--key-at"},
      {{"--key-at", "abc", "-o", png}, "--key-at"},
      {{"--key-at", "600001", "-o", png}, "--key-at"},
      {{"--key-at=", "-o", png}, "--key-at"},
      {{"-o", png, "--key-at"}, "--key-at needs a value"},
      {{"--frobnicate", "-o", png}, "--frobnicate"},
      {{"--still", "0", "-o", gif}, "--still"},
      {{"--still", "599999", "-o", png}, "outside the recording"},
      {{"--rows", "4", "-o", png}, "--rows"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const ChildResult r = RunRecorder(c.args);
    EXPECT_EQ(r.exitCode, 2);
    // Without a newline, find gives npos, and adding 1 wraps it to 0. The whole output is then
    // compared with the hint, and the case fails instead of throwing.
    const size_t end = r.err.find('\n') + 1;
    EXPECT_EQ(r.err.substr(end), "Try 'glowbug-record --help'.\n") << r.err;
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // the program's name.
    EXPECT_EQ(r.err.rfind("glowbug-record: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.substr(0, end).find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(FolderNames(folder_).empty());
  }
}

TEST_F(RecordCli, HelpTellsEveryOptionAndBothFormats) {
  const ChildResult r = RunRecorder({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word :
       {"--key-at", "--cells", "--scale", "--aspect", "--still", "OUT.png", "OUT.gif", "11200",
        "two seconds", "28/1000", "hundredths", "progress", "Exit codes"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_EQ(r.err, "");
}

TEST_F(RecordCli, AFileThatCannotBeWrittenIsNamedAndLeavesNothing) {
  mkdir(Path("taken.png").c_str(), 0755);
  testing_support::WriteFile(Path("plain"), "a file, not a folder");
  testing_support::WriteFile(Path("old.png"), "the old picture");
  struct Case {
    const char* what;
    std::string path;
    long sizeLimit;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a folder that does not exist", Path("missing/out.png"), -1, "No such file or directory"},
      {"a folder in the way", Path("taken.png"), -1, "Is a directory"},
      {"a file where a folder should be", Path("plain/out.gif"), -1, "Not a directory"},
      {"the disk fills up while writing", Path("old.png"), 100, "File too large"},
      {"the disk fills up while writing a GIF", Path("new.gif"), 100, "File too large"},
  };
  // Taken after the obstacles are made, so any extra name later is something the recorder left.
  const std::vector<std::string> before = FolderNames(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The limit of 100 plays the full disk, so the reason expected is the text of EFBIG, not that
    // of ENOSPC. -1 is RunRecorder's own default.
    const ChildResult r = RunRecorder({"-o", c.path}, c.sizeLimit);
    EXPECT_EQ(r.exitCode, 1);
    // A failed write gets no "Try" line, unlike a refused argument.
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.path + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(FolderNames(folder_), before);
    EXPECT_TRUE(FolderNames(Path("taken.png")).empty());
  }
  // The listings compare names only; this shows that the failed write kept the old contents.
  EXPECT_EQ(testing_support::ReadFile(Path("old.png")), "the old picture");
}

TEST_F(RecordCli, AWrittenFileGetsTheModeOfANewFile) {
  // The child inherits the umask, so a new file should get 0666 less 022, which is 0644. A file
  // made by mkstemp and merely renamed would show 0600.
  const mode_t mask = umask(022);
  const ChildResult r = RunRecorder({"-o", Path("mode.gif")});
  // Put back before the first ASSERT, which would return and leave the changed mask to later
  // tests.
  umask(mask);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(stat(Path("mode.gif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"mode.gif"});
}

TEST_F(RecordCli, ProgressBarGoesToATerminal) {
  int terminal = -1;
  // The child gets the new terminal as its standard input, output and error; the parent reads the
  // other end.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard output to /dev/null, so that only standard error is the terminal.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const std::string out = Path("bar.png");
    execl(GLOWBUG_RECORD_PATH, GLOWBUG_RECORD_PATH, "-o", out.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit keeps the child from running the rest of the tests as a
    // second copy or flushing output buffered by the parent.
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  // Read to the end before waitpid: a terminal holds only so much unread output, and a child
  // blocked on writing would never exit.
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed its side
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, not after a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
  EXPECT_NE(seen.find("encoding ["), std::string::npos) << seen;
  EXPECT_NE(seen.find("100%"), std::string::npos) << seen;
}

}  // namespace
