// Reading the built-in drawings cell by cell, and where their files are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace art_cells {

struct Cell {
  uint8_t ch;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};

// 80 cells to a line.
inline Cell At(const uint8_t* block, int line, int column) {
  const int at = (line * 80 + column) * 2;
  return Cell{block[at], block[at + 1]};
}

// Shows nothing: a space on black. (A space on light grey is a solid light-grey cell.)
inline bool IsBlank(Cell cell) {
  return cell.ch == 0x20 && (cell.attr & 0x70) == 0;
}

constexpr Cell Empty{0x20, 0x0F};

inline std::filesystem::path AssetFile(const std::string& name) {
  return std::filesystem::path(GLOWBUG_ASSETS_DIR) / name;
}

}  // namespace art_cells
