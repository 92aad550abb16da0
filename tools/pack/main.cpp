// glowbug-pack UNPACKER IMAGE MEMORY-TOP OUT: GLOWBUG.COM made of the unpacker stub and the
// program image packed behind it. MEMORY-TOP is a file holding, as a little-endian word, the
// first offset of the segment that the image's run never touches (glowbug.ld's
// .memory_top section).
#include <cstdio>
#include <string>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/file_bytes.h"
#include "common/command_line/command_line.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "tools/pack/packed_com.h"

namespace {

const char* const Usage =
    "usage: glowbug-pack UNPACKER IMAGE MEMORY-TOP OUT\n"
    "Writes OUT, a self-unpacking .COM: UNPACKER (the stub, its last six bytes its parameter\n"
    "words) followed by IMAGE (a .COM image loaded at 0100h), packed. MEMORY-TOP\n"
    "holds a little-endian word: the first offset of the segment the image's run never\n"
    "touches. OUT is written whole or not at all. Exit code 0, 1 when a file cannot be read\n"
    "or written or the pieces do not fit one segment, 2 for a bad command line (OUT naming\n"
    "one of the inputs too).\n";

// The largest inputs there can be: the stub as PackCom takes it, a .COM image loaded at
// 0100h of its one segment, one word.
constexpr size_t MostUnpackerBytes = 1024;
constexpr size_t MostImageBytes = 0x10000 - 0x100;
constexpr size_t MemoryTopBytes = 2;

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
  const std::string out = argv[4];
  for (int input = 1; input <= 3; ++input) {
    if (files::SameFile(argv[input], out)) {
      std::fprintf(stderr,
                   "glowbug-pack: OUT '%s' is the input '%s': it would be replaced (see --help)\n",
                   files::ShownName(out).c_str(), files::ShownName(argv[input]).c_str());
      return command_line::BadUsage;
    }
  }
  std::vector<uint8_t> unpacker, image, top;
  try {
    unpacker = artfiles::ReadFileBytes(argv[1], MostUnpackerBytes, "the unpacker stub");
    image = artfiles::ReadFileBytes(argv[2], MostImageBytes, "a .COM image");
    top = artfiles::ReadFileBytes(argv[3], MemoryTopBytes, "the memory-top word");
  } catch (const artfiles::ArtFileError& fault) {
    return Fail(fault.what());
  }
  if (top.size() != MemoryTopBytes)
    return Fail(files::ShownName(argv[3]) + ": does not hold one word");
  const uint32_t memoryTop = top[0] | top[1] << 8;
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(unpacker, image, memoryTop == 0 ? 0x10000 : memoryTop, com, layout, error))
    return Fail(error);
  files::OutputFile file;
  if (file.Open(out)) {
    file.Write(com.data(), com.size());
    if (file.Commit()) return 0;
  }
  return Fail(file.Error());
}
