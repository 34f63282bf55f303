/*
 * Places a flat texel map in the world, samples it for an object, and picks or blends the samples
 * of several maps. SetPos builds the matrix and SetRange the byte scale that GetModulationFactor
 * samples with. A sample with negative w means that the map does not cover the object, so a range
 * must keep covered alpha at 0 or above.
 */
#include "render/framework/lights/light_modulator.h"

#include <cmath>

#include "render/framework/lights/light_mixer.h"

void cLightModulator::SetPos(const cVector& o, const cVector& u, const cVector& v) {
    origin = o;
    basis_u = u;
    basis_v = v;
    mod_width = u.Length();
    mod_height = v.Length();
    // With rows u, v and the unit normal, the inverse gives x and y as fractions of the two edges,
    // 0 to 1 across the map, and z as a distance in world units.
    cMatrix toWorld;
    toWorld.xa = cVector(u.x, u.y, u.z, 0.0f);
    toWorld.ya = cVector(v.x, v.y, v.z, 0.0f);
    toWorld.za = Normalised(u * v);
    toWorld.wa = cVector(o.x, o.y, o.z, 1.0f);
    world_to_modmap = InvertAffine(toWorld);
}

void cLightModulator::SetRange(float start, float end) {
    mod_base = start;
    // From start 0.5 to end 1.5, byte 51 reads as 0.5 + 51 / 255 = 0.7.
    mod_scale = (end - start) / 255.0f;
}

cVector cLightModulator::GetModulationFactor(float& level, float& alpha, const cBound& bound, const cMatrix& xform,
                                             const cVector* point) const {
    const cVector local = point != nullptr ? *point : bound.center();
    const cVector p = world_to_modmap.Apply(xform.Apply(local));
    level = p.z;
    alpha = 1.0f;
    // Texel centres lie at half steps: with width 4, p.x 0.5 gives fx 1.5, halfway between texels
    // 1 and 2.
    const float fx = p.x * static_cast<float>(width) - 0.5f;
    const float fy = p.y * static_cast<float>(height) - 0.5f;
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    // Compared as floats: a point far off the map must not overflow an integer.
    if (modmap == nullptr || !(x0f < static_cast<float>(width)) || !(y0f < static_cast<float>(height)) ||
        x0f + 1.0f < 0.0f || y0f + 1.0f < 0.0f) {
        // Coverage reaches half a texel past each edge, where clamping repeats the border texel.
        // The negated tests also send NaN here.
        return cVector(0.0f, 0.0f, 0.0f, -1.0f);
    }
    const auto x0 = static_cast<std::int32_t>(x0f);
    const auto y0 = static_cast<std::int32_t>(y0f);
    const float tx = fx - x0f;
    const float ty = fy - y0f;
    const auto clampX = [this](std::int32_t x) { return x < 0 ? 0 : (x >= width ? width - 1 : x); };
    const auto clampY = [this](std::int32_t y) { return y < 0 ? 0 : (y >= height ? height - 1 : y); };
    const auto texel = [this](std::int32_t x, std::int32_t y) {
        // The offset is signed, so a negative pitch steps back through memory from row 0.
        return modmap + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * 4;
    };
    const std::uint8_t* t00 = texel(clampX(x0), clampY(y0));
    const std::uint8_t* t10 = texel(clampX(x0 + 1), clampY(y0));
    const std::uint8_t* t01 = texel(clampX(x0), clampY(y0 + 1));
    const std::uint8_t* t11 = texel(clampX(x0 + 1), clampY(y0 + 1));
    float channel[4];
    for (int c = 0; c < 4; ++c) {
        const float top = static_cast<float>(t00[c]) + (static_cast<float>(t10[c]) - static_cast<float>(t00[c])) * tx;
        const float bottom =
            static_cast<float>(t01[c]) + (static_cast<float>(t11[c]) - static_cast<float>(t01[c])) * tx;
        channel[c] = mod_base + mod_scale * (top + (bottom - top) * ty);
    }
    // Texels are blue, green, red, alpha.
    return cVector(channel[2], channel[1], channel[0], channel[3]);
}

// The debug grid needs the 2D primitives, which this renderer does not draw yet.
void cLightModulator::DebugDraw(sRenderView&) const {}

void ModulationLevel::Add(const cVector& c, float l, float a) {
    // On a tie the first map added stays. Levels are compared as distances, so the caller removes
    // the sign.
    if (count == 0 || l < level) {
        colour = c;
        level = l;
        alpha = a;
        count = 1;
    }
}

cVector ModulationLevel::BlendModulationLevel(float& outLevel, float& outAlpha) const {
    outAlpha = 1.0f;
    if (count == 0) {
        outLevel = 0.0f;
        return cVector(0.0f, 0.0f, 0.0f, -1.0f);
    }
    outLevel = level;
    return colour;
}

cVector BlendModulation(const cVector& a, float la, const cVector& b, float lb) {
    // Each value is weighed by the other's distance: la 1 and lb 3 give a 3/4 and b 1/4.
    const float sum = la + lb;
    if (sum == 0.0f) {
        return a;
    }
    return cVector((a.x * lb + b.x * la) / sum, (a.y * lb + b.y * la) / sum, (a.z * lb + b.z * la) / sum,
                   (a.w * lb + b.w * la) / sum);
}
