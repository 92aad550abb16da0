// Art files as a hostile or careless hand makes them: headers that claim gigabytes, data cut
// short, drawings too small for the layout, a SAUCE date of another form. The tests read them
// as table cases; the art fuzzer starts from them as its seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art_test {

struct HostileArt {
  std::string name;            // a file name whose extension says the reader
  std::vector<uint8_t> bytes;  // the whole file
  const char* problem;         // what the reader says after "<name>: "; nullptr: it reads
};

std::vector<HostileArt> HostileArtFiles();

// ANSI drawings of one pattern repeated to `size` bytes, for the readers' work and time: an
// ordinary drawing (a colour and a character a cell, rows after rows) and the costly ones a
// hostile hand writes (a clear then a character far down, again and again; erases of whole
// wide lines; a clear then one character on a new wide row).
struct AnsiPattern {
  const char* name;
  std::string pattern;  // repeated
  uint16_t width;       // SAUCE's TInfo1; 0: no SAUCE record (80 columns)
  const char* problem;  // what the reader says after "<name>: " at 1 MiB; nullptr: it reads
};
std::vector<AnsiPattern> AnsiPatterns();
std::vector<uint8_t> AnsiOfSize(const AnsiPattern& pattern, size_t size);

}  // namespace art_test
