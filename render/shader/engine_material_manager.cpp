/*
 * Hands out material handles and keeps the index-linked lists that go with them. A registration
 * pops a handle, builds its record from defaults and links it into the layer, texture and match
 * structures; setters then change the record through the handle, and Reduce_Material may exchange
 * it for an equal one. Dropping the last reference takes a material out of the match chain at
 * once, but its handle returns to the free stack in GarbageCollect. The texture manager must be
 * initialised first, because Clean registers two materials on its built-in textures, and it must
 * be closed after this one.
 */
#include "render/shader/engine_material_manager.h"

#include <cstring>

#include "platform/os/os_report.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"

namespace {

using M = EngineMaterialManager;
// Ends the index lists. Zero cannot do that, because handle 0 is a real material.
constexpr std::int16_t kNone = -1;
constexpr std::uint32_t kMaxRefcount = 1023;

// A released material still counts as registered until GarbageCollect clears its MaterialList
// entry, so a caller that minds the difference has to look at refcount.
EngineMaterial* Registered(std::int16_t h) {
    return h >= 0 && h < M::kMaxMaterials ? M::MaterialList[h] : nullptr;
}

// Setters reach the record whether or not it is registered, as long as the handle is in the table.
EngineMaterial* Record(std::int16_t h) {
    return h >= 0 && h < M::kMaxMaterials ? &M::Materials[h] : nullptr;
}

// Joins the handle and pass range checks, so that the per-pass setters need a single null test.
EngineMaterialTextureDescriptor* Pass(std::int16_t h, unsigned long pass) {
    EngineMaterial* m = Record(h);
    return m != nullptr && pass < EngineMaterial::kPasses ? &m->texture_list[pass] : nullptr;
}

// Returns the head by reference so that PushFront and Unlink can write it in place. For an unknown
// texture they write the shared dummy instead. It is reset on each call, so two materials on
// unknown textures are not linked to each other. Use the reference before calling this again.
std::int16_t& TextureHead(std::int32_t texture) {
    static std::int16_t none = kNone;  // a texture the texture manager does not know has no list
    EngineTextureManager::Texture* t = EngineTextureManager::FindMutable(texture);
    none = kNone;
    return t != nullptr ? t->FirstMatUsesTexture : none;
}

// An unknown texture keeps its handle in the pass but gets id 0, the id that the texture manager's
// Reset gives to InternalNoTexture, and no mipmap levels. Id and level count are copies;
// UpdateMaterials in the texture manager renews the count of pass 0 only.
void SetPassTexture(EngineMaterialTextureDescriptor& pass, std::int32_t texture) {
    const EngineTextureManager::Texture* t = EngineTextureManager::Find(texture);
    pass.tex_handle = texture;
    pass.texture_id = t != nullptr ? t->texture_id : 0;
    pass.NoMipMapLevels = t != nullptr ? t->NoMipMapLevels : 0;
}

// Takes h out of a doubly linked list held in two index arrays. With the list 7, 4, 2, removing 4
// sets next[7] to 2 and prev[2] to 7; removing 7 moves the head to 4 and sets prev[4] to kNone. A
// handle that is in no list, with both links kNone, changes nothing.
void Unlink(std::int16_t h, std::int16_t& head, std::int16_t* prev, std::int16_t* next) {
    if (prev[h] != kNone) {
        next[prev[h]] = next[h];
    } else if (head == h) {
        head = next[h];
    }
    if (next[h] != kNone) {
        prev[next[h]] = prev[h];
    }
    // Cleared last, because the steps above still read both links.
    prev[h] = next[h] = kNone;
}

// Writes both links of h without reading them, so values left from before a _Clean do no harm. The
// handle must not be in the list already, or its old neighbours would keep pointing at it.
void PushFront(std::int16_t h, std::int16_t& head, std::int16_t* prev, std::int16_t* next) {
    prev[h] = kNone;
    next[h] = head;
    if (head != kNone) {
        prev[head] = h;
    }
    head = h;
}

// The low eight bits of the first pass's texture id: id 862 is 0x35E and falls in bucket 0x5E, or
// 94.
std::uint32_t Bucket(const EngineMaterial& m) {
    return m.texture_list[0].texture_id & 0xFFu;
}

// The first material of a chain has no predecessor, so the table entry itself has to move on to
// the next one.
void HashRemove(EngineMaterial* m) {
    if (m->mMatchingHashPrev != nullptr) {
        m->mMatchingHashPrev->mMatchingHashNext = m->mMatchingHashNext;
    } else if (M::MatchHashTable[Bucket(*m)] == m) {
        M::MatchHashTable[Bucket(*m)] = m->mMatchingHashNext;
    }
    if (m->mMatchingHashNext != nullptr) {
        m->mMatchingHashNext->mMatchingHashPrev = m->mMatchingHashPrev;
    }
    m->mMatchingHashPrev = m->mMatchingHashNext = nullptr;
}

// Entries below MaterialListIndex are handed out, those from it on are free. The rising order
// makes the first two registrations after a reset return 0 and 1, the values of
// INVALID_MATERIAL_HANDLE and COPYBLIT_MATERIAL_HANDLE.
void ResetFreeStack() {
    for (int i = 0; i < M::kMaxMaterials; ++i) {
        M::MaterialFreeList[i] = static_cast<std::int16_t>(i);
    }
    M::MaterialListIndex = 0;
}

}  // namespace

