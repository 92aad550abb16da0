/*
 * Builds ordered lists of candidate places and takes the first that exists. The searches and the
 * messages for a failed search use the same lists, so a message names the places that were tried.
 * The page's list builds on the folders of the parts.
 */
#include "tools/make/kit_places.h"

#include "configured_places.h"

namespace make_tool {

namespace {

namespace fs = std::filesystem;

// The order of the list decides when several places exist.
std::optional<fs::path> FirstThere(const std::vector<fs::path>& places) {
  for (const fs::path& place : places)
    if (fs::exists(place)) return place;
  return std::nullopt;
}

// "A", "A or B", "A, B or C".
std::string Listed(const std::vector<fs::path>& places) {
  std::string list;
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0) list += i + 1 == places.size() ? " or " : ", ";
    list += places[i].string();
  }
  return list;
}

}  // namespace

std::vector<fs::path> PartFolders(const fs::path& programFolder) {
  std::vector<fs::path> folders = {programFolder};
  // From /usr/local/bin the first candidate is /usr/local/share/glowbug; if the configured folder
  // is the same, it is listed once.
  for (const fs::path& installed :
       {programFolder.parent_path() / "share" / "glowbug", fs::path(ConfiguredDataFolder)})
    if (installed.lexically_normal() != folders.back().lexically_normal())
      folders.push_back(installed);
  return folders;
}

std::vector<fs::path> PagePlaces(const fs::path& programFolder) {
  std::vector<fs::path> places = {programFolder / "glowbug.html"};
  if (fs::exists(programFolder / "GLOWUNP.places")) {
    places.emplace_back(ConfiguredPage);
    return places;
  }
  // The program's own folder is skipped because its page already heads the list.
  for (const fs::path& folder : PartFolders(programFolder))
    if (folder != programFolder) places.push_back(folder / "glowbug.html");
  return places;
}

// GLOWUNP.places alone marks a folder as holding the parts; the other two are not looked for here.
std::optional<fs::path> FindPartFolder(const fs::path& programFolder) {
  for (const fs::path& folder : PartFolders(programFolder))
    if (fs::exists(folder / "GLOWUNP.places")) return folder;
  return std::nullopt;
}

std::optional<fs::path> FindPage(const fs::path& programFolder) {
  return FirstThere(PagePlaces(programFolder));
}

std::string NoPartsMessage(const fs::path& programFolder) {
  return "no built program parts (UNPACKER.BIN, GLOWUNP.COM, GLOWUNP.places) in " +
         Listed(PartFolders(programFolder)) + "; a build with the DOS program makes them";
}

std::string NoPageMessage(const fs::path& programFolder) {
  return "no built page at " + Listed(PagePlaces(programFolder)) +
         "; the web preset builds it (cmake --preset web && cmake --build --preset web), or "
         "--page names one";
}

}  // namespace make_tool
