// A file's name, or any text quoted from a file, as a message shows it: on one line, whatever
// bytes it holds. Control characters (a newline, a tab, an escape, a NUL), the C1 controls
// and the bidirectional overrides a terminal would act on, and bytes that are not UTF-8
// appear as C escapes; nothing a file holds can set a terminal's title or clipboard.
#pragma once

#include <string>
#include <string_view>

namespace files {

std::string ShownName(std::string_view name);

// An input's name as a message shows it: "standard input" for "-", else ShownName.
std::string ShownInputName(std::string_view name);

}  // namespace files
