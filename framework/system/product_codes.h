// The product's game codes, four characters each: the disc's identity says which region it was made for.
#pragma once

namespace ZTS::StartUp {

inline constexpr char g_ProductCode_EU1[5] = "VNTP";
inline constexpr char g_ProductCode_EU2[5] = "VNTX";
inline constexpr char g_ProductCode_US[5] = "VNTE";
inline constexpr char g_ProductCode_JP[5] = "VNTJ";

}  // namespace ZTS::StartUp
