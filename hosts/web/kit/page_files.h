// The files the kit's module reads, as bytes by name (page_files.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Every file the readers open from now on is one put here.
void ReadFromPage();
void PutFile(const std::string& name, std::vector<uint8_t> bytes);
void RemoveFile(const std::string& name);

}  // namespace kit
