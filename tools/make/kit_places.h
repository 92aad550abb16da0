// Where glowbug-make finds what it makes a show into: the .COM's parts (UNPACKER.BIN,
// GLOWUNP.COM, GLOWUNP.places) and the built page, and the line naming every place it looked
// when they are in none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace make_tool {

// The folders that may hold the parts, in the order they are looked in: the program's own
// (a build tree, or a copy with its parts beside it), the share/glowbug of the prefix it is
// installed under, and the one this build installs into.
std::vector<std::filesystem::path> PartFolders(const std::filesystem::path& programFolder);

// The places the built page may be, in order: glowbug.html beside the program; then in a
// build tree (the parts beside the program), which keeps none there, the page its build was
// configured with and no other; elsewhere glowbug.html in each install folder.
std::vector<std::filesystem::path> PagePlaces(const std::filesystem::path& programFolder);

// The folder holding the parts (the first with GLOWUNP.places), if any does.
std::optional<std::filesystem::path> FindPartFolder(const std::filesystem::path& programFolder);
std::optional<std::filesystem::path> FindPage(const std::filesystem::path& programFolder);

// "the program's parts are in none of A, B or C; ..." and the page's likewise.
std::string NoPartsMessage(const std::filesystem::path& programFolder);
std::string NoPageMessage(const std::filesystem::path& programFolder);

}  // namespace make_tool
