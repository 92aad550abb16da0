// glowbug-make's outputs and its words to DOS and to the web:
//   - every recording format, with each recording option, the same bytes as glowbug-record
//     writes for the same show; several -o in one run the same files as one run each;
//   - the options that do not go with the outputs named, refused before anything is read;
//   - .COM names DOS runs written, the others refused with the reason and a name that does;
//   - the page's title, description and card read back from the written page, escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunChild;

// The three paths are macros the build must define as string literals, so these tests run the
// built programs themselves, not functions linked in.
const std::string Make = GLOWBUG_MAKE_PATH;
const std::string Record = GLOWBUG_RECORD_PATH;
const std::string BuiltPage = GLOWBUG_PAGE_FILE;
const std::filesystem::path Example = std::filesystem::path(GLOWBUG_SOURCE_DIR) / "examples/show";

// The folder is made on the first call and shared by the tests of one run. File names in it must
// therefore differ between cases that should not see each other's files.
std::string Scratch() {
  static const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-make-outputs");
  return folder;
}

// TearDown runs once, after the last test, so a file may be left in the folder by one step and
// read by a later one.
class RemoveScratch : public testing::Environment {
 public:
  void TearDown() override { std::filesystem::remove_all(Scratch()); }
};
// googletest takes ownership of the environment and deletes it, so it must not be deleted here.
// Initialising a namespace-scope constant registers it before the tests run.
const testing::Environment* const Cleanup = testing::AddGlobalTestEnvironment(new RemoveScratch);

std::string At(const std::string& name) {
  return Scratch() + "/" + name;
}

// The example show's parts.
std::vector<std::string> ShowOptions() {
  return {"--logo",    (Example / "logo.ans").string(),
          "--banner",  (Example / "banner.ans").string(),
          "--credits", (Example / "credits.txt").string()};
}

// With `key`, the key early in the band, so that each recording is short (a recording's
// option: the program and the page take none).
std::vector<std::string> Argv(const std::string& program, const std::vector<std::string>& options,
                              const std::vector<std::string>& outputs, bool key = true) {
  // The order is program, show, key, the case's options, outputs. A case with its own --key-at
  // thus passes the option twice, 400 and then its own value.
  std::vector<std::string> argv = {program};
  for (const std::string& option : ShowOptions()) argv.push_back(option);
  // Left out for runs that make only a .COM or .html: glowbug-make refuses --key-at when no output
  // takes it.
  if (key) argv.insert(argv.end(), {"--key-at", "400"});
  for (const std::string& option : options) argv.push_back(option);
  for (const std::string& output : outputs) argv.insert(argv.end(), {"-o", output});
  return argv;
}

// --- each recording as glowbug-record writes it --------------------------------------------

struct Recording {
  // Also part of the file names in the scratch folder, so it must be unique in the table.
  const char* name;
  std::vector<std::string> options;
  // The two endings differ for an animated PNG: glowbug-make takes .apng for it and keeps .png for
  // a still, while glowbug-record writes both as .png.
  const char* makes;    // glowbug-make's file
  const char* records;  // glowbug-record's name for the same recording
};

class MakesTheRecordersRecording : public testing::TestWithParam<Recording> {};

// Both programs get the same arguments but for the output's name, so a difference in the bytes
// comes from the programs and not from the show or its options.
TEST_P(MakesTheRecordersRecording, ByteForByte) {
  const Recording c = GetParam();
  const std::string made = At(std::string("made-") + c.name + c.makes);
  const std::string recorded = At(std::string("recorded-") + c.name + c.records);
  const auto make = RunChild(Argv(Make, c.options, {made}));
  // Fatal, because without a finished run there is no file worth comparing.
  ASSERT_EQ(make.exitCode, 0) << make.err;
  const auto record = RunChild(Argv(Record, c.options, {recorded}));
  ASSERT_EQ(record.exitCode, 0) << record.err;
  const std::string bytes = ReadFile(made);
  // Two empty files would compare equal, so the comparison below means something only together
  // with this check.
  EXPECT_FALSE(bytes.empty());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both recordings, binary and long,
  // when they differ.
  EXPECT_TRUE(bytes == ReadFile(recorded)) << c.makes << " differs from " << c.records;
  // The recorder's line about the file, which glowbug-make leaves out: it writes nothing on
  // standard output for any of its files.
  EXPECT_NE(record.out.find(": "), std::string::npos) << record.out;
  EXPECT_EQ(make.out, "");
}

