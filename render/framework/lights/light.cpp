/*
 * Keeps pools of light slots and decides which lights affect an object. A pool threads its used
 * and free slots through one next index per slot, so a slot is on one of two ascending lists, and
 * Init must build the free list before CreateLight can hand anything out. After creation the
 * setters fill the slot in by index. MapMixerLight then filters a light by type, light set, cells
 * and reach, and passes the survivors to the object's cLightMixer, which blends them.
 */
#include "render/framework/lights/light.h"

#include "render/framework/lights/light_mixer.h"
#include "render/framework/lights/lights.h"

namespace {

[[nodiscard]] bool SharesCell(const Visibility::CellMask& a, const Visibility::CellMask& b) {
    return ((a.v[0] & b.v[0]) | (a.v[1] & b.v[1])) != 0;
}

// Full strength up to falloff_start, fading to nothing at size.
[[nodiscard]] float Strength(float d, float falloff_start, float size) {
    if (d <= falloff_start) {
        return 1.0f;
    }
    if (d <= size) {
        return (size - d) / (size - falloff_start);
    }
    return 0.0f;
}

// The light's position must lie in the object's local bound grown by r (bounds included).
[[nodiscard]] bool WithinGrownBound(const cLightMixer& mixer, const cVector& position, float r) {
    const cVector local = mixer.inv_inst_xform.Apply(position);
    const cBound& b = mixer.inst_bounds;
    return local.x >= b.min.x - r && local.x <= b.max.x + r && local.y >= b.min.y - r && local.y <= b.max.y + r &&
           local.z >= b.min.z - r && local.z <= b.max.z + r;
}

[[nodiscard]] bool IsBlack(const cVector& c) {
    return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f;
}

}  // namespace

// The next link is left alone on purpose of order: CreateLight has already put the slot on the
// used list when it calls this.
void cLight::Init() {
    colour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    type = eNONE;
    flags = 0;
    modulation = 0.0f;
    shadow_level = 0.5f;
    // With this setting MapMixerLight demands a shared cell, so a new light needs cells in its
    // mask, or LOCALMASK_OFF, before it can be taken.
    localmask_type = LOCALMASK_ON;
    localmask.Clear();
}

bool cLight::MapMixerLight(cLightMixer& mixer, TypeMask mask) const {
    // The range test comes first because the type is used as a shift count. A point light, type 3,
    // needs bit 0x8 in the mask.
    if (type <= eNONE || type >= eLIMIT || (mask & (1u << type)) == 0 || (lightset & mixer.lightset) == 0) {
        return false;
    }
    if (localmask_type != LOCALMASK_OFF && !SharesCell(localmask, mixer.cellmask)) {
        return false;
    }
    sMixerLight m;
    // Modulation is only carried along here; the mixer applies it, and diffuse stays unmodulated.
    m.flags = flags;
    m.modulation = modulation;
    m.shadow_level = shadow_level;
    m.type = type;
    switch (type) {
        case eAMBIENT:
            m.diffuse = cVector(colour.x, colour.y, colour.z, 0.0f);
            break;
        case eDIRECTIONAL:
            m.dir = cVector(direction.x, direction.y, direction.z, 0.0f);
            m.tag_length = 4.0f;
            m.diffuse = cVector(colour.x, colour.y, colour.z, 0.0f);
            // A directional light with a radius keeps its fixed direction but is limited and faded
            // around its position like a point light.
            if (localmask_type == LOCALMASK_WITH_RADIUS) {
                if (!WithinGrownBound(mixer, position, size * mixer.inv_scale)) {
                    return false;
                }
                // Strength depends on the distance to the lit point alone, so the whole object
                // gets one value however large it is.
                m.diffuse = m.diffuse * Strength((position - mixer.lit_point).Length(), falloff_start, size);
                if (IsBlack(m.diffuse)) {
                    return false;
                }
            }
            break;
        case ePOINT: {
            if (!WithinGrownBound(mixer, position, size * mixer.inv_scale)) {
                return false;
            }
            const cVector toLight = position - mixer.lit_point;
            const float d = toLight.Length();
            // The direction runs from the lit point to the light, which lets the mixer treat a
            // point light as a directional one for this object.
            m.dir = Normalised(toLight);
            m.diffuse = cVector(colour.x, colour.y, colour.z, 0.0f) * Strength(d, falloff_start, size);
            if (IsBlack(m.diffuse)) {
                return false;
            }
            m.tag_length = d;
            break;
        }
        case eRIM:
            // A rim light is not added to the mixer's list. The first one leaves its settings for
            // AddRimLight to use; later ones are only counted, yet still report true.
            if (mixer.rim_lights++ == 0) {
                mixer.rim_colour = colour;
                mixer.key_dir = direction;
                mixer.horiz_offset = horiz_offset;
                mixer.vert_offset = vert_offset;
                mixer.rim_modulation = modulation;
                mixer.rim_shadow_level = shadow_level;
                mixer.rim_flags = flags;
            }
            return true;
        default:
            return false;
    }
    mixer.AddLight(m);
    return true;
}

