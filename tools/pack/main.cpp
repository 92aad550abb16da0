// glowbug-pack UNPACKER IMAGE MEMORY-TOP -o OUT: GLOWBUG.COM made of the unpacker stub and the
// program image packed behind it. MEMORY-TOP is a file holding, as a little-endian word, the
// first offset of the segment that the image's run never touches (glowbug.ld's
// .memory_top section).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line/command_line.h"
#include "common/command_line/option_parser.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/pack/packed_com.h"

namespace {

// The largest inputs there can be: the stub as PackCom takes it, a .COM image loaded at
// 0100h of its one segment, one word.
constexpr size_t MostUnpackerBytes = 1024;
constexpr size_t MostImageBytes = 0x10000 - 0x100;
constexpr size_t MemoryTopBytes = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "glowbug-pack: %s\n", files::ShownName(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-pack");
  std::vector<std::string> inputs;
  std::string output;
  command_line::OptionParser parser(
      "glowbug-pack",
      "usage: glowbug-pack UNPACKER IMAGE MEMORY-TOP -o OUT\n"
      "Writes OUT, a self-unpacking .COM: UNPACKER (the stub, its last six bytes its parameter\n"
      "words) followed by IMAGE (a .COM image loaded at 0100h), packed. MEMORY-TOP\n"
      "holds a little-endian word: the first offset of the segment the image's run never\n"
      "touches. OUT is written whole or not at all. Messages go to standard error; nothing\n"
      "goes to standard output.\n",
      "Exit code 0, 1 when a file cannot be read or written or the pieces do not fit one\n"
      "segment, 2 for a bad command line (OUT naming one of the inputs too).\n");
  parser.Add({"output", 'o', "OUT", "the packed .COM", [&output](std::string_view value) {
                output = value;
                return std::string();
              }});
  parser.Operands([&inputs](std::string_view file) {
    inputs.emplace_back(file);
    return std::string();
  });
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  if (inputs.size() != 3)
    return parser.Refuse("takes three files, the unpacker, the image and the memory top");
  if (output.empty()) return parser.Refuse("no -o OUT");
  for (const std::string& input : inputs) {
    if (files::SameFile(input, output)) return parser.Refuse(files::OutputIsInput(output, input));
  }
  std::vector<uint8_t> unpacker, image, top;
  try {
    unpacker = files::ReadFileBytes(inputs[0], MostUnpackerBytes, "the unpacker stub");
    image = files::ReadFileBytes(inputs[1], MostImageBytes, "a .COM image");
    top = files::ReadFileBytes(inputs[2], MemoryTopBytes, "the memory-top word");
  } catch (const files::FileError& fault) {
    return Fail(fault.what());
  }
  if (top.size() != MemoryTopBytes)
    return Fail(files::ShownName(inputs[2]) + ": does not hold one word");
  const uint32_t memoryTop = top[0] | top[1] << 8;
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(unpacker, image, memoryTop == 0 ? 0x10000 : memoryTop, com, layout, error))
    return Fail(error);
  files::OutputFile file;
  if (file.Open(output)) {
    file.Write(com.data(), com.size());
    if (file.Commit()) return 0;
  }
  return Fail(file.Error());
}
