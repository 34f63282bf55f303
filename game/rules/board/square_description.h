// What a board square says about itself to the rules: its kind, value, property type, colour group, board
// position and name, and the state of its ownership tag. The scene's squares carry it; the rules build
// their board from it and wait on the tag before moving on.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

class cVNSquareDescription {
public:
    enum eTagState : std::int32_t {
        EMPTY = 0,
        STARTREMOVING = 1,
        REMOVING = 2,
        STARTPLACING = 3,
        PLACING = 4,
        PLACED = 5
    };

    [[nodiscard]] std::int32_t GetType() const { return mType; }  // an eTileType value
    [[nodiscard]] std::int32_t GetPropertyType() const { return mPropertyType; }
    [[nodiscard]] std::int32_t GetIndex() const { return mIndex; }  // board position 0-39
    [[nodiscard]] std::int32_t GetValue() const { return mValue; }  // price, or tax amount
    [[nodiscard]] std::int32_t GetGroup() const { return mGroup; }
    [[nodiscard]] const char* GetName() const { return mName.c_str(); }  // string-database key
    // The tag is shown by the square, so the square answers for it.
    [[nodiscard]] virtual eTagState GetTagState() const = 0;

    // The description (the text scene sets it directly).
    std::int32_t mType = 0;
    std::int32_t mValue = 0;
    std::int32_t mPropertyType = 0;
    std::int32_t mGroup = 0;
    std::int32_t mIndex = 0;
    std::string mName;

protected:
    cVNSquareDescription() = default;
    cVNSquareDescription(std::int32_t type, std::int32_t value, std::int32_t propertyType, std::int32_t group,
                         std::string name)
        : mType(type), mValue(value), mPropertyType(propertyType), mGroup(group), mName(std::move(name)) {}
    cVNSquareDescription(const cVNSquareDescription&) = default;
    cVNSquareDescription& operator=(const cVNSquareDescription&) = default;
    ~cVNSquareDescription() = default;
};