// Records are reused, and MaterialMatch compares the render state and the passes byte by byte. A
// field left at the previous owner's value would keep two otherwise equal materials apart, so a
// field added to either needs a default here.
void EngineMaterial::Construct(std::int16_t id, std::int32_t texture, std::uint16_t layerNumber) {
    EngineMaterialSentinel = kSentinel;
    material_id = id;
    zbias = 0;
    custom_shader = nullptr;
    mMatchingHashPrev = mMatchingHashNext = nullptr;
    pixel_shader_handle = 1;
    texturesUsedMask = 1;
    layer = layerNumber;
    refcount = 0;
    irreducible = 0;
    sort_type = 2;
    for (int i = 0; i < kPasses; ++i) {
        EngineMaterialTextureDescriptor& pass = texture_list[i];
        // The later passes get the none texture, while texturesUsedMask marks pass 0 alone as in
        // use until RegisterPassTexture adds others.
        SetPassTexture(pass, i == 0 ? texture : EngineTextureManager::NONETEXTURE_HANDLE);
        pass.texture_mode = 5;
        pass.pal_index = 0;
        pass.not_wrapping_u = 1;
        pass.not_wrapping_v = 1;
        pass.mipmapbias = 0.0f;
    }
    RENDERSTATE_BUNDLE& r = rstate;
    r.texturing_enabled = 1;
    r.tiled_projection = 1;
    r.alphablend_enable = 1;
    r.fog_enable = r.antialias_enable = r.fst_mode = r.context = r.fix_fragcontrol = 0;
    r.alpha_mode = BLENDMODE_SRCALPHA;
    r.alpha_func_A = r.alpha_func_B = r.alpha_func_C = r.alpha_func_D = 0;
    r.alpha_func_FIX = 0;
    r.alphatest_enable = 0;
    r.alphatest_method = 5;
    r.alphatest_value = 0x60;
    r.alphatest_fail = 0;
    r.destalphatest_enable = 0;
    r.destalphatest_mode = 1;
    r.zdepthtest_enable = 1;
    r.zdepthtest_method = ZDEPTHTEST_GEQUAL;
    r.zwrite_enable = 1;
    r.ColourClamp = 1;
    r.texture_function = 0;
    r.tcc = 1;
    r.mipmapmethod = r.stencil_mode = r.dstalpha = r.zprepass_hint = 0;
    // Has to agree with alpha_mode above; SetAlphaMode renews the two together for the same
    // reason.
    r.frame_mask = alphamode_framemask_default[BLENDMODE_SRCALPHA];
}

void EngineMaterialManager::Init(QV::Allocator::ITaggedAllocator* mem) {
    if (init) {
        PlatformTrace("EngineMaterialManager::Init() called when already initialised!\n");
        return;
    }
    std::memset(MaterialList, 0, sizeof MaterialList);
    ResetFreeStack();
    std::memset(MatchHashTable, 0, sizeof MatchHashTable);
    // The links need kNone rather than the zero of a memset, which would read as a link to handle
    // 0. LayerHead gets the same treatment in _Clean.
    for (int i = 0; i < kMaxMaterials; ++i) {
        MaterialList_PrevInLayer[i] = MaterialList_NextInLayer[i] = kNone;
        MaterialList_PrevUseOfTex[i] = MaterialList_NextUseOfTex[i] = kNone;
        MaterialGarbageCollectNext[i] = kNone;
    }
    MaterialGarbageCollectHead = kNone;
    Mem = mem;
    Clean();
    init = true;
}

