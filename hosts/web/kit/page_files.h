// The files the kit's module reads, as bytes by name (page_files.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Every file the readers open from now on is one put here.
void ReadFromPage();
void PutFile(const std::string& name, std::vector<uint8_t> bytes);
// A file known by its size alone, too large for the page to read: its reading is refused.
void PutSize(const std::string& name, uint64_t size);
void RemoveFile(const std::string& name);

}  // namespace kit
