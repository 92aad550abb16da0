/*
 * Takes the SAUCE record off the end of an art file, and builds such an ending for a file being
 * written. SplitSauce works backwards from the last byte: the fixed-size record first, then the
 * comment block its count announces, then the end mark, moving the end of the data down as it
 * goes. SauceTrailer appends the same pieces forwards, so its order of writes must agree with the
 * offsets the reader uses. Writing pads the fields and reading strips the padding, so blanks at
 * the end of a text do not survive the round trip.
 */
#include "common/artfiles/sauce.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"
#include "common/files/file_error.h"

namespace artfiles {

namespace {

constexpr uint8_t EndOfFile = 0x1A;

// Field offsets inside the record.
constexpr size_t TitleAt = 7, TitleBytes = 35;
constexpr size_t AuthorAt = 42, AuthorBytes = 20;
constexpr size_t GroupAt = 62, GroupBytes = 20;
constexpr size_t DateAt = 82, DateBytes = 8;
constexpr size_t FileSizeAt = 90;
constexpr size_t DataTypeAt = 94, FileTypeAt = 95;
constexpr size_t TInfoAt = 96;
constexpr size_t CommentsAt = 104, FlagsAt = 105;
// The last field closes the record: 106 + 22 = 128, SauceRecordBytes.
constexpr size_t FontNameAt = 106, FontNameBytes = 22;

// Editors pad with spaces; some leave zero bytes. Both are dropped from the end.
std::string Field(std::span<const uint8_t> bytes) {
  size_t length = bytes.size();
  while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == 0)) --length;
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Appends exactly `width` bytes: an author of 5 characters is followed by 15 spaces. The length
// check must come first, since width - text.size() is unsigned and would wrap to a huge count.
void PutField(std::vector<uint8_t>& out, const std::string& text, size_t width, const char* name) {
  if (text.size() > width)
    throw std::invalid_argument(std::string("SAUCE ") + name + " \"" + text + "\" is longer than " +
                                std::to_string(width) + " characters");
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), width - text.size(), ' ');
}

bool StartsWith(std::span<const uint8_t> bytes, const char* text) {
  const size_t length = std::strlen(text);
  return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

}  // namespace

// The data returned is a view into `bytes`, whose buffer must outlive the result; the record's
// texts are copies.
SaucedFile SplitSauce(std::span<const uint8_t> bytes, const std::string& file) {
  SaucedFile result{bytes, std::nullopt, {}};
  // A file without a record comes back whole, a closing 1Ah included.
  if (bytes.size() < SauceRecordBytes) return result;
  const std::span<const uint8_t> record = bytes.last(SauceRecordBytes);
  if (!StartsWith(record, "SAUCE")) return result;
  if (record[5] != '0' || record[6] != '0')
    throw files::FileError(
        file, "its SAUCE record has version \"" +
                  files::ShownName(std::string(record.begin() + 5, record.begin() + 7)) +
                  "\"; only \"00\" is known");

  SauceRecord sauce;
  sauce.title = Field(record.subspan(TitleAt, TitleBytes));
  sauce.author = Field(record.subspan(AuthorAt, AuthorBytes));
  sauce.group = Field(record.subspan(GroupAt, GroupBytes));
  sauce.date = Field(record.subspan(DateAt, DateBytes));
  sauce.fileSize = ReadU32(record, FileSizeAt);
  sauce.dataType = record[DataTypeAt];
  sauce.fileType = record[FileTypeAt];
  sauce.tInfo1 = ReadU16(record, TInfoAt);
  sauce.tInfo2 = ReadU16(record, TInfoAt + 2);
  sauce.tInfo3 = ReadU16(record, TInfoAt + 4);
  sauce.tInfo4 = ReadU16(record, TInfoAt + 6);
  sauce.flags = record[FlagsAt];
  sauce.fontName = Field(record.subspan(FontNameAt, FontNameBytes));

  size_t end = bytes.size() - SauceRecordBytes;
  const uint8_t commentLines = record[CommentsAt];
  if (commentLines > 0) {
    // Two comment lines make a block of 5 + 64 * 2 = 133 bytes. Comparing `end` with it first
    // keeps the subtraction from wrapping.
    const size_t blockBytes = 5 + SauceCommentBytes * commentLines;
    if (end < blockBytes || !StartsWith(bytes.subspan(end - blockBytes), "COMNT"))
      throw files::FileError(file, "its SAUCE record counts " +
                                       Count(commentLines, "comment line", "comment lines") +
                                       ", but no COMNT block of " + std::to_string(blockBytes) +
                                       " bytes stands before it");
    end -= blockBytes;
    // `end` now stands at the block's start, so + 5 steps over "COMNT".
    for (uint8_t line = 0; line < commentLines; ++line)
      sauce.comments.push_back(
          Field(bytes.subspan(end + 5 + SauceCommentBytes * line, SauceCommentBytes)));
  }
  // The 1Ah that ends the data is not part of it; FileSize tells it apart from a data byte
  // that happens to be 1Ah when the writer left the end mark out.
  const bool marked = end > 0 && bytes[end - 1] == EndOfFile;
  // With 1000 bytes of data and a mark, `end` is 1001 against a FileSize of 1000, and the mark is
  // dropped. With no mark and a last data byte of 1Ah, both are 1000 and the byte stays. A
  // FileSize of 0 drops the 1Ah too.
  if (marked && sauce.fileSize != end) --end;
  // An editor that changes the art and keeps the old record leaves a FileSize that no longer
  // holds; ansilove reads such a file up to its record all the same, and so does this.
  if (sauce.fileSize != 0 && sauce.fileSize != end)
    result.note = "its SAUCE record gives FileSize " + std::to_string(sauce.fileSize) + ", but " +
                  Count(end, "byte stands", "bytes stand") + " before it: all of them are read";
  result.data = bytes.first(end);
  result.sauce = std::move(sauce);
  return result;
}

