#pragma once
// The search-engine request templates read from "engines.dat".

#include <array>
#include <string>

namespace snaphound {

inline constexpr int ENGINE_PLACES = 20;

struct EngineTable {
    std::array<std::string, ENGINE_PLACES> templates;  // filled from place 0 in file order
    int count = 0;
};

}  // namespace snaphound
