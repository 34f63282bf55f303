// The save-storage module: the game's side of the save memory. Made by the game services at start-up;
// owns the module's and the library's heaps, the card-message texts, the icon list and the game's one
// memory-card interface, which it pumps once per running tick.
#pragma once

#include "framework/messages/event_handler.h"

namespace KRELL {
class LocalAllocator;
}
namespace KRELL::MEMCARD {
class Localisation;
class Icon;
}  // namespace KRELL::MEMCARD

namespace NStorage {

class MemvoGame;

class System final : public ZTS::CEventHandler {
public:
    // Becomes the global save-storage system; nothing else yet.
    System();
    ~System() override;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Heaps, texts, icons and the game interface; a part that cannot be made stays null. Returns 0.
    int Init();
    void HandleEvents(ZTS::CMsg& msg) override;
    // Pumps the library when the game interface has one.
    void SimUpdate();
    void SetOnUpdateGuidelineCallback(void (*callback)());
    void Reset() {}
    [[nodiscard]] static const char* GetpModuleName() { return "Storage::System"; }

    [[nodiscard]] static System* Get() { return ms_pInstance; }
    [[nodiscard]] MemvoGame* Game() const { return m_pMemvoGame; }

    MemvoGame* m_pMemvoGame = nullptr;

private:
    KRELL::LocalAllocator* mModuleHeap = nullptr;
    KRELL::LocalAllocator* mLibraryHeap = nullptr;
    KRELL::MEMCARD::Localisation* mLocalisation = nullptr;
    KRELL::MEMCARD::Icon* mIcons = nullptr;
    static inline System* ms_pInstance = nullptr;
};

// The library's text callback: the card-message text of an id.
[[nodiscard]] const char16_t* PlatformLocaleGetStrCallback(int id);

}  // namespace NStorage
