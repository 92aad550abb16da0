// read_apng.py run under the Python that has Pillow; its JSON back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace record_test {

// False when no Python with Pillow was found at configure time (the test then skips).
bool PillowAvailable();
// Pillow's reading of an APNG; fails the current test when the script does.
nlohmann::json ReadWithPillow(const std::string& path);

}  // namespace record_test