// Forgets all materials at once, whatever their reference counts. The link arrays keep their old
// values, which PushFront overwrites when a handle is used again.
void EngineMaterialManager::_Clean() {
    for (int h = 0; h < kMaxMaterials; ++h) {
        if (MaterialList[h] != nullptr && MaterialList[h]->sort_type != 1) {
            // Lets go of the texture: EngineTextureManager::Clean panics on a texture whose
            // FirstMatUsesTexture is not -1.
            TextureHead(MaterialList[h]->texture_list[0].tex_handle) = kNone;
        }
        MaterialList[h] = nullptr;
    }
    ResetFreeStack();
    for (int l = 0; l < kLayers; ++l) {
        LayerHead[l] = kNone;
        LayerMaterialCount[l] = 0;
    }
    std::memset(MatchHashTable, 0, sizeof MatchHashTable);
    MaterialGarbageCollectHead = kNone;
    NumMaterialsRegistered = 0;
    MaterialList_HWM = 0;
}

void EngineMaterialManager::Clean() {
    _Clean();
    // The order matters: right after _Clean the first registration gets handle 0, the invalid
    // material, and the second handle 1, the copy blit material that the setters below adjust.
    // Layer 111 is the last of the 112.
    static_cast<void>(_Register_Material(EngineTextureManager::INVALIDTEXTURE_HANDLE, 111, 0, 0, nullptr, 0));
    static_cast<void>(_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, 111, 0, 0, nullptr, 0));
    SetAlphaMode(COPYBLIT_MATERIAL_HANDLE, BLENDMODE_COPYRGB);
    SetZWriteEnable(COPYBLIT_MATERIAL_HANDLE, false);
    SetZTestMode(COPYBLIT_MATERIAL_HANDLE, ZDEPTHTEST_ALWAYS);
    SetZCompareEnable(COPYBLIT_MATERIAL_HANDLE, false);
    SetTextureColourComponent(COPYBLIT_MATERIAL_HANDLE, 0);
}

void EngineMaterialManager::Close() {
    if (!init) {
        PlatformTrace("EngineMaterialManager::Close() called before Init() !\n");
        return;
    }
    // _UnRegister_Material takes its handle by reference and overwrites it on release, so the
    // constant needs a local copy.
    std::int16_t copyblit = COPYBLIT_MATERIAL_HANDLE;
    static_cast<void>(_UnRegister_Material(copyblit));
    std::int16_t invalid = INVALID_MATERIAL_HANDLE;
    static_cast<void>(_UnRegister_Material(invalid));  // refused: the invalid material stays to the end
    GarbageCollect();
    _Clean();
    init = false;
}

