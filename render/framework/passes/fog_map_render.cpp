/*
 * Keeps fog instances in a fixed pool and blends those near a camera into one description.
 * CreateFogMap takes a slot and links it at the tail of a list, the setters fill it, and
 * DestroyFogMap unlinks it and frees the slot. When enabled, Render either uses the direct fog map
 * alone or has MixFog weigh the listed instances by distance, and CalcFogProjection supplies the
 * matrix that maps world positions to fog coordinates.
 */
#include "render/framework/passes/fog_map_render.h"

#include <algorithm>
#include <cmath>

#include "framework/modules/camera.h"
#include "framework/modules/render_scene.h"

namespace {

cFogMapRender gFogMapRender;

// Packs x into the lowest byte and w into the highest. 127.5 maps 1.0 to 127 and 2.0 to 255.
// Channels must not be negative, because converting a negative float to unsigned is undefined.
std::uint32_t FogPack(const cVector& c) {
    const auto byte = [](float v, float cap) { return static_cast<std::uint32_t>(std::min(127.5f * v, cap)); };
    return byte(c.w, 128) << 24 | byte(c.z, 255) << 16 | byte(c.y, 255) << 8 | byte(c.x, 255);
}

}  // namespace

cFogMapRender& cFogMapRender::GetMe() {
    return gFogMapRender;
}

eCallResult cFogMapRender::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mIsModuleDisabled = true;
    mpBaseAllocator = allocator;
    return eCALL_SUCCESS;
}

// Empties the list and frees the slots at once, so instance pointers obtained earlier must not be
// used afterwards.
eCallResult cFogMapRender::Init() {
    mParticleFogFlag = 0;
    mpFogMapHead = nullptr;
    mpDirectFogMap = nullptr;
    mTaken.fill(false);
    return eCALL_SUCCESS;
}

eCallResult cFogMapRender::Render(sRenderView& view, const cTime& /*time*/) {
    // Runs only if the module is ever enabled; the effects runtime's fog is left alone here.
    if (IsDisabled()) {
        mFogActive = false;
        return eCALL_SUCCESS;
    }
    // A direct fog map bypasses the mixing, and the early return leaves the projections of the
    // other instances as they were.
    if (mpDirectFogMap != nullptr) {
        mpMixedFogMap = mpDirectFogMap;
        mpDirectFogMap->projection =
            FogMapInstance::CalcFogProjection(view.mCam, mpDirectFogMap->projection_type, mpDirectFogMap->z_near,
                                              mpDirectFogMap->z_far, mpDirectFogMap->y_top, mpDirectFogMap->y_bottom);
        mFogActive = true;
        mpFogMap_Image = &mpDirectFogMap->fogmap_image;
        return eCALL_SUCCESS;
    }
    mpMixedFogMap = &mMixed;
    // Cleared first because MixFog writes the image only when an instance contributes.
    mpFogMap_Image = nullptr;
    mFogActive = MixFog(view.mCam, mMixed, mpFogMap_Image);
    for (FogMapInstance* f = mpFogMapHead; f != nullptr; f = f->next) {
        f->projection = FogMapInstance::CalcFogProjection(view.mCam, f->projection_type, f->z_near, f->z_far, f->y_top,
                                                          f->y_bottom);
    }
    return eCALL_SUCCESS;
}

cFogMapRender::FogMapInstance* cFogMapRender::CreateFogMap() {
    for (std::size_t i = 0; i < kInstances; ++i) {
        if (!mTaken[i]) {
            mTaken[i] = true;
            FogMapInstance& f = mSlots[i];
            // Wipes what the slot's previous user left, including its next link, before the slot
            // joins the list.
            f = FogMapInstance{};
            // Walking the links rather than the nodes lets an empty list take the same path as a
            // filled one.
            FogMapInstance** tail = &mpFogMapHead;
            while (*tail != nullptr) {
                tail = &(*tail)->next;
            }
            *tail = &f;
            return &f;
        }
    }
    return nullptr;
}

// Searches by address, so null or an already destroyed instance changes nothing.
void cFogMapRender::DestroyFogMap(FogMapInstance* instance) {
    for (FogMapInstance** link = &mpFogMapHead; *link != nullptr; link = &(*link)->next) {
        if (*link == instance) {
            *link = instance->next;
            // The subtraction yields the slot index, which works because CreateFogMap links only
            // elements of mSlots.
            mTaken[static_cast<std::size_t>(instance - mSlots.data())] = false;
            // Otherwise Render would go on using a slot that CreateFogMap may hand out again.
            if (mpDirectFogMap == instance) {
                mpDirectFogMap = nullptr;
            }
            return;
        }
    }
}

// Like the other setters, ignores null, so the result of a failed CreateFogMap can be passed
// straight in.
void cFogMapRender::SetPosition(FogMapInstance* f, const cVector& v) {
    if (f != nullptr) {
        f->position = v;
    }
}
void cFogMapRender::SetRadius(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->radius = v;
    }
}
void cFogMapRender::SetFalloffStart(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->falloff_start = v;
    }
}
void cFogMapRender::SetProjectionType(FogMapInstance* f, ProjectionType v) {
    if (f != nullptr) {
        f->projection_type = v;
    }
}
void cFogMapRender::SetNear(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->z_near = v;
    }
}
void cFogMapRender::SetFar(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->z_far = v;
    }
}
void cFogMapRender::SetTop(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->y_top = v;
    }
}
void cFogMapRender::SetBottom(FogMapInstance* f, float v) {
    if (f != nullptr) {
        f->y_bottom = v;
    }
}
// Keeps only the pointer, so the string must outlive its use by the instance.
void cFogMapRender::SetTextureName(FogMapInstance* f, const char* name, long /*unused*/) {
    if (f != nullptr) {
        f->texture_name = name;
    }
}

