// A share-game player's pointer: an arrow that points up while the pointer is above the day's opening
// level and down below it; its side is the player's call.
#pragma once
#include <cstdint>

#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class cMGComponentSaleOfStockPointer : public cMGComponentPointer {
public:
    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* package, std::uint8_t flags) override;
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t stride, std::uint32_t count,
              ESelectionType selectionType, const char* streamName) override;
    void Deinit() override;
    void Render() override;

    // White and opaque while calls are open, half-toned otherwise.
    void SetArrowOpen(bool open);

    cFEngImage mArrow;
    float mrChangeUpDownY = 0.0f;
    bool mbUp = true;
};
