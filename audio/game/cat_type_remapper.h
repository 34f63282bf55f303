// Swaps a sound's category by a type the caller names (a surface, a material): up to three lists, each for
// one base category and holding up to 30 type-to-category pairs.
#pragma once
#include <array>
#include <cstdint>

namespace audio {

struct CatTypePair {
    std::uint32_t mCat = 0;   // the category to use
    std::uint32_t mType = 0;  // the type that selects it
};

class CatTypeRemapper {
public:
    static constexpr std::uint32_t kMaxTypes = 30;

    // Replaces the category of a type already listed, else adds the pair while there is room; a type past
    // the 30th is ignored.
    void SetRemapCategory(std::uint32_t type, std::uint32_t category);
    [[nodiscard]] const CatTypePair* FindType(std::uint32_t type) const;
    [[nodiscard]] std::uint32_t GetNumTypes() const { return mNumTypes; }

    std::uint32_t mBaseCat = 0;

private:
    std::array<CatTypePair, kMaxTypes> mRemappedCat{};
    std::uint32_t mNumTypes = 0;
};

class CatMultiTypeRemapper {
public:
    static constexpr std::uint32_t kMaxLists = 3;

    // The list of that base category, a new one while there is room, or null.
    CatTypeRemapper* CreateNewBaseCategory(std::uint32_t baseCategory);
    [[nodiscard]] CatTypeRemapper* FindBaseCat(std::uint32_t baseCategory);
    // True, with `category` replaced, when a list for it holds the type; else nothing changes.
    bool RemapCategory(std::uint32_t& category, int type);
    [[nodiscard]] std::uint32_t GetNumRemapLists() const { return mNumRemapLists; }

private:
    std::uint32_t mNumRemapLists = 0;
    std::uint32_t mCurrentList = 0;
    std::array<CatTypeRemapper, kMaxLists> mRemapList{};
};

}  // namespace audio