// Options are covered on one format each, not on every combination. The "key" row reaches both
// programs as --key-at 400 --key-at 1500, so it also holds them to the same treatment of a
// repeated option.
INSTANTIATE_TEST_SUITE_P(
    Formats, MakesTheRecordersRecording,
    testing::Values(Recording{"gif", {}, ".gif", ".gif"}, Recording{"apng", {}, ".apng", ".png"},
                    Recording{"still", {"--still", "300"}, ".png", ".png"},
                    Recording{"mp4", {}, ".mp4", ".mp4"}, Recording{"webm", {}, ".webm", ".webm"},
                    Recording{"cast", {}, ".cast", ".cast"},
                    Recording{"scale", {"--scale", "2"}, ".gif", ".gif"},
                    Recording{"cells", {"--cells", "8"}, ".apng", ".png"},
                    Recording{"aspect", {"--aspect", "dots"}, ".mp4", ".mp4"},
                    Recording{"still at scale", {"--still", "900", "--scale", "3"}, ".png", ".png"},
                    Recording{"key", {"--key-at", "1500"}, ".cast", ".cast"}),
    testing_support::CaseName<Recording>);

// --- several at once ------------------------------------------------------------------------

TEST(SeveralOutputs, AreTheFilesOfOneRunEach) {
  const std::vector<std::string> endings = {".COM", ".html", ".gif", ".cast", ".png", ".webm"};
  // The .html needs the web build, and since it is one of the outputs of the single run, the whole
  // test is skipped without it.
  if (!std::filesystem::exists(BuiltPage)) GTEST_SKIP() << "no web build at " << BuiltPage;
  std::vector<std::string> together;
  // The stem has to be a name DOS runs, as one of these files is a .COM: more than eight
  // characters before the ending would make glowbug-make refuse the run.
  for (const std::string& ending : endings) together.push_back(At("ALL" + ending));
  const std::vector<std::string> still = {"--still", "700"};
  // --still and --key-at are accepted here although the .COM and .html take neither, because other
  // outputs in the same run do.
  const auto all = RunChild(Argv(Make, still, together));
  ASSERT_EQ(all.exitCode, 0) << all.err;
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    const std::string alone = At("ONE" + ending);
    // Picks both the program to compare with and whether the key is passed.
    const bool recording = ending != ".COM" && ending != ".html";
    // The options go with the outputs that take them; a run of one output takes only those.
    const std::vector<std::string> options = ending == ".png" ? still : std::vector<std::string>();
    // For .gif this is glowbug-record with the key at 400 and no --still; for .png the same with
    // --still 700; for .COM and .html it is glowbug-make with the show alone. Passing the shared
    // options to each would fail, since --key-at with only an .html is refused.
    const auto one = RunChild(Argv(recording ? Record : Make, options, {alone}, recording));
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_TRUE(ReadFile(At("ALL" + ending)) == ReadFile(alone));
  }
}

// --- options that do not go with the outputs ------------------------------------------------

struct Refusal {
  const char* name;
  std::vector<std::string> argv;  // after the program's name
  // A fragment looked for anywhere in standard error, so the wording around it may change freely.
  const char* message;
};

class RefusesBeforeReading : public testing::TestWithParam<Refusal> {};

TEST_P(RefusesBeforeReading, WithTheReasonAndNothingWritten) {
  const Refusal c = GetParam();
  std::vector<std::string> argv = {Make};
  // A leading '@' marks a file in the scratch folder: "@x.gif" becomes the folder's path, a slash
  // and x.gif. Other arguments pass unchanged.
  for (const std::string& arg : c.argv) argv.push_back(arg[0] == '@' ? At(arg.substr(1)) : arg);
  const auto run = RunChild(argv);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  for (const std::string& arg : c.argv)
    if (arg[0] == '@') {
      // Each output of the row is checked, so with X.COM and x.cast neither may be there. Rows
      // share names such as x.html, so a file written by one row would also fail later rows of the
      // same run.
      EXPECT_FALSE(std::filesystem::exists(At(arg.substr(1)))) << arg;
    }
}

