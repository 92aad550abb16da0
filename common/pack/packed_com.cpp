#include "common/pack/packed_com.h"

#include "common/pack/lz_gamma.h"

namespace pack {

namespace {

constexpr uint32_t LoadOffset = 0x100;  // where DOS puts a .COM, and the image goes
constexpr uint32_t Segment = 0x10000;   // one segment holds it all
constexpr uint32_t UnpackerStack = 16;  // the few words the unpacker pushes above its copy
constexpr size_t ParameterBytes = 6;

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t Paragraphs(uint32_t bytes) {
  return (bytes + 15) / 16;
}

}  // namespace

bool PackCom(const std::vector<uint8_t>& unpacker, const std::vector<uint8_t>& image,
             uint32_t memoryTop, std::vector<uint8_t>& com, Layout& layout, std::string& error) {
  if (unpacker.size() < ParameterBytes || unpacker.size() > 1024) {
    error = "the unpacker is " + std::to_string(unpacker.size()) + " bytes: not the stub";
    return false;
  }
  for (size_t i = unpacker.size() - ParameterBytes; i < unpacker.size(); ++i) {
    if (unpacker[i] != 0) {
      error = "the unpacker does not end in its six parameter bytes";
      return false;
    }
  }
  if (image.empty() || LoadOffset + image.size() > memoryTop || memoryTop > Segment) {
    error = "the image of " + std::to_string(image.size()) + " bytes does not fit below " +
            std::to_string(memoryTop);
    return false;
  }

  std::vector<uint8_t> block;
  if (!LzPack(image, block)) {
    error = "the image cannot be packed";
    return false;
  }
  const uint32_t packed = static_cast<uint32_t>(block.size());

  // The copy starts past the image's end, so that nothing the unpacker writes reaches what it
  // still reads, and past the file's, so that the copy, made upwards, reads only the file.
  const uint32_t fileBytes = static_cast<uint32_t>(unpacker.size()) + packed;
  const uint32_t copyAt =
      LoadOffset + (image.size() > fileBytes ? static_cast<uint32_t>(image.size()) : fileBytes);
  const uint32_t copyTop = copyAt + fileBytes + UnpackerStack;
  const uint32_t needed = Paragraphs(copyTop > memoryTop ? copyTop : memoryTop);
  if (needed > Segment / 16) {
    error = "the image and its packed copy need " + std::to_string(needed * 16) +
            " bytes, more than a segment";
    return false;
  }

  com = unpacker;
  const size_t parameters = unpacker.size() - ParameterBytes;
  PutWord(com, parameters, static_cast<uint16_t>(needed));
  PutWord(com, parameters + 2, static_cast<uint16_t>(copyAt));
  PutWord(com, parameters + 4, static_cast<uint16_t>(fileBytes));
  com.insert(com.end(), block.begin(), block.end());
  layout = Layout{static_cast<uint16_t>(needed), static_cast<uint16_t>(copyAt),
                  static_cast<uint16_t>(packed), static_cast<uint16_t>(unpacker.size())};
  return true;
}

}  // namespace pack
