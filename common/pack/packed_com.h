// A self-unpacking .COM: the unpacker (platform/dos/unpacker.S) with its three parameter
// words filled in, followed by the program image packed (lz_gamma.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// What the unpacker needs to know, and the pieces' sizes.
struct Layout {
  uint16_t neededParagraphs = 0;  // from the PSP on: the image's run and the moved copy
  uint16_t copyAt = 0;            // the offset of the file's copy, past the image and the file
  uint16_t packedBytes = 0;       // the packed stream
  uint16_t unpackerBytes = 0;
};

// Packs `image` (loaded at 100h; `memoryTop` is the first offset its run never touches: the
// end of its BSS and stack) behind `unpacker`, whose last six bytes are its parameter words,
// still zero. False, with a one-line reason in `error`, when the stub is not one or the
// image and the copy do not fit one 64 KiB segment.
bool PackCom(const std::vector<uint8_t>& unpacker, const std::vector<uint8_t>& image,
             uint32_t memoryTop, std::vector<uint8_t>& com, Layout& layout, std::string& error);

}  // namespace pack
