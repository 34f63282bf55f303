// Up to four effects started by a character's animation events, kept on the bones they name and freed
// when they finish.
#pragma once
#include <cstdint>

#include "effects/pyra_instance.h"

class Hybrid;
class cScubiReader;

class PluginAnimatePyraModule {
public:
    static constexpr std::int32_t kSlots = 4;
    enum EffectStatus : std::uint32_t {
        EFFECT_UNUSED = 0,
        EFFECT_IN_USE = 1,
        EFFECT_DYING = 2,
        EFFECT_IN_USE_DONT_CLEAN = 3,
    };

    // kind 0 starts the effect on the bone, 1 stops it at once, 2 lets it die out; others are ignored.
    void ReceivePyraEvent(Hybrid* hybrid, const char* effectName, int kind, const char* boneName, bool attached,
                          float scale);

    void Init();
    void DeInit();
    void Update();

    // The slot taken, or -1 when all four are.
    std::int32_t CreatePyraEffect(Hybrid* hybrid, const char* effectName, const char* boneName, bool attached,
                                  bool cleanWhenDone, float scale);
    void TurnPyraEffectOn(std::int32_t slot);
    void InitialPlacement(std::int32_t slot, Hybrid* hybrid, const char* boneName);
    void TurnPyraEffectOff(Hybrid* hybrid, const char* effectName, const char* boneName, bool immediate);
    void CleanPyraEffectSlot(std::int32_t slot);

    [[nodiscard]] EffectStatus GetStatus(std::int32_t slot) const { return m_EffectStatus[slot]; }
    [[nodiscard]] cPyraInstance& GetEffect(std::int32_t slot) { return m_PyraEffects[slot]; }

private:
    [[nodiscard]] static bool InRange(std::int32_t slot) { return slot >= 0 && slot < kSlots; }

    cPyraInstance m_PyraEffects[kSlots];
    EffectStatus m_EffectStatus[kSlots] = {};
    bool m_IsEffectAttached[kSlots] = {true, true, true, true};
    std::uint32_t m_EffectNames[kSlots] = {};
    std::uint32_t m_BoneNames[kSlots] = {};
    cScubiReader* m_pScubiReaders[kSlots] = {};
};
