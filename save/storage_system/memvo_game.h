// What the game saves: one entry "KSTRBQ" and the profile number, whose user header is the 56-byte
// profile header and whose body is the 8192-byte profile image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "framework/system/system_queries.h"
#include "save/storage/memcard_game_rev.h"

namespace NStorage {

// The user header of the save entry; big-endian. Nothing reads it back: a load checks its size only.
struct SProfileHeader {
    static constexpr std::int32_t kVersionIndex = 12;

    // Stamps a save: version 12, the time, location 0, the chapter and the completion; the damaged
    // flag keeps its value and the progress text is not stored.
    void Set(const char* progress, const KRELL::System::ETime& time, std::int32_t location, std::int32_t chapter,
             std::int32_t completion);
    // Damaged flag, location, chapter and completion to 0; version and clock stay.
    void Flush();

    Image::BeI32 m_VersionIndex;              // 0x00
    Image::BeI32 m_Clock[9];                  // 0x04 year, month, day of week, day, hour, minute, second, ms, us
    std::uint8_t m_bDamaged = 0;              // 0x28
    std::uint8_t m_Pad[3] = {};               // 0x29
    Image::BeI32 m_LocationStringId;          // 0x2C
    Image::BeI32 m_ChapterId;                 // 0x30
    Image::BeI32 m_GameCompletionPercentage;  // 0x34
};
static_assert(sizeof(SProfileHeader) == 56);
static_assert(offsetof(SProfileHeader, m_bDamaged) == 0x28);
static_assert(offsetof(SProfileHeader, m_GameCompletionPercentage) == 0x34);

extern SProfileHeader profileHeader;

class MemvoGame final : public KRELL::MEMCARD::GameInterfaceCommon {
public:
    static constexpr std::int32_t kBodySize = 8192;
    static constexpr const char* kEntryName = "KSTRBQ";

    MemvoGame();
    ~MemvoGame() override;

    // While autosave is on, a message without options is dropped; otherwise it is stored and the
    // guideline callback is told.
    void ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t** options) override;
    void TASK_FindEntries() override { GameInterface::TASK_FindEntries(); }
    void TASK_BootupCheck() override;
    void TASK_Load(bool useHeaderBuffer, bool useBodyBuffer) override;
    void TASK_Save() override;
    [[nodiscard]] const char* GetGameStateProgressString() const;

    void SetOnUpdateGuidelineCallback(void (*callback)()) { m_OnUpdateGuidelineCallback = callback; }

    void (*m_OnUpdateGuidelineCallback)() = nullptr;

private:
    unsigned char* mBody = nullptr;
};

}  // namespace NStorage
