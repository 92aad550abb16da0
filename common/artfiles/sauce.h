// SAUCE, the metadata record the scene's editors put at the end of an art file:
//   the file's data, an end-of-file byte 1Ah, an optional COMNT block ("COMNT" and 64-byte
//   comment lines), then the 128-byte record: "SAUCE" "00", Title[35], Author[20],
//   Group[20], Date[8] (CCYYMMDD), FileSize u32 (bytes before the 1Ah), DataType, FileType,
//   TInfo1-4 u16, Comments (the number of comment lines), TFlags, TInfoS[22].
// Character fields are code page 437, padded with spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace artfiles {

constexpr size_t SauceRecordBytes = 128;
constexpr size_t SauceCommentBytes = 64;

constexpr uint8_t SauceDataCharacter = 1;
constexpr uint8_t SauceDataBinaryText = 5;
constexpr uint8_t SauceDataXBin = 6;

struct SauceRecord {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // "CCYYMMDD" by the rule; up to 8 characters, kept as they stand
  uint32_t fileSize = 0;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  uint16_t tInfo1 = 0, tInfo2 = 0, tInfo3 = 0, tInfo4 = 0;
  uint8_t flags = 0;                  // TFlags
  std::string fontName;               // TInfoS, up to 22
  std::vector<std::string> comments;  // the COMNT lines, up to 64 characters each

  bool operator==(const SauceRecord&) const = default;
};

// A file split into its data (before the 1Ah that ends it, when there is one) and its SAUCE
// record, if it has one. Throws files::FileError, naming `file`, for a record that is there but
// broken: an unknown version, a comment count without its COMNT block. A FileSize that is
// neither 0 nor the length of the data is the note's (the data is all that stands before
// the record and its 1Ah, as ansilove reads it).
struct SaucedFile {
  std::span<const uint8_t> data;
  std::optional<SauceRecord> sauce;
  std::string note;  // empty, or what disagrees, without the file's name
};
SaucedFile SplitSauce(std::span<const uint8_t> bytes, const std::string& file);

// True for the names SAUCE gives the VGA's own 8x16 set of code page 437 ("IBM VGA", and
// "IBM VGA 437"); other names are other sets (IBM VGA50 is 8x8, IBM VGA 850 another code
// page, Amiga Topaz another machine's).
bool IsVgaTextFontName(const std::string& fontName);

// What goes after `dataSize` bytes of data: 1Ah, the COMNT block when there are comments,
// the record with its FileSize and Comments fields set from `dataSize` and the comments.
// Throws std::invalid_argument for a field too long for its place.
std::vector<uint8_t> SauceTrailer(const SauceRecord& record, uint32_t dataSize);

}  // namespace artfiles
