// One light slot and the pools of them: the world's lights (the light plug-in) and the running effects'
// lights (the particle renderer), 128 slots each.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "render/framework/visibility/visibility.h"

class cLightMixer;

class cLight {
public:
    enum Type : std::int32_t { eNONE = 0, eDIRECTIONAL = 1, eAMBIENT = 2, ePOINT = 3, eRIM = 4, eLIMIT = 5 };
    enum LightSet : std::uint32_t {
        LIGHTSET_NONE = 0,
        LIGHTSET_GLOBAL = 0x1,
        LIGHTSET_PEOPLE = 0x2,
        LIGHTSET_CREATURE = 0x4,
        LIGHTSET_PROP = 0x8,
        LIGHTSET_TARGET = 0x10,
        LIGHTSET_ALL = 0x1f,
    };
    enum TypeMask : std::uint32_t {
        eMASK_DIRECTIONAL = 1u << eDIRECTIONAL,
        eMASK_AMBIENT = 1u << eAMBIENT,
        eMASK_POINT = 1u << ePOINT,
        eMASK_RIM = 1u << eRIM,
        eMASK_ALL = 0x1e,
    };
    enum LocalMaskType : std::int32_t { LOCALMASK_OFF = 0, LOCALMASK_ON = 1, LOCALMASK_WITH_RADIUS = 2 };
    enum : std::uint32_t { FLAG_SHADOW = 0x1, FLAG_MODULATED = 0x2 };

    // Clears colour, type, flags, modulation and mask; the rest keeps its old values.
    void Init();
    // Offers the light to the mixer; true when it was taken.
    bool MapMixerLight(cLightMixer& mixer, TypeMask mask) const;

    cVector colour{0, 0, 0, 0};
    cVector direction{0, 0, 0, 0};
    cVector position{0, 0, 0, 0};
    float size = 0.0f;
    float falloff_start = 0.0f;
    float horiz_offset = 0.0f;
    float vert_offset = 0.0f;
    Type type = eNONE;
    LightSet lightset = LIGHTSET_ALL;
    std::uint32_t flags = 0;
    float modulation = 0.0f;
    float shadow_level = 0.5f;
    LocalMaskType localmask_type = LOCALMASK_ON;
    Visibility::CellMask localmask{};
    std::uint32_t next = 0xFFFFFFFF;
};

class cLightSettings {
public:
    static constexpr std::uint32_t kLights = 128;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // Every slot free.
    void Init();
    void DeInit() {}
    // The lowest free slot, initialised, or kNone when all are used.
    std::uint32_t CreateLight();
    // An index that is not in use changes nothing.
    void DestroyLight(unsigned long index);
    [[nodiscard]] cLight* GetLight(unsigned long index) { return index < kLights ? &light[index] : nullptr; }
    [[nodiscard]] const cLight* GetLight(unsigned long index) const {
        return index < kLights ? &light[index] : nullptr;
    }

    // Setters write only the named fields; indices of 128 and more are ignored.
    void SetLightType(unsigned long index, cLight::Type type);
    void SetAmbientLight(unsigned long index, const cVector& colour);
    void SetDirectionalLight(unsigned long index, const cVector& colour, const cVector& direction, std::uint32_t flags);
    void SetPointLight(unsigned long index, const cVector& colour, const cVector& position, float size,
                       float falloff_start, std::uint32_t flags);
    void SetRimLight(unsigned long index, const cVector& colour, const cVector& direction, float horiz_offset,
                     float vert_offset, std::uint32_t flags);

    // Sorted list upkeep; true when the slot was found (remove) or placed (insert).
    bool InsertLight(std::uint32_t& head, std::uint32_t index);
    bool RemoveLight(std::uint32_t& head, std::uint32_t index);

    cLight light[kLights];
    std::uint32_t first_light = kNone;
    std::uint32_t unused_light = kNone;
    std::uint32_t lights = 0;
};