// The new material starts with one reference, held by the caller. Equal materials are not looked
// for here; that is left to Reduce_Material, once the setters have given the material its final
// state.
std::int16_t EngineMaterialManager::_Register_Material(long tex_handle, unsigned short layerNumber, unsigned long,
                                                       unsigned long flags, const char*, int) {
    // The index also counts handles that are released but not yet collected, so a full table stays
    // full until GarbageCollect runs.
    if (MaterialListIndex >= kHandles) {
        return INVALID_MATERIAL_HANDLE;
    }
    if (layerNumber >= kLayers) {
        PlatformTrace("EngineMaterialManager::_Register_Material - layer %u is beyond the %d layers\n", layerNumber,
                      kLayers);
        return INVALID_MATERIAL_HANDLE;
    }
    const std::int16_t h = MaterialFreeList[MaterialListIndex++];
    // Kept one past the highest handle given out: handle 5 raises a mark of 3 to 6.
    if (MaterialList_HWM < h + 1) {
        MaterialList_HWM = h + 1;
    }
    EngineMaterial& m = Materials[h];
    m.Construct(h, static_cast<std::int32_t>(tex_handle), layerNumber);
    MaterialList[h] = &m;
    m.irreducible = (flags & kIrreducible) != 0 ? 1 : 0;
    // Flags 4 give an irreducible material of sort type 2, flags 5 an irreducible one of sort type
    // 1.
    m.sort_type = (flags & kSortTypeMask) == 0 ? 2 : (flags & kSortTypeMask);
    // Type 1 joins neither list, type 3 only the layer list, and type 2 both. GarbageCollect
    // repeats these tests to unlink, so sort_type must not change while the material is
    // registered.
    if (m.sort_type != 1) {
        PushFront(h, LayerHead[layerNumber], MaterialList_PrevInLayer, MaterialList_NextInLayer);
    }
    if (m.sort_type == 2) {
        std::int16_t& head = TextureHead(static_cast<std::int32_t>(tex_handle));
        PushFront(h, head, MaterialList_PrevUseOfTex, MaterialList_NextUseOfTex);
    }
    // Counts sort type 1 as well, so it can exceed the length of the layer's list.
    ++LayerMaterialCount[layerNumber];
    ++NumMaterialsRegistered;
    ++m.refcount;
    // Taken after Construct, which fills in the texture_id that the bucket is computed from.
    EngineMaterial*& bucket = MatchHashTable[Bucket(m)];
    m.mMatchingHashNext = bucket;
    if (bucket != nullptr) {
        bucket->mMatchingHashPrev = &m;
    }
    bucket = &m;
    return h;
}

// False means refused or still referenced by others, and the caller's handle is then unchanged.
bool EngineMaterialManager::_UnRegister_Material(std::int16_t& handle) {
    EngineMaterial* m = Registered(handle);
    if (m == nullptr || handle == INVALID_MATERIAL_HANDLE || m->refcount == 0) {
        return false;  // an empty slot, the invalid material, or one already on the garbage list
    }
    --m->refcount;
    if (m->refcount > 0) {
        return false;
    }
    // Leaves the match chain now, so that Reduce_Material cannot give out a material about to be
    // freed. The layer and texture lists keep it until GarbageCollect.
    HashRemove(m);
    MaterialGarbageCollectNext[handle] = MaterialGarbageCollectHead;
    MaterialGarbageCollectHead = handle;
    handle = INVALID_MATERIAL_HANDLE;
    return true;
}

// Undoes for each waiting handle what registration did, apart from the match chain, which
// _UnRegister_Material has already left. Until this runs, the layer lists still contain the
// released materials.
void EngineMaterialManager::GarbageCollect() {
    long collected = 0;
    for (std::int16_t h = MaterialGarbageCollectHead; h != kNone;) {
        // Read before the link is cleared, or the walk would end after one material.
        const std::int16_t next = MaterialGarbageCollectNext[h];
        MaterialGarbageCollectNext[h] = kNone;
        EngineMaterial& m = Materials[h];
        if (m.sort_type != 1) {
            Unlink(h, LayerHead[m.layer], MaterialList_PrevInLayer, MaterialList_NextInLayer);
        }
        if (m.sort_type == 2) {
            Unlink(h, TextureHead(m.texture_list[0].tex_handle), MaterialList_PrevUseOfTex, MaterialList_NextUseOfTex);
        }
        MaterialList[h] = nullptr;
        if (h + 1 == MaterialList_HWM) {
            --MaterialList_HWM;  // only by one, even when the handle below is free too
        }
        // The handle collected last lies on top of the stack and is the next one given out.
        MaterialFreeList[--MaterialListIndex] = h;
        --LayerMaterialCount[m.layer];
        ++collected;
        h = next;
    }
    MaterialGarbageCollectHead = kNone;
    NumMaterialsRegistered -= collected;
}

// The byte comparison is stricter than comparing values: a mipmap bias of 0.0f and one of -0.0f do
// not match. Such a miss costs a shared record but does not change what is drawn.
bool EngineMaterialManager::MaterialMatch(const EngineMaterial* a, const EngineMaterial* b) {
    return a->layer == b->layer && a->texturesUsedMask == b->texturesUsedMask && a->sort_type == b->sort_type &&
           std::memcmp(&a->rstate, &b->rstate, sizeof a->rstate) == 0 &&
           std::memcmp(a->texture_list, b->texture_list, sizeof a->texture_list) == 0 &&
           a->pixel_shader_handle == b->pixel_shader_handle && a->zbias == b->zbias;
}

