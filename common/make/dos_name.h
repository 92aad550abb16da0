// Whether DOS can run a program by a file's name: MS-DOS's COMMAND.COM finds a program only
// by an 8.3 name of the characters its FAT names allow, and a name that is a device's (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CLOCK$) opens the device instead, with any extension.
#pragma once

#include <string>
#include <string_view>

namespace make {

struct DosNameVerdict {
  std::string problem;     // "" when DOS runs the name
  std::string suggestion;  // a name that would do, "NAME.COM", when it does not
};

// `name` is the file's own name (no folder), ending in .COM in any case. DOS's names are
// upper case; a lower-case name is good, since DOS and DOSBox match names in any case.
DosNameVerdict CheckDosName(std::string_view name);

}  // namespace make
