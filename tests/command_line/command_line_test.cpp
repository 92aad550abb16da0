// Every executable's command line read alike: --help and --version on standard output with
// exit 0, both forms of a value, shortened names, '--', '-', and a bad command line as one
// line and "Try 'NAME --help'." on standard error with exit 2.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "glowbug_version.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::ChildResult;
using testing_support::RunChild;

// One row of the table the tests below walk. A test builds its command lines from a row's fields
// and checks the answer against `name`, so a new executable is covered by adding a row.
struct Executable {
  // What the program must call itself in its usage, version and error lines; the file that is run
  // is `path`.
  const char* name;
  const char* path;
  // An option that takes a value, a value it refuses, and a beginning of its name that
  // names it alone; empty where the executable has none.
  std::string valueOption, refusedValue, shortened;
  // A command line with '--' before something that would be an option: the exit code and
  // what the message names, showing it was taken as an operand.
  std::vector<std::string> afterDoubleDash;
  // In the table, 2 goes with a program that refuses the operand as a bad command line, and 1 with
  // one that accepts it as a file name and then fails on that file.
  int afterDoubleDashCode;
  std::string afterDoubleDashMessage;
};

// Must stay above Executables, whose rows copy it: objects in one source file are initialized in
// the order they are defined.
const std::string Out = std::string(COMMAND_LINE_TEST_OUT) + "/out.png";

const std::vector<Executable> Executables = {
    {"glowbug",
     GLOWBUG_PATH,
     "--graphics",
     "sepia",
     "--gra",
     {"--", "--verbose"},
     2,
     "not '--verbose'"},
    {"glowbug-window",
     GLOWBUG_WINDOW_PATH,
     "--rows",
     "4",
     "--ro",
     {"--", "--help"},
     2,
     "not '--help'"},
    {"glowbug-record",
     GLOWBUG_RECORD_PATH,
     "--scale",
     "9",
     "--sc",
     {"-o", Out, "--", "--help"},
     2,
     "not '--help'"},
    {"glowbug-trace",
     GLOWBUG_TRACE_PATH,
     "--cpu",
     "68000",
     "--cp",
     {"--", "--vram"},
     2,
     "not '--vram'"},
    {"glowbug-render",
     GLOWBUG_RENDER_PATH,
     "--cells",
     "7",
     "--ce",
     {"-o", Out, "--", "-x.f16"},
     1,
     "-x.f16"},
    {"glowbug-art", GLOWBUG_ART_PATH, "", "", "", {"info", "--", "--help.f16"}, 1, "--help.f16"},
    {"glowbug-serve",
     GLOWBUG_SERVE_PATH,
     "--viewers",
     "0",
     "--vi",
     {"--", "--help"},
     2,
     "not '--help'"},
    {"glowbug-embed",
     GLOWBUG_EMBED_PATH,
     "--output",
     "",
     "--out",
     {"--", "--help"},
     2,
     "not '--help'"},
#ifdef GLOWBUG_PACK_PATH
    {"glowbug-pack",
     GLOWBUG_PACK_PATH,
     "--output",
     "",
     "--out",
     {"-o", Out, "--", "-a", "-b", "-c"},
     1,
     "-a: cannot open"},
#endif
#ifdef GLOWBUG_MAKE_PATH
    {"glowbug-make",
     GLOWBUG_MAKE_PATH,
     "--rows",
     "4",
     "--ro",
     {"-o", std::string(COMMAND_LINE_TEST_OUT) + "/SHOW.COM", "--", "--help"},
     2,
     "not '--help'"},
#endif
};

const Executable* Named(const std::string& name) {
  for (const Executable& e : Executables)
    if (e.name == name) return &e;
  return nullptr;
}

// A text shorter than `head` simply compares unequal, so empty output gives false and does not
// throw.
bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

// The path goes first because the vector is the child's whole argv, program included.
std::vector<std::string> Argv(const Executable& e, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {e.path};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Each argument brings its own leading space, so the result can be appended straight to a
// program's name in a trace message.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += " " + a;
  return shown;
}

// A refusal: "NAME: <the reason>" naming `mention`, then the pointer to --help, nothing else.
void ExpectRefusal(const Executable& e, const ChildResult& r, const std::string& mention) {
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string hint = std::string("Try '") + e.name + " --help'.\n";
  // With no newline in the text, find gives npos and adding 1 wraps it to 0. The first line is
  // then empty and the rest is the whole text, so the checks below fail without substr throwing.
  const size_t end = r.err.find('\n') + 1;
  EXPECT_TRUE(StartsWith(r.err, std::string(e.name) + ": ")) << r.err;
  EXPECT_EQ(r.err.substr(end), hint) << r.err;
  EXPECT_NE(r.err.substr(0, end).find(mention), std::string::npos) << mention << "\n" << r.err;
}

