/*
 * Answers a request for a part from the reading kept under its file name, and calls the real
 * reader only when there is none or the drawing's column count differs.
 */
#include "hosts/web/kit/kept_parts.h"

namespace kit {

template <typename Made, typename Reading>
Made KeptParts::Take(KeptMap<Made>& kept, const std::string& file, int with, const Reading& read) {
  Kept<Made>& entry = kept[file];
  // One reading of a file is kept, whatever it was read with: a drawing's cells are up to
  // 2 MB.
  if ((!entry.made && !entry.refused) || entry.with != with) {
    entry = Kept<Made>{with, std::nullopt, nullptr};
    // Counted before the reader runs, so a refused reading counts too.
    ++reads_[file];
    try {
      entry.made = read();
    } catch (...) {
      entry.refused = std::current_exception();
    }
  }
  // The kept refusal is thrown again at each request until Forget drops it or `with` changes.
  if (entry.refused) std::rethrow_exception(entry.refused);
  return *entry.made;
}

artfiles::Drawing KeptParts::Drawing(const std::string& file, uint16_t columns) {
  return Take(drawings_, file, columns, [&] { return show::PartReader::Drawing(file, columns); });
}

artfiles::CharacterSet KeptParts::CharacterSet(const std::string& file) {
  return Take(sets_, file, 0, [&] { return show::PartReader::CharacterSet(file); });
}

artfiles::TdfFont KeptParts::Tdf(const std::string& file) {
  return Take(fonts_, file, 0, [&] { return show::PartReader::Tdf(file); });
}

// One name may have been read as several kinds, so all three maps drop it; the count in reads_
// goes on.
void KeptParts::Forget(const std::string& file) {
  drawings_.erase(file);
  sets_.erase(file);
  fonts_.erase(file);
}

int KeptParts::Reads(const std::string& file) const {
  const auto found = reads_.find(file);
  return found == reads_.end() ? 0 : found->second;
}

}  // namespace kit
