/*
 * Reduces the lights gathered for one object to a few directional lights, an ambient colour and a
 * shadow direction. Init comes first, then lights arrive through AddLight on the unmixed list,
 * with AddRimLight adding its own while that list is still whole. PartitionLights moves them into
 * groups and sums the ambient ones, and MixLights turns each group it visits into one output
 * light. The lists link records inside the mixer's own light array, strongest first, so a light is
 * on one list at a time and its pointers last until the next Init.
 */
#include "render/framework/lights/light_mixer.h"

#include <cmath>

#include "foundation/maths/quat.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

[[nodiscard]] cVector Colour3(const cVector& c) {
    return cVector(c.x, c.y, c.z, 0.0f);
}

}  // namespace

// Inverts by cross products of the axis rows, which form the columns of the inverse once divided
// by the determinant. A uniform scale of 2 gives products of length 4 and a determinant of 8,
// hence axes of length 0.5.
cMatrix InvertAffine(const cMatrix& m) {
    const cVector& r0 = m.xa;
    const cVector& r1 = m.ya;
    const cVector& r2 = m.za;
    const cVector c0 = r1 * r2;
    const cVector c1 = r2 * r0;
    const cVector c2 = r0 * r1;
    const float det = r0.Dot(c0);
    cMatrix inv;
    // A collapsed transform has no inverse; the zero matrix avoids a division by zero.
    if (det == 0.0f) {
        inv.BuildZero();
        return inv;
    }
    const float s = 1.0f / det;
    inv.xa = cVector(c0.x * s, c1.x * s, c2.x * s, 0.0f);
    inv.ya = cVector(c0.y * s, c1.y * s, c2.y * s, 0.0f);
    inv.za = cVector(c0.z * s, c1.z * s, c2.z * s, 0.0f);
    // The translation has to be undone in the inverted axes: with scale 2 and an offset of 4 the
    // result is -2.
    const cVector t = inv.ApplyAxes(m.wa);
    inv.wa = cVector(-t.x, -t.y, -t.z, 1.0f);
    return inv;
}

void cLightMixer::Init(const sRenderView* v, const cBound& bound, const cMatrix& xform, const cVector& litPoint,
                       const Visibility::CellMask& cells, cLight::LightSet set) {
    inst_bounds = bound;
    inst_xform = xform;
    lit_point = litPoint;
    cellmask = cells;
    lightset = set;
    view = v;
    // The scale comes from the x axis alone, so it describes the whole transform only when scaling
    // is uniform. A zero scale gives an inverse of 0 rather than a division by zero.
    scale = xform.xa.Length();
    inv_scale = scale != 0.0f ? 1.0f / scale : 0.0f;
    inv_inst_xform = InvertAffine(xform);
    ambient = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    // Clearing the count does not clear the rim values stored by an earlier rim light.
    rim_lights = 0;
    lights = 0;
    mixed_lights = 0;
    modulated_lights = 0;
    // These heads point into the light array, whose use count was just reset, so they have to be
    // emptied with it.
    unmixed = nullptr;
    for (sMixerLight*& head : mixed) {
        head = nullptr;
    }
    modulation = 1.0f;
    ambientModulation = cVector(1.0f, 1.0f, 1.0f, 1.0f);
}

// Sorts by falling priority; lights of equal priority keep their order of arrival. It overwrites
// the next link, so a light must already be off its former list.
void cLightMixer::InsertLight(sMixerLight*& head, sMixerLight* l) {
    sMixerLight** link = &head;
    while (*link != nullptr && (*link)->priority >= l->priority) {
        link = &(*link)->next;
    }
    l->next = *link;
    *link = l;
}

void cLightMixer::AddLight(const sMixerLight& in) {
    // Once the array is full, further lights are dropped without notice, even if they are stronger
    // than those held.
    if (lights >= kMaxLights) {
        return;
    }
    sMixerLight* l = &light[lights++];
    *l = in;
    // Priority is the length of the colour after modulation, so an unmodulated (3, 4, 0) gets 5.
    // The stored diffuse stays unmodulated because MixLight applies the modulation later.
    cVector c = Colour3(in.diffuse);
    if ((in.flags & cLight::FLAG_MODULATED) != 0) {
        c = cVector(Modulated(c.x, in.modulation), Modulated(c.y, in.modulation), Modulated(c.z, in.modulation));
        ++modulated_lights;
    }
    l->priority = c.Length();
    InsertLight(unmixed, l);
}