// Call it when the setters are done: a setter used on the returned handle afterwards changes the
// material for everyone who shares it.
std::int16_t EngineMaterialManager::Reduce_Material(std::int16_t id) {
    EngineMaterial* m = Registered(id);
    if (m == nullptr || m->irreducible != 0) {
        return id;
    }
    for (EngineMaterial* c = MatchHashTable[Bucket(*m)]; c != nullptr; c = c->mMatchingHashNext) {
        // A material whose count would wrap cannot take one more reference.
        if (c != m && c->refcount < kMaxRefcount && MaterialMatch(c, m)) {
            // Works on a copy, because a release overwrites its argument. If id has further
            // references, its material stays registered for them and only this one moves to c.
            std::int16_t dropped = id;
            static_cast<void>(_UnRegister_Material(dropped));
            ++c->refcount;
            return c->material_id;
        }
    }
    return id;
}

const EngineMaterial* EngineMaterialManager::Find(std::int16_t handle) {
    return Registered(handle);
}

void EngineMaterialManager::RegisterPassTexture(std::int16_t handle, long texture, unsigned long pass) {
    if (pass >= EngineMaterial::kPasses) {
        OSPanic(__FILE__, __LINE__, "EngineMaterialManager::RegisterPassTexture - pass %lu of 8", pass);
    }
    EngineMaterialTextureDescriptor* p = Pass(handle, pass);
    if (p == nullptr) {
        return;
    }
    SetPassTexture(*p, static_cast<std::int32_t>(texture));
    p->pal_index = 0;
    p->mipmapbias = 0.0f;
    // Marks the pass as used: adding pass 3 to a new material turns the mask from 1 into 9.
    Materials[handle].texturesUsedMask |= 1u << pass;
}

// Replaces any mask set through SetFramemask, so a special mask has to be set after the mode. A
// mode outside the table is ignored, because it also indexes the default masks.
void EngineMaterialManager::SetAlphaMode(std::int16_t handle, std::uint32_t mode) {
    EngineMaterial* m = Record(handle);
    if (m != nullptr && mode < BLENDMODE_NUM_MODES) {
        m->rstate.alpha_mode = mode;
        m->rstate.frame_mask = alphamode_framemask_default[mode];
    }
}

void EngineMaterialManager::SetTextureMode(std::int16_t handle, std::uint32_t mode) {
    EngineMaterial* m = Record(handle);
    if (m == nullptr) {
        return;
    }
    // Runs up to the highest used pass and includes unused ones below it: with mask 5, passes 0, 1
    // and 2 all get the mode.
    for (int pass = 0; pass < EngineMaterial::kPasses && (m->texturesUsedMask >> pass) != 0; ++pass) {
        m->texture_list[pass].texture_mode = mode;
    }
}

void EngineMaterialManager::SetTextureMode(std::int16_t handle, std::uint32_t mode, unsigned long pass) {
    if (EngineMaterialTextureDescriptor* p = Pass(handle, pass)) {
        p->texture_mode = mode;
    }
}

// Bit 0 of wrap stands for u and bit 1 for v, and the record stores the opposite. A wrap of 2
// gives not_wrapping_u 1 and not_wrapping_v 0, which GetIsWrapping turns back into 2.
void EngineMaterialManager::SetIsWrapping(std::int16_t handle, unsigned short wrap, unsigned long pass) {
    if (EngineMaterialTextureDescriptor* p = Pass(handle, pass)) {
        p->not_wrapping_u = (wrap & 1u) == 0 ? 1 : 0;
        p->not_wrapping_v = (wrap & 2u) == 0 ? 1 : 0;
    }
}

unsigned long EngineMaterialManager::GetIsWrapping(std::int16_t handle, unsigned long pass) {
    const EngineMaterialTextureDescriptor* p = Pass(handle, pass);
    if (p == nullptr) {
        return 0;
    }
    return (p->not_wrapping_u == 0 ? 1u : 0u) | (p->not_wrapping_v == 0 ? 2u : 0u);
}

void EngineMaterialManager::SetMipMapBias(std::int16_t handle, float bias, unsigned long pass) {
    if (EngineMaterialTextureDescriptor* p = Pass(handle, pass)) {
        p->mipmapbias = bias;
    }
}

