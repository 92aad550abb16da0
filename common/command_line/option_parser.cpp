/*
 * Parses a command line against a table of options and writes the help text from the same table.
 * Callers first fill the table with Add, Flag and Operands, then call Parse and pass its outcome
 * to Answer, which prints what is due and gives the exit code. Parse resolves each argument to
 * options and values, then hands the values to the takers, functions that return an empty string
 * to accept or a reason to refuse. That reason, or one found by the parser, stays in `error_`
 * until Answer prints it.
 */
#include "common/command_line/option_parser.h"

#include <cstdio>
#include <utility>

#include "common/command_line/command_line.h"

namespace command_line {

namespace {

// The help's layout: option names from column 2, their text from HelpColumn, lines within
// a terminal's 80 columns.
constexpr size_t HelpColumn = 24;
constexpr size_t HelpWidth = 79;

// `text` wrapped at spaces into lines of HelpWidth, each after HelpColumn spaces, the first
// after `head` (on a line of its own when the head reaches into the text's column).
std::string Wrapped(const std::string& head, std::string_view text) {
  std::string out = head;
  size_t column = head.size();
  // A head of 22 characters still leaves two spaces before the text; one of 23 would leave a
  // single space and gets its own line. This also keeps `column` below HelpColumn, without which
  // the padding count further down would wrap.
  if (column + 1 >= HelpColumn) {
    out += '\n';
    column = 0;
  }
  bool lineStarted = false;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    // Only a line that already holds a word is broken, so a word too long for any line stands
    // alone and runs over instead of looping.
    if (lineStarted && column + 1 + word.size() > HelpWidth) {
      out += '\n';
      column = 0;
      lineStarted = false;
    }
    if (!lineStarted) {
      out.append(HelpColumn - column, ' ');
      column = HelpColumn;
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStarted = true;
  }
  return out + '\n';
}

}  // namespace

OptionParser::OptionParser(std::string program, std::string usage, std::string epilogue)
    : program_(std::move(program)), usage_(std::move(usage)), epilogue_(std::move(epilogue)) {}

void OptionParser::Add(Option option) {
  options_.push_back(std::move(option));
}

// The taker keeps a reference to `set`, so the variable must still exist when Parse runs.
void OptionParser::Flag(const std::string& name, char letter, const std::string& help, bool& set) {
  Add({name, letter, "", help, [&set](std::string_view) {
         set = true;
         return std::string();
       }});
}

void OptionParser::Operands(Taker take) {
  operands_ = std::move(take);
}

// Finds an option by its full name or by a beginning that fits just one. The pointer goes into
// `options_`, so a taker must not add options while Parse runs. On failure the result is null and
// `error_` says why.
const Option* OptionParser::Find(std::string_view name) {
  std::vector<const Option*> starting;
  if (name.empty()) {
    error_ = "an option name is missing after '--'";
    return nullptr;
  }
  for (const Option& option : options_) {
    // An exact name wins at once, so an option whose name begins another's can still be given.
    if (option.name == name) return &option;
    if (option.name.compare(0, name.size(), name) == 0) starting.push_back(&option);
  }
  if (starting.size() == 1) return starting[0];
  if (starting.empty()) {
    error_ = "unknown option '--" + std::string(name) + "'";
  } else {
    error_ = "option '--" + std::string(name) + "' is ambiguous: it begins";
    // Three matches read as '--a', '--b' and '--c'; the closing quote of the last is added after
    // the loop.
    for (size_t i = 0; i < starting.size(); ++i)
      error_ += (i == 0                     ? " '--"
                 : i + 1 == starting.size() ? "' and '--"
                                            : "', '--") +
                starting[i]->name;
    error_ += "'";
  }
  return nullptr;
}

OptionParser::Outcome OptionParser::Parse(int argc, const char* const* argv) {
  // Every table holds these two; they answer at once, as GNU tools do.
  Option help{"help", 'h', "", "this text", [this](std::string_view) {
                helpSeen_ = true;
                return std::string();
              }};
  Option version{"version", 0, "", "the version", [this](std::string_view) {
                   versionSeen_ = true;
                   return std::string();
                 }};
  // Added for this call only and taken off again at the end. Every failure below therefore breaks
  // out of the loop and does not return.
  options_.push_back(std::move(help));
  options_.push_back(std::move(version));
  Outcome outcome = Outcome::Run;
  auto take = [&](const Taker& taker, std::string_view value) {
    if (!taker) {
      error_ = "no arguments besides options, not '" + std::string(value) + "'";
      return false;
    }
    error_ = taker(value);
    return error_.empty();
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc && outcome == Outcome::Run; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty argument are operands, and after "--" so is everything else.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (!take(operands_, arg)) outcome = Outcome::Refused;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // All options of one argument are collected before any taker runs, so a group such as -ab with
    // an unknown b has no effect from a either.
    std::vector<std::pair<const Option*, std::string_view>> taken;
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      // Without '=' the count is huge and substr stops at the end of the argument. For "--=x" it
      // is 0, and Find reports the missing name.
      const Option* option = Find(arg.substr(2, equals - 2));
      if (option == nullptr) {
        outcome = Outcome::Refused;
        break;
      }
      std::string_view value;
      if (equals != std::string_view::npos) {
        // The '=' alone decides, so a flag is refused even with nothing after it. An option that
        // takes a value gets an empty one from "--name=".
        if (option->valueName.empty()) {
          error_ = "'" + std::string(arg) + "': --" + option->name + " takes no value";
          outcome = Outcome::Refused;
          break;
        }
        value = arg.substr(equals + 1);
      } else if (!option->valueName.empty()) {
        if (i + 1 >= argc) {
          error_ = "--" + option->name + " needs a value (" + option->valueName + ")";
          outcome = Outcome::Refused;
          break;
        }
        // The next argument is taken as it stands, even if it begins with '-', and the loop then
        // skips it.
        value = argv[++i];
      }
      taken.emplace_back(option, value);
    } else {
      // Letters: those without a value grouped, the first with one taking the rest or the
      // next argument.
      for (size_t at = 1; at < arg.size(); ++at) {
        const Option* option = nullptr;
        // The search runs to the end, so the last option with the letter wins. Letter 0 marks an
        // option without one and never matches, as an argument holds no zero character.
        for (const Option& candidate : options_)
          if (candidate.letter == arg[at]) option = &candidate;
        if (option == nullptr) {
          error_ = "unknown option '-" + std::string(1, arg[at]) + "'" +
                   (arg.size() > 2 ? " in '" + std::string(arg) + "'" : "");
          outcome = Outcome::Refused;
          break;
        }
        if (option->valueName.empty()) {
          taken.emplace_back(option, std::string_view());
          continue;
        }
        if (at + 1 < arg.size()) {
          taken.emplace_back(option, arg.substr(at + 1));
        } else if (i + 1 < argc) {
          taken.emplace_back(option, argv[++i]);
        } else {
          error_ =
              "-" + std::string(1, option->letter) + " needs a value (" + option->valueName + ")";
          outcome = Outcome::Refused;
        }
        break;
      }
      if (outcome != Outcome::Run) break;
    }
    for (const auto& [option, value] : taken) {
      if (!take(option->take, value)) {
        outcome = Outcome::Refused;
        break;
      }
      // Tested after each taker, so nothing behind the help or version option is acted on, while
      // options before it already have been.
      if (helpSeen_ || versionSeen_) {
        outcome = helpSeen_ ? Outcome::Help : Outcome::Version;
        break;
      }
    }
  }
  // Takes off help and version, leaving the caller's table as it was. Help() lists those two by
  // itself and would otherwise show them twice.
  options_.pop_back();
  options_.pop_back();
  return outcome;
}