// Change the colour through here: writing the field directly would leave rgba out of step.
void cFogMapRender::SetColour(FogMapInstance* f, const cVector& colour) {
    if (f != nullptr) {
        f->colour = colour;
        f->rgba = FogPack(colour);
    }
}

// Falls linearly from the falloff start to the radius: radius 100, start 0.5 and distance 75 give
// 25 / 50 = 0.5. A radius of 0 gives no weight. With a start of 1 or more the second test catches
// every distance inside the radius, so the division never sees a zero divisor.
float cFogMapRender::Weight(const FogMapInstance& f, float distance) {
    const float r = f.radius;
    if (distance >= r) {
        return 0.0f;
    }
    if (distance < f.falloff_start * r) {
        return 1.0f;
    }
    return (r - distance) / (r - f.falloff_start * r);
}

// Colours and ranges become weighted means, while alpha takes the strongest single contribution.
// Weights 1 and 0.5 with reds 1.0 and 0.4 give 1.2 / 1.5 = 0.8. When it returns false, image is
// untouched and the rgba and projection in mixed are still those of an earlier mix.
bool cFogMapRender::MixFog(const cCamera& camera, FogMapInstance& mixed, const FogMap_Image*& image) const {
    mixed.colour = cVector(0, 0, 0, 0);
    mixed.z_near = mixed.z_far = mixed.y_bottom = mixed.y_top = 0;
    float sum = 0;
    const FogMapInstance* best = nullptr;
    float bestWeight = 0;
    float bestDistance = 0;
    for (const FogMapInstance* f = mpFogMapHead; f != nullptr; f = f->next) {
        const cVector d = f->position - camera.mPos;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float w = Weight(*f, distance);
        // Skipping matters beyond speed: an instance out of range would still add FogAlphaOffset
        // and set the projection type.
        if (w == 0) {
            continue;
        }
        sum += w;
        // Types cannot be averaged, so the last contributing instance in list order decides.
        mixed.projection_type = f->projection_type;
        mixed.colour.x += w * f->colour.x;
        mixed.colour.y += w * f->colour.y;
        mixed.colour.z += w * f->colour.z;
        mixed.colour.w = std::max(mixed.colour.w, FogAlphaScale * w * f->colour.w + FogAlphaOffset);
        mixed.z_near += w * f->z_near;
        mixed.z_far += w * f->z_far;
        mixed.y_bottom += w * f->y_bottom;
        mixed.y_top += w * f->y_top;
        // An image cannot be averaged either: the heaviest instance supplies it, and the nearer
        // one wins a tie.
        if (best == nullptr || w > bestWeight || (w == bestWeight && distance < bestDistance)) {
            best = f;
            bestWeight = w;
            bestDistance = distance;
        }
    }
    if (best == nullptr) {
        return false;
    }
    // sum is above zero here, because best is set only after a nonzero weight was added.
    mixed.colour.x /= sum;
    mixed.colour.y /= sum;
    mixed.colour.z /= sum;
    mixed.colour.w = std::min(mixed.colour.w, 1.0f);
    mixed.z_near /= sum;
    mixed.z_far /= sum;
    mixed.y_bottom /= sum;
    mixed.y_top /= sum;
    mixed.rgba = FogPack(mixed.colour);
    mixed.projection = FogMapInstance::CalcFogProjection(camera, mixed.projection_type, mixed.z_near, mixed.z_far,
                                                         mixed.y_top, mixed.y_bottom);
    image = &best->fogmap_image;
    return true;
}

// Output x is the depth between near and far: with 10 and 110, a depth of 60 gives 0.5. Output y
// depends on the type: the height below top as a fraction, or a constant 1.
cMatrix cFogMapRender::FogMapInstance::CalcFogProjection(const cCamera& camera, ProjectionType type, float near,
                                                         float far, float top, float bottom) {
    float d = far - near;
    // An empty depth range would divide by zero, so it counts as one unit deep.
    if (std::fabs(d) < 0.00001f) {
        d = 1.0f;
    }
    cMatrix z;
    z.xa = cVector(0, 0, 0, 0);
    z.ya = cVector(0, 0, 0, 0);
    z.za = cVector(1.0f / d, 0, 0, 0);
    z.wa = cVector(-near / d, 0, 0, 0);
    if (type == FOGMAP_PROJ_CAMERA_Z_WORLD_Y) {
        // top and bottom must differ, as h is a divisor. With top 20 and bottom 0, a height of 5
        // gives 0.75.
        const float h = top - bottom;
        z.ya.y = -1.0f / h;
        z.wa.y = top / h;
        cVector pos = camera.mPos;
        cVector dir = camera.mDir;
        cVector side = camera.mSide;
        // Dropping the heights keeps only the camera's heading, so looking up or down does not
        // tilt the fog; world height passes through t unchanged.
        pos.y = dir.y = side.y = 0;
        const auto normalise = [](cVector& v) {
            const float l = std::sqrt(v.x * v.x + v.z * v.z);
            // A camera looking straight down has no heading; its zero vector stays as it is
            // instead of being divided by zero.
            if (l > 0) {
                v.x /= l;
                v.z /= l;
            }
        };
        normalise(dir);
        normalise(side);
        cMatrix t;
        t.xa = cVector(side.x, 0, dir.x, 0);
        t.ya = cVector(0, 1, 0, 0);
        t.za = cVector(side.z, 0, dir.z, 0);
        t.wa = cVector(-(pos.x * side.x + pos.z * side.z), 0, -(pos.x * dir.x + pos.z * dir.z), 1);
        return t * z;
    }
    z.wa.y = 1.0f;
    return camera.mView * z;
}
