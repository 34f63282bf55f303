// The fixed records the script manager keeps for its per-tick services. A record is free as each comment
// says; every reference starts empty and is released with its record.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

class Hybrid;

namespace audio {
class IEmitter;
}
namespace Visibility {
struct Zone;
}

namespace ScriptRecords {

enum TextType : std::int32_t { eTT_2D = 0, eTT_3D = 1 };
enum AudioEmitterState : std::int32_t { eAES_NONE = 0, eAES_PLAYING = 1 };
enum EntityMovementType : std::int32_t { eEMT_NONE = 0, eEMT_TRANSLATE = 1, eEMT_ROTATE = 2 };

using TimerCallback = void (*)(Hybrid* hybrid, std::int32_t data);

// Only emptied by Init: nothing shows texts.
struct TextInfo {
    cVector m_Offset{0.0f, 0.0f, 0.0f, 0.0f};
    HybridRef m_Track;
    cTime m_Expiry{0};
    const char* m_pText = nullptr;
    TextType m_Type = eTT_2D;
};

// Free while the callback is null.
struct TimerInfo {
    cTime m_Expiry{0};
    HybridRef m_Hybrid;
    TimerCallback m_fpCallback = nullptr;
    std::int32_t m_Data = 0;
};

// Free while not playing; the emitter stays with the record for its next use.
struct AudioEmitterInfo {
    audio::IEmitter* m_pEmitter = nullptr;
    cVector m_Position{0.0f, 0.0f, 0.0f, 0.0f};
    HybridRef m_FollowEntity;
    AudioEmitterState m_State = eAES_NONE;
};

struct AudioStreamingEmitterInfo {
    cVector m_Position{0.0f, 0.0f, 0.0f, 0.0f};
    HybridRef m_FollowEntity;
    AudioEmitterState m_State = eAES_NONE;
    std::uint32_t m_Category = 0;
    std::uint32_t m_Event = 0;
};

struct NonCombatSpellCast {
    HybridRef m_Target;
    std::int32_t m_Frames = 0;
};

// Free while the type is none.
struct EntityMovementInfo {
    HybridRef m_Entity;
    cMatrix m_StartPosition;
    cVector m_Movement{0.0f, 0.0f, 0.0f, 0.0f};
    cTime m_StartTime{0};
    cTime m_EndTime{0};
    EntityMovementType m_Type = eEMT_NONE;
};

// Free while either name hash is 0.
struct TriggerInfo {
    std::uint32_t m_HashedTriggerName = 0;
    std::uint32_t m_HashedEntityName = 0;
    cTime m_Age{0};
    bool m_IsContained = false;
    bool m_WasContained = false;

    [[nodiscard]] bool IsFree() const { return m_HashedTriggerName == 0 || m_HashedEntityName == 0; }
};

struct ZoneModifierInfo {
    const Visibility::Zone* m_pZone = nullptr;
    std::uint32_t m_Id = 0;
};

// Free while the reference holds no hybrid.
struct FadeInfo {
    HybridRef m_Entity;
    cTime m_StartTime{0};
    float m_Seconds = 0.0f;
    bool m_FadeOut = false;
};

// The fade's level at now, 0 fully shown to 1 fully faded; false once its time is up.
[[nodiscard]] bool FadeLevelAt(const FadeInfo& fade, const cTime& now, float& level);

// Free while the hash is 0.
struct sGameProperty {
    std::uint32_t HashPropertyName = 0;
    std::uint32_t Value = 0;
};

}  // namespace ScriptRecords
