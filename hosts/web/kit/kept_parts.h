// Each part's file as the readers made it, kept until the page puts that file again or
// removes it (kept_parts.cpp): a change of one part reads that part alone, and the part's own
// check and the whole show share one reading.
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>

#include "common/show/show_reader.h"

namespace kit {

class KeptParts final : public show::PartReader {
 public:
  artfiles::Drawing Drawing(const std::string& file, uint16_t columns) override;
  artfiles::CharacterSet CharacterSet(const std::string& file) override;
  artfiles::TdfFont Tdf(const std::string& file) override;

  // What was kept of `file` is stale: its bytes changed or it is gone.
  void Forget(const std::string& file);
  // How many times `file` was read by a reader, of any kind.
  int Reads(const std::string& file) const;

 private:
  // A reading and what it was read with (a drawing's --columns); a refusal is kept too, so
  // that a bad part is not read again at every change of another.
  template <typename Made>
  struct Kept {
    int with = 0;
    std::optional<Made> made;
    std::exception_ptr refused;
  };
  template <typename Made>
  using KeptMap = std::map<std::string, Kept<Made>>;

  template <typename Made, typename Reading>
  Made Take(KeptMap<Made>& kept, const std::string& file, int with, const Reading& read);

  KeptMap<artfiles::Drawing> drawings_;
  KeptMap<artfiles::CharacterSet> sets_;
  KeptMap<artfiles::TdfFont> fonts_;
  std::map<std::string, int> reads_;
};

}  // namespace kit
