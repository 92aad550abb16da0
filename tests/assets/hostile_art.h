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

}  // namespace art_test