TEST(CommandLine, HelpIsTheUsageOnStandardOutput) {
  for (const Executable& e : Executables) {
    // The long name, its letter and a beginning that fits no other option must all give the same
    // answer.
    for (const char* option : {"--help", "-h", "--he"}) {
      SCOPED_TRACE(std::string(e.name) + " " + option);
      const ChildResult r = RunChild({e.path, option});
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_TRUE(StartsWith(r.out, std::string("usage: ") + e.name + " ")) << r.out;
      // "xit code" leaves off its first letter so that it matches both "Exit code" and "exit
      // code".
      for (const char* word : {"--help", "--version", "xit code", "standard "})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(CommandLine, VersionIsTheNameAndTheProjectVersion) {
  for (const Executable& e : Executables) {
    for (const char* option : {"--version", "--vers"}) {
      SCOPED_TRACE(std::string(e.name) + " " + option);
      const ChildResult r = RunChild({e.path, option});
      EXPECT_EQ(r.exitCode, 0);
      // Compared whole, so an extra line or a missing newline fails too.
      EXPECT_EQ(r.out, std::string(e.name) + " " + glowbug::Version + "\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(CommandLine, ABadCommandLineIsOneLineAndTheHintWithExitTwo) {
  for (const Executable& e : Executables) {
    struct Case {
      std::vector<std::string> args;
      std::string mention;
    };
    // These four need nothing from the row and run for every executable. In "-hq" the h alone
    // would ask for help, but the unknown letter after it in the same group must still win.
    std::vector<Case> cases = {
        {{"--no-such-option"}, "unknown option '--no-such-option'"},
        {{"-q"}, "unknown option '-q'"},
        {{"-hq"}, "unknown option '-q' in '-hq'"},
        {{"--version=2"}, "'--version=2': --version takes no value"},
    };
    if (!e.valueOption.empty()) {
      // The option stands last on the line, so no argument is left to serve as its value.
      cases.push_back({{e.valueOption}, e.valueOption + " needs a value"});
      // An empty refusedValue means the row has no value to be refused, and only the missing-value
      // case is added.
      if (!e.refusedValue.empty()) {
        // The same bad value in three spellings: for glowbug these are "--graphics sepia",
        // "--graphics=sepia" and "--gra=sepia", and each message must quote 'sepia'.
        cases.push_back({{e.valueOption, e.refusedValue}, "'" + e.refusedValue + "'"});
        cases.push_back({{e.valueOption + "=" + e.refusedValue}, "'" + e.refusedValue + "'"});
        cases.push_back({{e.shortened + "=" + e.refusedValue}, "'" + e.refusedValue + "'"});
      }
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(e.name + Shown(c.args));
      ExpectRefusal(e, RunChild(Argv(e, c.args)), c.mention);
    }
  }
}

TEST(CommandLine, AnAmbiguousBeginningNamesTheOptionsItCouldBe) {
  // The executable's own options and the shared ones it registers, in the help's order.
  struct Case {
    const char* executable;
    std::string beginning, mention;
  } const cases[] = {
      {"glowbug", "--ver", "'--verbose' or '--version'"},
      {"glowbug-trace", "--c",
       "'--cpu', '--ctrl-break', '--ctrl-c', '--columns', '--credits' or '--cells'"},
      {"glowbug-render", "--s", "'--screen', '--scale' or '--show'"},
      {"glowbug-serve", "--t", "'--telnet' or '--transliterate'"},
      {"glowbug-make", "--c", "'--columns', '--credits', '--cells' or '--card-image'"},
  };
  for (const Case& c : cases) {
    const Executable* e = Named(c.executable);
    if (e == nullptr) continue;  // glowbug-make, without the DOS build
    SCOPED_TRACE(c.executable + (" " + c.beginning));
    ExpectRefusal(*e, RunChild({e->path, c.beginning}), c.mention);
  }
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  for (const Executable& e : Executables) {
    SCOPED_TRACE(e.name + Shown(e.afterDoubleDash));
    const ChildResult r = RunChild(Argv(e, e.afterDoubleDash));
    // Had "--help" after "--" still been read as an option, the program would print its usage and
    // exit with 0.
    EXPECT_EQ(r.exitCode, e.afterDoubleDashCode) << r.err;
    EXPECT_NE(r.err.find(e.afterDoubleDashMessage), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, ADashIsAnOperandWhereNoneIsTaken) {
  for (const char* name :
       {"glowbug", "glowbug-window", "glowbug-trace", "glowbug-serve", "glowbug-make"}) {
    const Executable* e = Named(name);
    if (e == nullptr) continue;  // glowbug-make, without the DOS build
    SCOPED_TRACE(name);
    ExpectRefusal(*e, RunChild({e->path, "-"}), "no arguments besides options, not '-'");
  }
}

// The same picture in every spelling of its options, and to standard output with '-o -'
// as to a file.
TEST(CommandLine, EverySpellingGivesTheSamePicture) {
  struct Case {
    const char* path;
    std::vector<std::vector<std::string>> spellings;  // "OUT": the file, the rest to "-"
  } const cases[] = {
      {GLOWBUG_RENDER_PATH,
       {{GLOWBUG_FONT, "--scale", "2", "-o", "OUT"},
        {GLOWBUG_FONT, "--scale=2", "-o", "-"},
        {"--sca", "2", "--output=-", GLOWBUG_FONT},
        {"--output", "-", "--sca=2", "--", GLOWBUG_FONT}}},
      {GLOWBUG_RECORD_PATH,
       {{"--still", "0", "--cells", "8", "-o", "OUT"},
        {"--still=0", "--cells=8", "-o-"},
        {"--st", "0", "--ce=8", "--out", "-"}}},
  };
  for (const Case& c : cases) {
    std::string first;
    for (const std::vector<std::string>& args : c.spellings) {
      SCOPED_TRACE(c.path + Shown(args));
      std::vector<std::string> argv = {c.path};
      bool toFile = false;
      for (const std::string& a : args) {
        // OUT is only a placeholder in the table; the real path takes its place here, and `toFile`
        // remembers where to look for the picture.
        argv.push_back(a == "OUT" ? Out : a);
        toFile = toFile || a == "OUT";
      }
      // Removes the picture of an earlier run, so that a program that writes nothing cannot pass
      // with an old file. It does not matter if there is none.
      unlink(Out.c_str());
      const ChildResult r = RunChild(argv);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const std::string picture = toFile ? testing_support::ReadFile(Out) : r.out;
      // The eight bytes that begin every PNG file. Without this check, spellings that all gave the
      // same wrong output would pass.
      EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
      // The first spelling, the one written to the file, becomes the reference for the others.
      if (first.empty()) first = picture;
      // A plain comparison inside EXPECT_TRUE keeps the binary data out of the failure message.
      EXPECT_TRUE(picture == first) << "a different picture";
    }
  }
}

// Standard input as the file read, its format told by its bytes: the same picture as from
// the file, the same facts under another name.
TEST(CommandLine, ADashReadsStandardInput) {
  const std::string feed = "exec \"$0\" \"$@\" < " GLOWBUG_FONT;
  const ChildResult fromFile = RunChild({GLOWBUG_RENDER_PATH, GLOWBUG_FONT, "-o", "-"});
  const ChildResult fromInput =
      RunChild({"/bin/sh", "-c", feed, GLOWBUG_RENDER_PATH, "-", "-o", "-"});
  ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
  EXPECT_TRUE(fromInput.out == fromFile.out) << "a different picture";
  const ChildResult info = RunChild({"/bin/sh", "-c", feed, GLOWBUG_ART_PATH, "info", "-"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out,
            "standard input: 256 glyphs of 16 rows, taken by position (no Unicode table): code n "
            "is glyph n\n");
  // An XBIN's magic and nothing after it.
  const ChildResult cut =
      RunChild({"/bin/sh", "-c", "printf 'XBIN\\032' | exec \"$0\" info -", GLOWBUG_ART_PATH});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_TRUE(StartsWith(cut.err, "glowbug-art: standard input: ")) << cut.err;
}

// A picture's bytes would only garble a terminal.
TEST(CommandLine, ADashOutputRefusesATerminal) {
  int master = -1, slave = -1;
  // Has to stop the test on failure, since ttyname would have no terminal to name and a
  // std::string cannot be made from null.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string terminal = ttyname(slave);
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{GLOWBUG_RENDER_PATH, GLOWBUG_FONT, "-o", "-"},
        std::vector<std::string>{GLOWBUG_RECORD_PATH, "--still", "0", "-o", "-"}}) {
    SCOPED_TRACE(argv[0]);
    const ChildResult r = testing_support::RunChildWithOutputTo(argv, terminal);
    // The options themselves are right, so this is a failure of the run with 1, not a usage error
    // with 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("standard output: a terminal"), std::string::npos) << r.err;
  }
  // Both ends stay open until the two runs are over, as the terminal has to exist while a child
  // writes to it.
  close(slave);
  close(master);
}

}  // namespace