// Relinks the whole pool, so indices handed out earlier are no longer in use. The light values
// themselves are not reset until CreateLight.
void cLightSettings::Init() {
    first_light = kNone;
    unused_light = kNone;
    lights = 0;
    // Built from the top so that the free list ends up ascending.
    for (std::uint32_t i = kLights; i-- > 0;) {
        light[i].next = unused_light;
        unused_light = i;
    }
}

// Keeps the list ascending: 5 put into 0, 3, 7 lands after 3. The slot must be off both lists
// beforehand, since they share its next field.
bool cLightSettings::InsertLight(std::uint32_t& head, std::uint32_t index) {
    if (index >= kLights) {
        return false;
    }
    std::uint32_t* link = &head;
    while (*link != kNone && *link < index) {
        link = &light[*link].next;
    }
    light[index].next = *link;
    *link = index;
    return true;
}

bool cLightSettings::RemoveLight(std::uint32_t& head, std::uint32_t index) {
    for (std::uint32_t* link = &head; *link != kNone; link = &light[*link].next) {
        if (*link == index) {
            *link = light[index].next;
            light[index].next = kNone;
            return true;
        }
    }
    return false;
}

// The free list is ascending, so its head is the lowest free index. The slot leaves that list
// before it joins the other, as its single link cannot serve both.
std::uint32_t cLightSettings::CreateLight() {
    const std::uint32_t index = unused_light;
    if (index == kNone) {
        return kNone;
    }
    static_cast<void>(RemoveLight(unused_light, index));
    static_cast<void>(InsertLight(first_light, index));
    light[index].Init();
    ++lights;
    cLights::Singleton.has_changed = true;
    return index;
}

void cLightSettings::DestroyLight(unsigned long index) {
    // Removal from the used list doubles as the in-use test, so destroying a slot twice neither
    // lowers the count again nor links it twice.
    if (index >= kLights || !RemoveLight(first_light, static_cast<std::uint32_t>(index))) {
        return;
    }
    static_cast<void>(InsertLight(unused_light, static_cast<std::uint32_t>(index)));
    --lights;
    cLights::Singleton.has_changed = true;
}

// Changes the kind only; values set for an earlier kind stay in the slot and take effect again if
// the new kind reads them.
void cLightSettings::SetLightType(unsigned long index, cLight::Type type) {
    if (index < kLights) {
        light[index].type = type;
    }
}

// Flags are not written here, so a modulation flag set earlier remains in force.
void cLightSettings::SetAmbientLight(unsigned long index, const cVector& colour) {
    if (index < kLights) {
        light[index].type = cLight::eAMBIENT;
        light[index].colour = colour;
    }
}

void cLightSettings::SetDirectionalLight(unsigned long index, const cVector& colour, const cVector& direction,
                                         std::uint32_t flags) {
    if (index < kLights) {
        cLight& l = light[index];
        l.type = cLight::eDIRECTIONAL;
        l.colour = colour;
        l.direction = direction;
        l.flags = flags;
    }
}

// Both radii are world distances from the position; MapMixerLight converts the size to object
// units for its bound test.
void cLightSettings::SetPointLight(unsigned long index, const cVector& colour, const cVector& position, float size,
                                   float falloff_start, std::uint32_t flags) {
    if (index < kLights) {
        cLight& l = light[index];
        l.type = cLight::ePOINT;
        l.colour = colour;
        l.position = position;
        l.size = size;
        l.falloff_start = falloff_start;
        l.flags = flags;
    }
}

// The direction serves as the key direction of the rim. A zero vector makes AddRimLight borrow the
// direction of the strongest listed light, and the two offsets are angles in degrees.
void cLightSettings::SetRimLight(unsigned long index, const cVector& colour, const cVector& direction,
                                 float horiz_offset, float vert_offset, std::uint32_t flags) {
    if (index < kLights) {
        cLight& l = light[index];
        l.type = cLight::eRIM;
        l.colour = colour;
        l.direction = direction;
        l.horiz_offset = horiz_offset;
        l.vert_offset = vert_offset;
        l.flags = flags;
    }
}
