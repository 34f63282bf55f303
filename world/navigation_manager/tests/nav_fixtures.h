// Navigation bodies for tests, written by our tools from their text form.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/nav_writer.h"

namespace nav_test {

[[nodiscard]] inline std::vector<std::uint8_t> Mesh(const std::string& text) {
    Tools::NavMeshSource source;
    std::string error;
    EXPECT_TRUE(Tools::ReadNavMeshText(text, source, error)) << error;
    return Tools::WriteNavMesh(source);
}

[[nodiscard]] inline std::vector<std::uint8_t> World(const std::string& text) {
    Tools::NavWorldSource source;
    std::string error;
    EXPECT_TRUE(Tools::ReadNavWorldText(text, source, error)) << error;
    return Tools::WriteNavWorld(source);
}

// A flat square of two triangles from x0 to x0 + 1 and z 0 to 1 at height y; both are border triangles.
[[nodiscard]] inline std::string Square(float x0, float y = 0.0f) {
    const std::string a = std::to_string(x0);
    const std::string b = std::to_string(x0 + 1.0f);
    const std::string h = std::to_string(y);
    return "v " + a + " " + h + " 0\nv " + b + " " + h + " 0\nv " + b + " " + h + " 1\nv " + a + " " + h +
           " 1\nt 0 1 2\nt 0 2 3\nconnection 0 1\n";
}

}  // namespace nav_test
