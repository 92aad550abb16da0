// One command-line parser for every Glowbug executable, with the habits of GNU tools: a
// table of options (long name, optional letter, a value or none, the help line) read with
// `--name value` and `--name=value`, `-x value` and `-xvalue`, letters without values
// grouped (`-hv`), an unambiguous beginning of a long name for the whole, `--` ending the
// options and `-` an operand (standard input or output). --help and --version are in every
// table. A bad command line is one line naming what is wrong and "Try 'NAME --help'.", exit
// code 2; the help is made from the table, so it lists exactly what is taken.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// Takes an option's value (empty for an option without one) or an operand; returns "" or
// the one-line reason it cannot, naming the option and the value.
using Taker = std::function<std::string(std::string_view value)>;

struct Option {
  std::string name;       // without the dashes: "key-at"
  char letter = 0;        // 'o' for -o; 0: none
  std::string valueName;  // in the help: "MS"; empty: the option takes no value
  std::string help;       // one paragraph, wrapped to 80 columns; empty: taken, not listed
  Taker take;
};

class OptionParser {
 public:
  enum class Outcome { Run, Help, Version, Refused };

  // `usage` opens the help (the synopsis and what the program does), `epilogue` closes it
  // (environment, files, exit codes); the options' lines go between.
  OptionParser(std::string program, std::string usage, std::string epilogue);

  void Add(Option option);
  void Flag(const std::string& name, char letter, const std::string& help, bool& set);
  // The arguments that are not options, in order; without a taker, any is refused.
  void Operands(Taker take);

  // Reads argv[1..]; stops at the first refusal or at --help or --version.
  Outcome Parse(int argc, const char* const* argv);
  const std::string& Error() const { return error_; }
  std::string Help() const;
  const std::string& Program() const { return program_; }

  // What an outcome other than Run prints; its exit code.
  int Answer(Outcome outcome) const;
  // A refusal found after Parse (an operand missing, options that do not go together).
  int Refuse(const std::string& reason) const;

 private:
  const Option* Find(std::string_view name);
  std::string program_;
  std::string usage_;
  std::string epilogue_;
  std::vector<Option> options_;
  Taker operands_;
  bool helpSeen_ = false;
  bool versionSeen_ = false;
  std::string error_;
};

}  // namespace command_line
