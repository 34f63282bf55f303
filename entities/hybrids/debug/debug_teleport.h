// Development aids: named teleport locators and the module that keeps their list and finds them by name.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "framework/modules/module.h"

class cHybridDebugTeleportLocator;

class DebugTeleport final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "DebugTeleport"; }
    eCallResult Init() override;

    void AddTeleportLocator(cHybridDebugTeleportLocator* locator);
    void RemoveTeleportLocator(cHybridDebugTeleportLocator* locator);
    // 0 when a locator of exactly that name is listed (the last added wins), else -1. This game has no
    // party to move, so finding the place is all a teleport does.
    [[nodiscard]] std::int32_t TeleportToLocation(const char* name) const;
    // 0 when a live hybrid has that entity name, else -1.
    [[nodiscard]] std::int32_t TeleportToEntity(const char* name) const;

    cHybridDebugTeleportLocator* m_pDebugTeleportLocators = nullptr;
    bool m_CreatedCLICommand = false;
};

extern DebugTeleport gDebugTeleport;

struct alignas(16) HybridSeedDebugTeleportLocator : HybridSeed {
    const char* mpName;
};

class cHybridDebugTeleportLocator final : public Hybrid {
public:
    static constexpr std::uint32_t kNameSize = 48;
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;

    cHybridDebugTeleportLocator* m_pNext = nullptr;
    char m_Name[kNameSize] = {};
};