// The comparison is exact, case included; an empty name gives false.
bool IsVgaTextFontName(const std::string& fontName) {
  return fontName == "IBM VGA" || fontName == "IBM VGA 437";
}

// The record's own fileSize is ignored in favour of `dataSize`.
std::vector<uint8_t> SauceTrailer(const SauceRecord& record, uint32_t dataSize) {
  // The count is stored in one byte, so this check makes the cast further down lossless.
  if (record.comments.size() > 255)
    throw std::invalid_argument("SAUCE holds at most 255 comment lines");
  std::vector<uint8_t> out;
  out.push_back(EndOfFile);
  // No comments means no block at all, as the reader looks for one only when the count is above 0.
  if (!record.comments.empty()) {
    for (const char c : std::string_view("COMNT")) out.push_back(static_cast<uint8_t>(c));
    for (const std::string& line : record.comments)
      PutField(out, line, SauceCommentBytes, "comment");
  }
  // Taken after the mark and the comments, so that the final size check measures the record alone.
  const size_t start = out.size();
  for (const char c : std::string_view("SAUCE00")) out.push_back(static_cast<uint8_t>(c));
  PutField(out, record.title, TitleBytes, "title");
  PutField(out, record.author, AuthorBytes, "author");
  PutField(out, record.group, GroupBytes, "group");
  PutField(out, record.date, DateBytes, "date");
  PutU32(out, dataSize);
  out.push_back(record.dataType);
  out.push_back(record.fileType);
  PutU16(out, record.tInfo1);
  PutU16(out, record.tInfo2);
  PutU16(out, record.tInfo3);
  PutU16(out, record.tInfo4);
  out.push_back(static_cast<uint8_t>(record.comments.size()));
  out.push_back(record.flags);
  // The font name is filled up with zero bytes, not spaces, so PutField does not serve here.
  if (record.fontName.size() > FontNameBytes)
    throw std::invalid_argument("SAUCE font name \"" + record.fontName + "\" is longer than 22");
  out.insert(out.end(), record.fontName.begin(), record.fontName.end());
  out.insert(out.end(), FontNameBytes - record.fontName.size(), 0);
  // Guards the layout against edits: 7 + 35 + 20 + 20 + 8 + 4 + 2 + 8 + 2 + 22 = 128.
  if (out.size() - start != SauceRecordBytes) throw std::logic_error("SAUCE record size");
  return out;
}

}  // namespace artfiles