// Builds a light from behind the object, relative to the camera, out of the values left by the
// first mapped rim light. It has to run after the other lights are mapped, as it may borrow a
// direction from them, and before PartitionLights, which empties the list it adds to.
void cLightMixer::AddRimLight() {
    if (view == nullptr) {
        return;
    }
    // The three vectors form a frame at the lit point: towards the camera, sideways and up.
    const cVector e = Normalised(view->mCam.mPos - lit_point);
    const cVector side = Normalised(e * view->mCam.mUp);
    const cVector up = Normalised(side * e);
    cVector k = key_dir;
    // Without a key direction of its own the rim follows the head of the unmixed list, the
    // strongest light so far.
    if (k.x == 0.0f && k.y == 0.0f && k.z == 0.0f && unmixed != nullptr) {
        k = unmixed->dir;
    }
    const float s = side.Dot(k);
    cQuat q1;
    // The sign of the horizontal turn depends on which side of the view the key light is.
    q1.Build(up, (s < 0.0f ? horiz_offset : -horiz_offset) * kDegrees);
    cQuat q2;
    q2.Build(side, -vert_offset * kDegrees);
    cQuat q;
    q.Mul(q1, q2);
    const float ek = e.Dot(k);
    // Both factors weaken the rim when the key lies along the view line: there s is 0 and ek is 1
    // or -1, so each enabled factor is 0. A key exactly sideways gives 1 for both.
    const float strength =
        (switches.rim_side_enable ? std::fabs(s) : 1.0f) * (switches.rim_eye_enable ? 1.0f - ek * ek : 1.0f);
    sMixerLight rim;
    rim.dir = Normalised(q.Apply(-e));
    rim.diffuse = Colour3(rim_colour) * strength;
    rim.type = cLight::eRIM;
    rim.flags = rim_flags;
    rim.modulation = rim_modulation;
    rim.shadow_level = rim_shadow_level;
    rim.tag_length = 8.0f;
    AddLight(rim);
}

// Opens a new group while one is free, otherwise joins the best matching one. False means the
// light was left unplaced, which happens only when different is set. The caller must have unlinked
// the light.
bool cLightMixer::PartitionLight(sMixerLight* l, bool different) {
    if (mixed_lights < kGroups) {
        if (switches.SelectDifferent && different && mixed_lights > 0) {
            float best = 0.0f;
            for (std::uint32_t g = 0; g < mixed_lights; ++g) {
                // The head stands for its group, being its strongest light. With a tolerance of
                // 0.5, a light whose dot product with some head is 0.9 is held back.
                const float dot = l->dir.Dot(mixed[g]->dir);
                if (g == 0 || dot > best) {
                    best = dot;
                }
            }
            if (best > switches.SelectDifferentTolerance) {
                return false;  // too close to a group's light: it may join one later
            }
        }
        InsertLight(mixed[mixed_lights++], l);
        return true;
    }
    std::uint32_t bestGroup = 0;
    float bestScore = 0.0f;
    for (std::uint32_t g = 0; g < kGroups; ++g) {
        const sMixerLight* head = mixed[g];
        // A light of priority 2 scores 0.8 * 2 / 4 = 0.4 against a head of priority 4 with dot
        // product 0.8, but 0.6 against a head of priority 2 with dot product 0.6, and joins the
        // latter. With both switches off the scores tie and group 0 wins.
        float score = switches.SelectByDirection ? l->dir.Dot(head->dir) : 1.0f;
        if (switches.SelectByPriority) {
            const float lo = l->priority < head->priority ? l->priority : head->priority;
            const float hi = l->priority < head->priority ? head->priority : l->priority;
            score *= hi != 0.0f ? lo / hi : 1.0f;
        }
        if (g == 0 || score > bestScore) {
            bestScore = score;
            bestGroup = g;
        }
    }
    InsertLight(mixed[bestGroup], l);
    return true;
}