std::string OptionParser::Help() const {
  std::string text = usage_;
  auto line = [&](const Option& option) {
    // Both forms are six characters wide, so the long names line up with or without a letter.
    std::string head = option.letter != 0 ? std::string("  -") + option.letter + ", " : "      ";
    head += "--" + option.name;
    if (!option.valueName.empty()) head += " " + option.valueName;
    text += Wrapped(head, option.help);
  };
  // An option with an empty help text works in Parse but is not listed.
  for (const Option& option : options_)
    if (!option.help.empty()) line(option);
  line({"help", 'h', "", "this text", nullptr});
  line({"version", 0, "", "the version", nullptr});
  text +=
      "A long option may be shortened to any beginning that names only it; '--' ends the\n"
      "options.\n";
  return text + epilogue_;
}

int OptionParser::Answer(Outcome outcome) const {
  switch (outcome) {
    case Outcome::Help:
      return PrintHelp(Help().c_str());
    case Outcome::Version:
      return PrintVersion(program_.c_str());
    case Outcome::Refused:
      return Refuse(error_);
    case Outcome::Run:
      break;
  }
  return 0;
}

int OptionParser::Refuse(const std::string& reason) const {
  // The namespace must be named here, or the call would find this member function, which takes
  // only the reason.
  return command_line::Refuse(program_.c_str(), reason);
}

}  // namespace command_line
