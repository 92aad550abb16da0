/*
 * Walks a PNG or APNG held in memory once, chunk by chunk, and stops at the first broken rule with
 * a message in `problem`. The position moves from one chunk to the next by the stored length, and
 * a chunk's bounds and CRC are checked before its data is read. Three flags and a sequence counter
 * carry the order rules between chunks: whether IDAT and IEND were seen, and whether an fcTL still
 * waits for its data. What the header, palette and frame controls say is gathered in the ApngFile;
 * the compressed picture data is not unpacked. Rules that need the whole file, such as the frame
 * count, are checked after the loop.
 */
#include "tests/record/apng_file.h"

#include <zlib.h>

namespace record_test {
namespace {

// Big-endian, as PNG stores its numbers: 00 00 01 2C reads as 300. Each char goes through uint8_t
// first, since a signed char of 80h or more would otherwise spread its sign over the upper bits.
// The caller makes sure four bytes are there.
uint32_t U32(const std::string& b, size_t at) {
  return (uint32_t{static_cast<uint8_t>(b[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(b[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(b[at + 2])} << 8) |
         uint32_t{static_cast<uint8_t>(b[at + 3])};
}

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) |
                               static_cast<uint8_t>(b[at + 1]));
}

}  // namespace

bool ParseApng(const std::string& bytes, ApngFile& file, std::string& problem) {
  // Clears what an earlier parse left. After a failure the file holds whatever was read before the
  // broken rule.
  file = ApngFile{};
  // No terminating zero, so the length 8 has to be given wherever this becomes a string.
  static const char Signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (bytes.size() < 8 || bytes.compare(0, 8, std::string(Signature, 8)) != 0) {
    problem = "no PNG signature";
    return false;
  }
  size_t at = 8;
  uint32_t nextSequence = 0;
  bool sawIdat = false, sawIend = false, pendingControl = false;
  while (at < bytes.size()) {
    // Tested at the top of the loop, so an IEND that ends the file exactly leaves the loop without
    // coming here.
    if (sawIend) {
      problem = "bytes after IEND";
      return false;
    }
    // 12 bytes are the smallest chunk: length, type and CRC of 4 each, with no data.
    if (at + 12 > bytes.size()) {
      problem = "a chunk runs past the end of the file";
      return false;
    }
    const uint32_t length = U32(bytes, at);
    if (at + 12 + length > bytes.size()) {
      problem = "a chunk runs past the end of the file";
      return false;
    }
    const std::string type = bytes.substr(at + 4, 4);
    const size_t data = at + 8;
    const uint32_t stored = U32(bytes, data + length);
    uLong crc = crc32(0, Z_NULL, 0);
    // The CRC covers the type and the data but not the length field, hence the start at `at + 4`
    // and the 4 extra bytes.
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), 4 + length);
    if (crc != stored) {
      problem = "CRC mismatch in " + type + " at byte " + std::to_string(at);
      return false;
    }
    file.chunkTypes.push_back(type);
    if (file.chunkTypes.size() == 1 && type != "IHDR") {
      problem = "the first chunk is " + type + ", not IHDR";
      return false;
    }
    if (type == "IHDR") {
      file.width = U32(bytes, data);
      file.height = U32(bytes, data + 4);
      file.bitDepth = static_cast<uint8_t>(bytes[data + 8]);
      file.colourType = static_cast<uint8_t>(bytes[data + 9]);
    } else if (type == "PLTE") {
      // Three bytes a colour, so 48 bytes are 16 entries. The count is kept as the file has it,
      // while at most 16 colours are stored.
      file.paletteSize = static_cast<int>(length / 3);
      for (int i = 0; i < file.paletteSize && i < 16; ++i)
        file.palette[i] = render::Rgb{static_cast<uint8_t>(bytes[data + 3 * i]),
                                      static_cast<uint8_t>(bytes[data + 3 * i + 1]),
                                      static_cast<uint8_t>(bytes[data + 3 * i + 2])};
    } else if (type == "acTL") {
      if (sawIdat) {
        problem = "acTL after IDAT";
        return false;
      }
      file.animated = true;
      file.declaredFrames = U32(bytes, data);
      file.plays = U32(bytes, data + 4);
    } else if (type == "fcTL" || type == "fdAT") {
      // Both chunk types draw on one counter: fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3. IDAT carries
      // no number.
      if (U32(bytes, data) != nextSequence) {
        problem = type + " has sequence number " + std::to_string(U32(bytes, data)) +
                  ", expected " + std::to_string(nextSequence);
        return false;
      }
      ++nextSequence;
      if (type == "fcTL") {
        if (pendingControl) {
          problem = "an fcTL without frame data after it";
          return false;
        }
        ApngFrame f;
        f.width = U32(bytes, data + 4);
        f.height = U32(bytes, data + 8);
        f.x = U32(bytes, data + 12);
        f.y = U32(bytes, data + 16);
        f.delayNum = U16(bytes, data + 20);
        f.delayDen = U16(bytes, data + 22);
        f.dispose = static_cast<uint8_t>(bytes[data + 24]);
        f.blend = static_cast<uint8_t>(bytes[data + 25]);
        if (f.width == 0 || f.height == 0 || f.x + f.width > file.width ||
            f.y + f.height > file.height) {
          problem = "frame " + std::to_string(file.frames.size()) + " lies outside the canvas";
          return false;
        }
        // An fcTL ahead of IDAT describes the IDAT picture itself, which is the size of the
        // canvas.
        if (!sawIdat &&
            (f.x != 0 || f.y != 0 || f.width != file.width || f.height != file.height)) {
          problem = "the first frame is not the whole canvas";
          return false;
        }
        if (!sawIdat) file.firstFrameIsImage = true;
        file.frames.push_back(f);
        pendingControl = true;
      } else {
        if (!sawIdat) {
          problem = "fdAT before IDAT";
          return false;
        }
        pendingControl = false;
      }
    } else if (type == "IDAT") {
      // This chunk's type is already in the list, so the chunk before it is the second from the
      // end.
      if (sawIdat && file.chunkTypes[file.chunkTypes.size() - 2] != "IDAT") {
        problem = "IDAT chunks not in one run";
        return false;
      }
      sawIdat = true;
      // Without an fcTL before it, IDAT is a still picture outside the animation and settles
      // nothing.
      if (file.firstFrameIsImage) pendingControl = false;
    } else if (type == "IEND") {
      sawIend = true;
    }
    at = data + length + 4;
  }
  if (!sawIend) {
    problem = "no IEND";
    return false;
  }
  if (pendingControl) {
    problem = "the last fcTL has no frame data";
    return false;
  }
  // Frames are counted by fcTL, so an IDAT picture without one is not part of the number.
  if (file.animated && file.declaredFrames != file.frames.size()) {
    problem = "acTL declares " + std::to_string(file.declaredFrames) + " frames, the file has " +
              std::to_string(file.frames.size());
    return false;
  }
  return true;
}

}  // namespace record_test
