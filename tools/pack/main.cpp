// glowbug-pack UNPACKER IMAGE MEMORY-TOP OUT: GLOWBUG.COM made of the unpacker stub and the
// program image packed behind it. MEMORY-TOP is a file holding, as a little-endian word, the
// first offset of the segment that the image's run never touches (glowbug.ld's
// .memory_top section).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/command_line/command_line.h"
#include "tools/pack/packed_com.h"

namespace {

const char* const Usage =
    "usage: glowbug-pack UNPACKER IMAGE MEMORY-TOP OUT\n"
    "Writes OUT, a self-unpacking .COM: UNPACKER (the stub, its last six bytes its parameter\n"
    "words) followed by IMAGE (a .COM image loaded at 0100h), packed. MEMORY-TOP\n"
    "holds a little-endian word: the first offset of the segment the image's run never\n"
    "touches. Exit code 0, 1 when a file cannot be read or written or the pieces do not fit\n"
    "one segment, 2 for a bad command line.\n";

bool ReadAll(const char* path, std::vector<uint8_t>& bytes) {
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
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    return command_line::PrintHelp(Usage);
  if (argc == 2 && std::string(argv[1]) == "--version")
    return command_line::PrintVersion("glowbug-pack");
  if (argc != 5) return command_line::Refuse("glowbug-pack", "takes four files", Usage);
  std::vector<uint8_t> unpacker, image, top;
  if (!ReadAll(argv[1], unpacker)) return Fail(std::string("cannot read ") + argv[1]);
  if (!ReadAll(argv[2], image)) return Fail(std::string("cannot read ") + argv[2]);
  if (!ReadAll(argv[3], top) || top.size() != 2)
    return Fail(std::string(argv[3]) + " does not hold one word");
  const uint32_t memoryTop = top[0] | top[1] << 8;
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(unpacker, image, memoryTop == 0 ? 0x10000 : memoryTop, com, layout, error))
    return Fail(error);
  std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(com.data()), static_cast<std::streamsize>(com.size()));
  if (!out) return Fail(std::string("cannot write ") + argv[4]);
  return 0;
}
