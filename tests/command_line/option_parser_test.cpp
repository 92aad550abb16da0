// The option parser on its own: what each shape of argument becomes, and the one line a bad
// one gets.
#include "common/command_line/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using command_line::OptionParser;
using Outcome = OptionParser::Outcome;

// One row of the table: the arguments after the program's name, and what parsing them must give.
// ParseWithTable runs a row through a real parser whose takers write down each call, so `taken`
// shows the order as well as the values. A flag is recorded with an empty value, as "flag=;", and
// `error` is left out of rows that expect none.
struct Case {
  const char* name;
  std::vector<const char*> args;
  Outcome outcome;
  std::string taken;  // each take as "name=value;" in order, operands as "[value];"
  std::string error = "";
};

// A table of its own: --name (with a value) and --names beside it, so that an exact name
// wins over a longer one; --nap to make "--na" ambiguous; -f a flag; a taker that refuses
// "bad".
std::string ParseWithTable(const Case& c, std::string& error, Outcome& outcome) {
  std::string taken;
  OptionParser parser("prog", "usage: prog\n", "");
  // Makes the callback for one option. An empty string returned means the value was accepted; any
  // other text becomes the parser's error. `name` is captured by value because it is gone once the
  // outer lambda returns.
  auto taker = [&taken](const char* name) {
    return [&taken, name](std::string_view value) {
      if (value == "bad") return std::string(name) + " refuses 'bad'";
      taken += std::string(name) + "=" + std::string(value) + ";";
      return std::string();
    };
  };
  // The fields are the long name, the letter (0 for none), the name of the value, the help text
  // and the taker. An empty value name makes the option a flag.
  parser.Add({"name", 'n', "V", "a value", taker("name")});
  parser.Add({"names", 0, "", "a flag", taker("names")});
  parser.Add({"nap", 0, "", "another flag", taker("nap")});
  parser.Add({"flag", 'f', "", "a flag", taker("flag")});
  parser.Add({"output", 'o', "FILE", "another value", taker("output")});
  parser.Operands([&taken](std::string_view value) {
    taken += "[" + std::string(value) + "];";
    return std::string();
  });
  // Parse must go by the count it is given: unlike main's argv, this one has no null pointer at
  // its end.
  std::vector<const char*> argv = {"prog"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  outcome = parser.Parse(static_cast<int>(argv.size()), argv.data());
  error = parser.Error();
  return taken;
}

// The refused rows expect nothing taken. In "-fq" and "-fn" the good f comes first and still must
// not reach its taker, so a group of letters has to be checked before it is acted on. "-fh" does
// record the flag, because help is an answer and not an error.
const Case Cases[] = {
    {"a value after a space", {"--name", "x"}, Outcome::Run, "name=x;"},
    {"a value after an equals sign", {"--name=x=y"}, Outcome::Run, "name=x=y;"},
    {"an empty value", {"--name="}, Outcome::Run, "name=;"},
    {"a value that looks like an option", {"--name", "--flag"}, Outcome::Run, "name=--flag;"},
    {"a letter and its value", {"-n", "x"}, Outcome::Run, "name=x;"},
    {"a letter with its value attached", {"-nx"}, Outcome::Run, "name=x;"},
    {"letters grouped, the last taking a value", {"-ffnx"}, Outcome::Run, "flag=;flag=;name=x;"},
    {"a shortened name", {"--fl"}, Outcome::Run, "flag=;"},
    {"a shortened name with a value", {"--out=x", "--ou", "y"}, Outcome::Run, "output=x;output=y;"},
    {"a whole name beside a longer one",
     {"--name", "x", "--names"},
     Outcome::Run,
     "name=x;names=;"},
    {"operands between options", {"a", "--flag", "b"}, Outcome::Run, "[a];flag=;[b];"},
    {"a dash is an operand", {"-", "-f"}, Outcome::Run, "[-];flag=;"},
    {"-- ends the options", {"--", "--flag", "-n", "--"}, Outcome::Run, "[--flag];[-n];[--];"},
    {"--help answers at once", {"--flag", "--help", "--nonsense"}, Outcome::Help, "flag=;"},
    {"-h is --help", {"-fh"}, Outcome::Help, "flag=;"},
    {"--version, shortened", {"--vers"}, Outcome::Version, ""},
    {"an ambiguous beginning",
     {"--na"},
     Outcome::Refused,
     "",
     "option '--na' is ambiguous: it could be '--name', '--names' or '--nap'"},
    {"an unknown name", {"--frob"}, Outcome::Refused, "", "unknown option '--frob'"},
    {"an unknown letter", {"-fq"}, Outcome::Refused, "", "unknown option '-q' in '-fq'"},
    {"a value for a flag", {"--flag=1"}, Outcome::Refused, "", "'--flag=1': --flag takes no value"},
    {"a value missing at the end", {"--name"}, Outcome::Refused, "", "--name needs a value (V)"},
    {"a letter's value missing", {"-fn"}, Outcome::Refused, "", "-n needs a value (V)"},
    {"no name after the dashes",
     {"--=x"},
     Outcome::Refused,
     "",
     "an option name is missing after '--'"},
    {"the taker refuses", {"--name", "bad", "--flag"}, Outcome::Refused, "", "name refuses 'bad'"},
};

// Found by gtest through the type's namespace; otherwise a failing row would be shown as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ParseCase : public testing::TestWithParam<Case> {};

TEST_P(ParseCase, TakesWhatItShould) {
  const Case& c = GetParam();
  std::string error;
  Outcome outcome = Outcome::Run;
  const std::string taken = ParseWithTable(c, error, outcome);
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(taken, c.taken);
  // Checked on every row, so a parse that succeeds must also leave the error empty.
  EXPECT_EQ(error, c.error);
}

// gtest needs a unique name without spaces for each row, hence the generator in place of the row's
// own text.
INSTANTIATE_TEST_SUITE_P(OptionParser, ParseCase, testing::ValuesIn(Cases),
                         testing_support::CaseName<Case>);

TEST(OptionParser, WithoutAnOperandTakerAnOperandIsRefused) {
  // No call to Operands here, which is what makes "file" an error.
  OptionParser parser("prog", "", "");
  const char* argv[] = {"prog", "file"};
  EXPECT_EQ(parser.Parse(2, argv), Outcome::Refused);
  EXPECT_EQ(parser.Error(), "no arguments besides options, not 'file'");
}

TEST(OptionParser, TheHelpListsTheTableWrappedToEightyColumns) {
  OptionParser parser("prog", "usage: prog [options]\n", "Exit codes: 0.\n");
  // The takers can be null in this test because only Help is called and nothing is parsed.
  parser.Add({"output", 'o', "FILE",
              "where the picture goes: a long line of help that cannot fit beside the name and "
              "goes on to a second and a third line at the same column as the first",
              nullptr});
  // Two dashes, 23 letters and the value name run past column 24, where the help texts start, so
  // this text has to begin on the next line.
  parser.Add({"a-very-long-option-name", 0, "VALUE", "its text below it", nullptr});
  // An empty help text keeps an option out of the list.
  parser.Add({"hidden", 0, "", "", nullptr});
  const std::string help = parser.Help();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.rfind("usage: prog [options]\n  -o, --output FILE     where the picture", 0), 0u)
      << help;
  EXPECT_NE(help.find("\n      --a-very-long-option-name VALUE\n                        its text"),
            std::string::npos)
      << help;
  EXPECT_EQ(help.find("hidden"), std::string::npos);
  // Neither this nor --version was added above: the parser supplies both.
  EXPECT_NE(help.find("  -h, --help "), std::string::npos);
  EXPECT_NE(help.find("      --version "), std::string::npos);
  // The closing text is 15 characters with its newline, and nothing may follow it.
  EXPECT_EQ(help.substr(help.size() - 15), "Exit codes: 0.\n");
  size_t start = 0;
  int lines = 0;
  // Takes the help line by line; end - start is the length without the newline, and 79 leaves the
  // last of eighty columns free.
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  // Guards the loop above, which would pass without checking anything if the help had no lines.
  EXPECT_GT(lines, 8);
}

}  // namespace