// Options are refused only when no output named takes them, which is why the --scale row pairs the
// .COM with a .cast, and not with a picture. The ftp row shows that an absolute address is not
// enough: the scheme counts too.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusesBeforeReading,
    testing::Values(
        Refusal{"png without a moment", {"-o", "@x.png"}, "is a still picture: --still MS"},
        Refusal{
            "a moment without a png", {"--still", "5", "-o", "@x.gif"}, "--still shapes a .png"},
        Refusal{"a picture's shape for the program",
                {"--scale", "2", "-o", "@X.COM", "-o", "@x.cast"},
                "shape pictures"},
        Refusal{"a key for the page", {"--key-at", "5", "-o", "@x.html"}, "--key-at times"},
        Refusal{"words for the program", {"--title", "T", "-o", "@X.COM"}, "are the page's"},
        Refusal{"a card that is not an address",
                {"--card-image", "card.png", "-o", "@x.html"},
                "absolute http:// or https://"},
        Refusal{"a card on another scheme",
                {"--card-image", "ftp://example.org/c.png", "-o", "@x.html"},
                "absolute http:// or https://"},
        Refusal{"one file twice", {"-o", "@x.gif", "-o", "@x.gif"}, "is named twice"},
        Refusal{"an unknown ending", {"-o", "@x.avi"}, ".COM, .html, .png, .apng"}),
    testing_support::CaseName<Refusal>);

// --- DOS names ------------------------------------------------------------------------------

struct DosName {
  const char* name;
  const char* file;
  const char* reason;     // empty: written
  // Without a folder, and empty in the rows that are written, where it is not read.
  const char* suggested;  // the name offered
};

class DosNames : public testing::TestWithParam<DosName> {};

// The reason chooses the path: an empty one expects the file, any other expects a refusal whose
// suggestion is then tried in a second run.
TEST_P(DosNames, RunnableOrRefusedWithOneThatIs) {
  const DosName c = GetParam();
  // A folder for each row lets the emptiness check below see that row's files alone. Its name is
  // often longer than eight characters or holds spaces, so the test also relies on the DOS rules
  // applying to the last part of the path only.
  const std::string folder = At(std::string("dos-") + c.name);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + c.file;
  const auto run = RunChild({Make, "-o", path});
  if (std::string(c.reason).empty()) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(path));
    return;
  }
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  // The "; " before and " would do" after pin the whole suggestion: were SHOW.COM expected, an
  // offer of MYSHOW.COM would not match.
  EXPECT_NE(run.err.find(std::string("; ") + c.suggested + " would do"), std::string::npos)
      << run.err;
  // Nothing may be written under any name, not even the suggested one. This has to come before the
  // second run, which writes into the same folder.
  EXPECT_TRUE(testing_support::FolderNames(folder).empty());
  // The name offered is one DOS runs.
  const auto offered = RunChild({Make, "-o", folder + "/" + c.suggested});
  EXPECT_EQ(offered.exitCode, 0) << offered.err;
}

// The suggestions follow a pattern: capitals, characters DOS does not allow dropped, then at most
// eight kept, so my-art-pack-2026 gives MY-ART-P. A device name gains an underscore, and MYSHOW
// stands in when nothing is left, as for +++. Devices match on the whole name, so COM10 and CONS
// are written. In the row beyond ASCII, the letter after \xB8 must not be a hex digit, or the
// compiler would read it as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, DosNames,
    testing::Values(DosName{"plain", "SHOW.COM", "", ""},
                    DosName{"lower case", "myshow.com", "", ""},
                    DosName{"mixed case ending", "Intro.Com", "", ""},
                    DosName{"eight characters", "ARTPACK1.COM", "", ""},
                    DosName{"punctuation DOS allows", "A-B_C!~.COM", "", ""},
                    DosName{"one character", "X.COM", "", ""},
                    DosName{"too long", "my-art-pack-2026.com", "has 16 characters before .COM",
                            "MY-ART-P.COM"},
                    DosName{"nine characters", "ARTPACK12.COM", "has 9 characters", "ARTPACK1.COM"},
                    DosName{"a space", "my show.com", "holds ' '", "MYSHOW.COM"},
                    DosName{"a second dot", "v1.2.com", "holds '.'", "V12.COM"},
                    DosName{"a plus", "a+b.com", "holds '+'", "AB.COM"},
                    DosName{"beyond ASCII", "\xC3\xB8ye.com", "characters DOS does not allow",
                            "YE.COM"},
                    DosName{"nothing DOS allows", "+++.com", "holds '+'", "MYSHOW.COM"},
                    DosName{"the console", "con.com", "the DOS device CON", "CON_.COM"},
                    DosName{"the console in capitals", "CON.COM", "the DOS device CON", "CON_.COM"},
                    DosName{"the printer", "prn.com", "the DOS device PRN", "PRN_.COM"},
                    DosName{"the serial line", "aux.com", "the DOS device AUX", "AUX_.COM"},
                    DosName{"nothing", "nul.com", "the DOS device NUL", "NUL_.COM"},
                    DosName{"a serial port", "COM1.COM", "the DOS device COM1", "COM1_.COM"},
                    DosName{"the last serial port", "com9.com", "the DOS device COM9", "COM9_.COM"},
                    DosName{"a parallel port", "Lpt3.com", "the DOS device LPT3", "LPT3_.COM"},
                    DosName{"the clock", "clock$.com", "the DOS device CLOCK$", "CLOCK$_.COM"},
                    DosName{"not a device: COM10", "COM10.COM", "", ""},
                    DosName{"not a device: CONS", "CONS.COM", "", ""},
                    DosName{"no name", ".COM", "has no name before .COM", "MYSHOW.COM"}),
    testing_support::CaseName<DosName>);

