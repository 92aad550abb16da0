// A file's name as a message shows it: on one line, whatever bytes the name holds. Control
// characters (a newline, a tab, an escape that a terminal would act on) appear as C escapes.
#pragma once

#include <string>
#include <string_view>

namespace files {

std::string ShownName(std::string_view name);

// An input's name as a message shows it: "standard input" for "-", else ShownName.
std::string ShownInputName(std::string_view name);

}  // namespace files
