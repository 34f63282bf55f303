// The scene camera's zoom setting (1: zoomed in) as the message box reads it. The scene camera lives above
// the box and installs the query once it is linked in; without it the board counts as zoomed out.
#pragma once
#include <cstdint>

namespace Vant {

inline std::int32_t (*gpSceneCameraZoomSetting)() = nullptr;

}  // namespace Vant
