/*
 * Defines the options that shape a recording and turns their values back into arguments.
 * AddRecordingOptions registers takers that fill a RecordingShape while the parser runs;
 * RecordingArguments goes the other way, and Shaped tells whether the picture's size or shape
 * differs from the default.
 */
#include "common/command_line/recording_options.h"

#include "common/command_line/parse_number.h"

namespace command_line {

namespace {

// A whole decimal number no larger than `most`.
bool ParseBounded(std::string_view text, uint64_t most, uint64_t& value) {
  // Parsed into a local, so a refused text leaves `value` as it was. A minus sign or a number too
  // large for 64 bits already fails in ParseNumber.
  uint64_t parsed = 0;
  if (!command_line::ParseNumber(text, parsed) || parsed > most) return false;
  value = parsed;
  return true;
}

}  // namespace

void AddRecordingOptions(OptionParser& parser, RecordingShape& options) {
  // The taker keeps a reference to `into`, so the RecordingShape must outlive the parsing. Its
  // message spells out 600000 and has to follow MostKeyAtMs.
  auto moment = [&parser](const char* name, const char* help, std::optional<uint64_t>& into) {
    parser.Add({name, 0, "MS", help, [name, &into](std::string_view v) {
                  uint64_t n = 0;
                  if (!ParseBounded(v, MostKeyAtMs, n))
                    return "--" + std::string(name) +
                           " takes milliseconds from 0 to 600000, not '" + std::string(v) + "'";
                  into = n;
                  return std::string();
                }});
  };
  moment("key-at",
         "the key that ends the band goes down at MS virtual milliseconds after the start (at "
         "most 600000; before the band: in its first frame). Default: one full band cycle (400 "
         "frames of 28 ms, 11200 ms) after the band starts",
         options.keyAtMs);
  parser.Add({"scale", 0, "N",
              "every dot N pixels wide and N lines high (with --aspect 4:3, the 400 lines at N "
              "then stretched to 540 x N, or 480 x N), 1 to 8 (default 1)",
              [&options](std::string_view v) {
                uint64_t n = 0;
                // ParseBounded checks only the upper end, so 0 is refused here.
                if (!ParseBounded(v, MostScale, n) || n < 1)
                  return "--scale takes a whole number from 1 to 8, not '" + std::string(v) + "'";
                options.scale = static_cast<int>(n);
                return std::string();
              }});
  AddAspectOption(parser, options.aspect, "Default: 4:3");
  moment("still",
         "write only the picture at MS virtual milliseconds as a plain PNG (the .png outputs)",
         options.stillAtMs);
}

std::vector<std::string> RecordingArguments(const RecordingShape& shape) {
  std::vector<std::string> args;
  // Tests whether a moment was given, not its value: a key at 0 is still passed on. A scale of 1,
  // the default, is left out.
  if (shape.keyAtMs) args.insert(args.end(), {"--key-at", std::to_string(*shape.keyAtMs)});
  if (shape.scale != 1) args.insert(args.end(), {"--scale", std::to_string(shape.scale)});
  if (shape.aspect)
    args.insert(args.end(), {"--aspect", *shape.aspect == Aspect::Dots ? "dots" : "4:3"});
  if (shape.stillAtMs) args.insert(args.end(), {"--still", std::to_string(*shape.stillAtMs)});
  return args;
}

bool Shaped(const RecordingShape& shape) {
  return shape.scale != 1 || shape.aspect;
}

}  // namespace command_line
