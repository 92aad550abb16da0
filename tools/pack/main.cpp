// glowbug-pack UNPACKER IMAGE MEMORY-TOP -o OUT: GLOWBUG.COM made of the unpacker stub and the
// program image packed behind it. MEMORY-TOP is a file holding, as a little-endian word, the
// first offset of the segment that the image's run never touches (glowbug.ld's
// .memory_top section).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line/option_parser.h"
#include "common/pack/packed_com.h"

namespace {

bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "glowbug-pack: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string output;
  command_line::OptionParser parser(
      "glowbug-pack",
      "usage: glowbug-pack UNPACKER IMAGE MEMORY-TOP -o OUT\n"
      "Writes OUT, a self-unpacking .COM: UNPACKER (the stub, its last six bytes its parameter\n"
      "words) followed by IMAGE (a .COM image loaded at 0100h) as one LZ4 block. MEMORY-TOP\n"
      "holds a little-endian word: the first offset of the segment the image's run never\n"
      "touches.\n",
      "Exit code 0, 1 when a file cannot be read or written or the pieces do not fit one\n"
      "segment, 2 for a bad command line.\n");
  parser.Add({"output", 'o', "OUT", "the packed .COM", [&output](std::string_view value) {
                output = value;
                return std::string();
              }});
  parser.Operands([&files](std::string_view file) {
    files.emplace_back(file);
    return std::string();
  });
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  if (files.size() != 3)
    return parser.Refuse("takes three files, the unpacker, the image and the memory top");
  if (output.empty()) return parser.Refuse("no -o OUT");
  std::vector<uint8_t> unpacker, image, top;
  if (!ReadAll(files[0], unpacker)) return Fail("cannot read " + files[0]);
  if (!ReadAll(files[1], image)) return Fail("cannot read " + files[1]);
  if (!ReadAll(files[2], top) || top.size() != 2) return Fail(files[2] + " does not hold one word");
  const uint32_t memoryTop = top[0] | top[1] << 8;
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(unpacker, image, memoryTop == 0 ? 0x10000 : memoryTop, com, layout, error))
    return Fail(error);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(com.data()), static_cast<std::streamsize>(com.size()));
  if (!out) return Fail("cannot write " + output);
  return 0;
}