void EngineMaterialManager::SetTest(std::int16_t handle, char alphaTest, char method, char value, char fail,
                                    char destAlphaTest, char destAlphaMode, char depthTest, char zdepthtest_method) {
    EngineMaterial* m = Record(handle);
    if (m == nullptr) {
        return;
    }
    RENDERSTATE_BUNDLE& r = m->rstate;
    r.alphatest_enable = static_cast<std::uint32_t>(alphaTest);
    r.alphatest_method = static_cast<std::uint32_t>(method);
    // Goes through an unsigned byte, so that a value above 127 is not sign-extended where char is
    // signed.
    r.alphatest_value = static_cast<std::uint8_t>(value);
    r.alphatest_fail = static_cast<std::uint32_t>(fail);
    r.destalphatest_enable = static_cast<std::uint32_t>(destAlphaTest);
    r.destalphatest_mode = static_cast<std::uint32_t>(destAlphaMode);
    // Depth testing stays enabled even when depthTest is 0; the method ZDEPTHTEST_ALWAYS then lets
    // everything pass. This also undoes an earlier SetZCompareEnable(false).
    r.zdepthtest_enable = 1;
    r.zdepthtest_method = depthTest != 0 ? static_cast<std::uint32_t>(zdepthtest_method) : ZDEPTHTEST_ALWAYS;
}

namespace {
// Holds the handle check for the one-field setters below. The change runs before this returns, so
// their lambdas may capture parameters by reference.
template <typename Apply>
void Change(std::int16_t handle, Apply apply) {
    if (EngineMaterial* m = Record(handle)) {
        apply(*m);
    }
}
}  // namespace

void EngineMaterialManager::SetZWriteEnable(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.zwrite_enable = on; });
}
void EngineMaterialManager::SetZTestMode(std::int16_t h, std::uint32_t method) {
    Change(h, [&](EngineMaterial& m) { m.rstate.zdepthtest_method = method; });
}
void EngineMaterialManager::SetZBias(std::int16_t h, std::int16_t bias) {
    Change(h, [&](EngineMaterial& m) { m.zbias = bias; });
}
void EngineMaterialManager::SetZCompareEnable(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.zdepthtest_enable = on; });
}
void EngineMaterialManager::SetDestAlphaTestEnable(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.destalphatest_enable = on; });
}
void EngineMaterialManager::SetTextureColourComponent(std::int16_t h, std::uint32_t tcc) {
    Change(h, [&](EngineMaterial& m) { m.rstate.tcc = tcc; });
}
void EngineMaterialManager::SetTiledProjection(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.tiled_projection = on; });
}
void EngineMaterialManager::SetTexturingEnable(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.texturing_enabled = on; });
}
void EngineMaterialManager::SetAlphaBlendEnable(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.alphablend_enable = on; });
}
void EngineMaterialManager::SetFramemask(std::int16_t h, unsigned int mask) {
    Change(h, [&](EngineMaterial& m) { m.rstate.frame_mask = mask; });
}
void EngineMaterialManager::SetAlphaTest(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.alphatest_enable = on; });
}
void EngineMaterialManager::SetAlphaTest_Value(std::int16_t h, unsigned char value) {
    Change(h, [&](EngineMaterial& m) { m.rstate.alphatest_value = value; });
}
void EngineMaterialManager::SetAlphaTest_Method(std::int16_t h, std::uint32_t method) {
    Change(h, [&](EngineMaterial& m) { m.rstate.alphatest_method = method; });
}
// While this is on, Reduce_Material returns the material's own handle and does not look for an
// equal one.
void EngineMaterialManager::SetIrreducible(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.irreducible = on; });
}
void EngineMaterialManager::SetDstAlpha(std::int16_t h, bool on) {
    Change(h, [&](EngineMaterial& m) { m.rstate.dstalpha = on; });
}
void EngineMaterialManager::SetPixelShader(std::int16_t h, unsigned long shader) {
    Change(h, [&](EngineMaterial& m) { m.pixel_shader_handle = static_cast<std::uint32_t>(shader); });
}
// Zero means a handle outside the table; a newly registered material reads 1, the value from
// Construct.
unsigned long EngineMaterialManager::GetPixelShader(std::int16_t h) {
    const EngineMaterial* m = Record(h);
    return m != nullptr ? m->pixel_shader_handle : 0;
}