// Opens a group with the unmixed light that best adds to the directions already chosen. False
// means that no light has a priority above zero or no group is free, which ends the caller's loop.
bool cLightMixer::PartitionMostComplementary() {
    sMixerLight** bestLink = nullptr;
    float bestScore = 0.0f;
    for (sMixerLight** link = &unmixed; *link != nullptr; link = &(*link)->next) {
        const sMixerLight* l = *link;
        if (l->priority == 0.0f) {
            continue;
        }
        float sum = 0.0f;
        for (std::uint32_t g = 0; g < mixed_lights; ++g) {
            // Maps the dot product to 0 for the same direction and 1 for the opposite one. Against
            // one group, an opposed light of priority 3 scores 3 and beats a light of priority 4
            // at a right angle, which scores 2.
            sum += (1.0f - l->dir.Dot(mixed[g]->dir)) * 0.5f;
        }
        const float score = l->priority * sum;
        if (bestLink == nullptr || score > bestScore) {
            // Keeping the link instead of the light allows unlinking without a second walk.
            bestLink = link;
            bestScore = score;
        }
    }
    if (bestLink == nullptr || mixed_lights >= kGroups) {
        return false;
    }
    sMixerLight* winner = *bestLink;
    *bestLink = winner->next;
    InsertLight(mixed[mixed_lights++], winner);
    return true;
}

// Places lights in stages: clearly different directions first, then complementary ones if enabled,
// then whatever remains. The list is sorted, so stronger lights get the first choice of groups.
void cLightMixer::PartitionLights() {
    // Each pass takes the unmixed list apart and rebuilds it, in order, from what was not placed.
    const auto pass = [this](bool different, bool takeAmbient) {
        sMixerLight* list = unmixed;
        unmixed = nullptr;
        sMixerLight** tail = &unmixed;
        while (list != nullptr) {
            sMixerLight* l = list;
            list = l->next;
            l->next = nullptr;
            // Ambient lights are tested before priority, so they leave the list here even when
            // black. For a colour of 0.8, an ambient modulation of 0.5 and a light modulation of
            // 0.5, the sum gains 0.8 + 0.5 * (0.4 - 0.8) = 0.6.
            if (takeAmbient && l->type == cLight::eAMBIENT) {
                if ((l->flags & cLight::FLAG_MODULATED) != 0) {
                    const cVector c = l->diffuse;
                    ambient = ambient + cVector(c.x + l->modulation * (c.x * ambientModulation.x - c.x),
                                                c.y + l->modulation * (c.y * ambientModulation.y - c.y),
                                                c.z + l->modulation * (c.z * ambientModulation.z - c.z));
                } else {
                    ambient = ambient + Colour3(l->diffuse);
                }
                continue;
            }
            if (l->priority != 0.0f && PartitionLight(l, different)) {
                continue;
            }
            *tail = l;
            tail = &l->next;
        }
    };
    pass(true, true);
    if (switches.SelectComplementary) {
        while (mixed_lights < kGroups && PartitionMostComplementary()) {
        }
    }
    // Without the difference test, each light with a priority finds a group, so only lights of
    // priority zero can be left.
    pass(false, false);
    if (unmixed != nullptr) {
        // Black lights go to the tail of group 0. They add no colour, but one with the shadow flag
        // still contributes its direction in MixLight.
        while (unmixed != nullptr) {
            sMixerLight* l = unmixed;
            unmixed = l->next;
            InsertLight(mixed[0], l);
        }
        if (mixed_lights == 0) {
            mixed_lights = 1;
        }
    }
}

// Equal neighbours count as ordered, and an empty list or a single light passes.
bool cLightMixer::ValidatePriority(const sMixerLight* l) const {
    for (; l != nullptr && l->next != nullptr; l = l->next) {
        if (l->next->priority > l->priority) {
            return false;
        }
    }
    return true;
}

