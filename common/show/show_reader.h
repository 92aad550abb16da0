// A show from the files the show options name: any part not named is the built-in one.
//   logo     the first 25 rows of an 80-column drawing (.xb, .bin, .ans, .adf, .idf, .pcb,
//            .tnd); an .xb's, .adf's or .idf's own font gives the title character set unless
//            --font names one
//   banner   ScrollRows rows of a drawing at most a band row long (banner_layout.h)
//   font     an 8x16 character set (.f16, PSF1, PSF2, an .xb's, .adf's or .idf's font)
//   credits  UTF-8 text, up to four lines (credit_text.h)
//   rows     ScrollRows, 1 to 3 (default 3)
//   show     a show file: "NAME = VALUE" lines naming the parts above (paths relative to the
//            file), '#' starting a comment; an option on the command line wins over it
#pragma once

#include <filesystem>
#include <string>

#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/tdf_font.h"
#include "common/command_line/show_files.h"
#include "common/show/show.h"

namespace show {

// Where ReadShow reads a part's file: the readers themselves, unless a host keeps what it has
// read (the kit's page, whose parts change one at a time, reads each once).
class PartReader {
 public:
  virtual ~PartReader() = default;
  virtual artfiles::Drawing Drawing(const std::string& file, uint16_t columns);
  virtual artfiles::CharacterSet CharacterSet(const std::string& file);
  virtual artfiles::TdfFont Tdf(const std::string& file);
};

// Throws files::FileError, one line naming the file, what is wrong and the limit.
Show ReadShow(const command_line::ShowFiles& files);
Show ReadShow(const command_line::ShowFiles& files, PartReader& reader);

// The show file's names resolved against its folder, under the options given beside it.
command_line::ShowFiles ResolveShowFile(const command_line::ShowFiles& files);

// The built-in banner as drawn: the first 160 cells of each of its three rows.
constexpr int BuiltInBannerWidth = 160;

}  // namespace show

namespace show {

// For the hosts and tools: the show the options name, its notes said once on standard error
// as "PROGRAM: NOTE"; false after its one-line error there, "PROGRAM: FILE: PROBLEM".
bool LoadShow(const char* program, const command_line::ShowFiles& files, Show& show);

}  // namespace show