// --- the page's words -----------------------------------------------------------------------

// The head's <meta> tags as NAME-or-PROPERTY -> content, HTML's five references read back.
std::map<std::string, std::string> MetaTags(const std::string& page, std::string& title) {
  // &amp; comes last so that text is unescaped once only: &amp;lt; becomes &lt; and stays so,
  // where taking &amp; first would go on to make it <. Searching from at + 1 steps past the
  // character just put in.
  const auto unescape = [](std::string text) {
    for (const auto& [reference, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
      for (size_t at = text.find(reference); at != std::string::npos;
           at = text.find(reference, at + 1))
        text.replace(at, reference.size(), character);
    return text;
  };
  // Without a </head>, find returns npos and the whole page is searched. The matches below point
  // into this string, so it must stay alive and unchanged while they are used.
  const std::string head = page.substr(0, page.find("</head>"));
  std::map<std::string, std::string> tags;
  // Matches one layout only: name or property first, then content, both in double quotes, and
  // nothing after. A raw quote inside the content breaks the match, so a tag that was not escaped
  // shows up as missing. The regex is a named object because the iterator keeps a pointer to it.
  const std::regex meta("<meta (?:name|property)=\"([^\"]*)\" content=\"([^\"]*)\">");
  for (auto it = std::sregex_iterator(head.begin(), head.end(), meta); it != std::sregex_iterator();
       ++it)
    tags[(*it)[1]] = unescape((*it)[2]);
  std::smatch found;
  // A raw < in the title stops this from matching. The caller's string is then left as it was, not
  // cleared.
  if (std::regex_search(head, found, std::regex("<title>([^<]*)</title>")))
    title = unescape(found[1]);
  return tags;
}

TEST(PageWords, AreReadBackFromThePageEscaped) {
  if (!std::filesystem::exists(BuiltPage)) GTEST_SKIP() << "no web build at " << BuiltPage;
  // Holds all five characters that have a reference: <, >, &, and both quotes.
  const std::string title = "Glow <b>&</b> \"bug\" '26";
  const std::string description = "An ANSI pack's loader; <script>alert(1)</script> & more";
  const std::string card = "https://example.org/card.png?a=1&b=\"2\"";
  const std::string path = At("worded.html");
  const auto run = RunChild(
      {Make, "--title", title, "--description", description, "--card-image", card, "-o", path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string page = ReadFile(path);
  std::string shownTitle;
  const std::map<std::string, std::string> tags = MetaTags(page, shownTitle);
  EXPECT_EQ(shownTitle, title);
  // Each typed value must land in several tags, and giving a picture turns the card into
  // summary_large_image.
  const std::map<std::string, std::string> want = {
      {"description", description},    {"og:title", title},
      {"og:description", description}, {"og:image", card},
      {"og:type", "website"},          {"twitter:card", "summary_large_image"},
      {"twitter:title", title},        {"twitter:description", description},
      {"twitter:image", card}};
  for (const auto& [name, content] : want) {
    SCOPED_TRACE(name);
    // The map keeps one entry for a name, so this checks presence; it is fatal because at() below
    // would throw for a missing tag.
    ASSERT_EQ(tags.count(name), 1u);
    EXPECT_EQ(tags.at(name), content);
  }
  // Nothing the person typed reaches the page as markup.
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  // The search covers the whole page, body included, and looks for the typed text itself, so that
  // scripts belonging to the page do not count.
  EXPECT_EQ(page.find("<b>&</b>"), std::string::npos);
  // Only the title: no description or picture said, a small card.
  const auto titled = RunChild({Make, "--title", "T", "-o", At("titled.html")});
  ASSERT_EQ(titled.exitCode, 0) << titled.err;
  // shownTitle still holds the first page's title, so a page without a readable title would fail
  // the comparison with "T".
  const std::map<std::string, std::string> few = MetaTags(ReadFile(At("titled.html")), shownTitle);
  EXPECT_EQ(shownTitle, "T");
  EXPECT_EQ(few.count("description"), 0u);
  EXPECT_EQ(few.count("og:image"), 0u);
  EXPECT_EQ(few.at("twitter:card"), "summary");
}

}  // namespace