// Writes one output light for the group and adds to the shadow sums, which run on over all groups
// mixed. The caller must make sure that an output slot is free.
void cLightMixer::MixLight(cSceneLights& out, unsigned long group, cVector& dirSum, float& shadowSum,
                           float& weightSum) {
    const bool modulate = modulated_lights > 0;
    cVector sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const sMixerLight* l = mixed[group]; l != nullptr; l = l->next) {
        const bool mod = modulate && (l->flags & cLight::FLAG_MODULATED) != 0;
        const float p = switches.ModulatePriority && mod ? Modulated(l->priority, l->modulation) : l->priority;
        // Stronger lights pull the common direction towards themselves. It must be complete before
        // the colours are added, hence the two loops.
        sum = sum + l->dir * p;
        if ((l->flags & cLight::FLAG_SHADOW) != 0) {
            // A light of priority zero counts with weight 1, otherwise a black shadow light would
            // vanish from the average.
            float w = 1.0f;
            if (l->priority != 0.0f) {
                dirSum = dirSum + l->dir * p;
                w = p;
            } else {
                dirSum = dirSum + l->dir;
            }
            float s = l->shadow_level * w;
            if (switches.ModulatePriority && mod) {
                s = Modulated(s, l->modulation);
            }
            shadowSum += s;
            weightSum += w;
        }
    }
    const cVector d = Normalised(sum);
    cVector colour(0.0f, 0.0f, 0.0f, 0.0f);
    for (const sMixerLight* l = mixed[group]; l != nullptr; l = l->next) {
        // Each colour is scaled by how well its light agrees with the common direction. Two equal
        // lights at a right angle each keep about 0.71. Lights facing away are skipped, since a
        // negative factor would subtract colour.
        const float f = switches.BlendByDirection ? l->dir.Dot(d) : 1.0f;
        if (f <= 0.0f) {
            continue;
        }
        cVector c = Colour3(l->diffuse);
        if (modulate && (l->flags & cLight::FLAG_MODULATED) != 0) {
            c = cVector(Modulated(c.x, l->modulation), Modulated(c.y, l->modulation), Modulated(c.z, l->modulation));
        }
        colour = colour + c * f;
    }
    sSceneDirectionalLight& outLight = out.m_DirectionalLight[out.m_NumDirectionalLights++];
    outLight.diffuse_colour = cVector(colour.x, colour.y, colour.z, 0.0f);
    outLight.direction = cVector(d.x, d.y, d.z, 0.0f);
}

// Expects PartitionLights to have run. Groups beyond the limit are left out entirely, from the
// shadow as well as the colour.
void cLightMixer::MixLights(cSceneLights& out, cVector& shadowDir, float& shadowLevel, unsigned long limit) {
    out.m_NumDirectionalLights = 0;
    out.m_NumPointLights = 0;
    out.m_NumSpotLights = 0;
    ambient.w = 1.0f;
    out.m_AmbientColour = ambient;
    shadowDir = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    shadowLevel = 0.0f;
    if (ValidatePriority(unmixed)) {
        float weight = 0.0f;
        const unsigned long most =
            limit < cSceneLights::kMaxDirectionalLights ? limit : cSceneLights::kMaxDirectionalLights;
        for (std::uint32_t g = 0; g < mixed_lights && out.m_NumDirectionalLights < most; ++g) {
            MixLight(out, g, shadowDir, shadowLevel, weight);
        }
        if (shadowDir.x != 0.0f || shadowDir.y != 0.0f || shadowDir.z != 0.0f) {
            shadowDir = Normalised(shadowDir);
            // The level is a weighted mean: 0.5 at weight 3 and 1.0 at weight 1 give 2.5 / 4 =
            // 0.625 before ShadowModulation and the clamp to 0 to 1.
            float level = (weight != 0.0f ? shadowLevel / weight : 1.0f) * switches.ShadowModulation;
            shadowLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        } else {
            // Without a usable direction there is no shadow, whatever level was summed.
            shadowLevel = 0.0f;
        }
    }
    // Unused slots are blanked so that no light of an earlier object remains in them.
    for (std::uint32_t i = out.m_NumDirectionalLights; i < cSceneLights::kMaxDirectionalLights; ++i) {
        out.m_DirectionalLight[i] = sSceneDirectionalLight{cVector(0, 0, 0, 0), cVector(0, 0, 0, 0)};
    }
    out.m_SoftDiffuse = 0.0f;
}
