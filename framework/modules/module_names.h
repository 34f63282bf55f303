// The names the render modules register under, for the screens, the movie player and the home menu that
// switch them off and on by name.
#pragma once

namespace ModuleNames {

inline constexpr const char* kModelInstances = "ModelInstanceManager";
inline constexpr const char* kModelSkins = "ModelSkinManager";
inline constexpr const char* kEffects = "PyraModule";

}  // namespace ModuleNames
