// GROPERS: the one registry that brings attached gropers, attached bind groups and the model textures that
// the model renderer registers (texture slots) together, whatever order they arrive in. A bind group that
// applies to a slot gives it an instance, which holds one shader-core material per texture of every state's
// groper, through the installed renderer.
#pragma once
#include <cstdint>

#include "effects/gropers/groper_records.h"
#include "effects/gropers/groper_renderer.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"

struct cGroperInstance;

// One texture slot.
struct cGroperMaterial {
    std::int32_t mRefCount;
    std::uint32_t mTextureNameHash;
    const char* mpGroupName;   // not owned
    const void* mpInstanceID;  // the registering model instance, as the renderer knows it
    std::uint32_t mFlags;      // bit 0: a pre-pass material; the other bits are the caller's
    std::int32_t mLayer;
    std::int32_t mType;
    std::uint32_t mBaseMaterialHandle;
    std::uint32_t mBaseTextureHandle;
    std::uint32_t mPrePassMaterialHandle;
    std::int32_t mZBias;
    float mMipMapBias;
    cGroperInstance* mpGroperInstance;

    void Init();
};

// Per binding of an instance. Links are console addresses: controls live in small blocks.
struct cGroperControl {
    std::uint32_t mValue;
    std::uint32_t mValueOld;
    float mBlendTime;
    cTime mValueChangeTime;
    cTime mValueOldTime;
    std::uint32_t mpBinding;
    std::uint32_t mpInstanceHandle;
    std::uint32_t mpLocatorHandle;
    std::uint32_t mpProjectionHandle;
    std::uint32_t mSeed;
    std::uint32_t mppMaterialHandles;  // one handle array address per state of the binding

    void Init();  // clears every field and takes the next seed
    [[nodiscard]] std::uint32_t* StateHandles() const;
    [[nodiscard]] std::uint32_t* Handles(std::uint32_t state) const;
};
static_assert(sizeof(cGroperControl) == 44);

struct cGroperInstance {
    std::uint32_t mpMaterial;   // the slot index
    std::uint32_t mpControls;   // console address of one control per binding
    std::uint32_t mpBindGroup;  // console address
    std::uint32_t mpNext;       // console address, the group's next instance

    [[nodiscard]] cGroperControl* Controls() const;
    [[nodiscard]] Groper::Bin::cGroperBindGroup* BindGroup() const;
};

class GROPERS {
public:
    using cGroper = Groper::Bin::cGroper;
    using cGroperPass = Groper::Bin::cGroperPass;
    using cGroperBindGroup = Groper::Bin::cGroperBindGroup;
    using cGroperBinding = Groper::Bin::cGroperBinding;
    using cGroperState = Groper::Bin::cGroperState;

    static constexpr std::uint32_t kMaterialCount = 5632;  // slot 0 is never handed out: 0 means none
    static constexpr std::uint32_t kActiveWords = kMaterialCount / 32;

    static void AppInit(QV::Allocator::ICoreAllocator* allocator);
    static void AppDeInit();
    static void SetpRenderer(iGroper* renderer) { mpRenderer = renderer; }

    [[nodiscard]] static cGroper* GroperFind(std::uint32_t hash);
    static void GroperAttach(cGroper* groper);
    static void GroperDetach(cGroper* groper);
    static void BindGroupAttach(cGroperBindGroup* group);
    static void BindGroupDetach(cGroperBindGroup* group);

    // The slot of a model texture (0 when none is free); flags bit 0 asks for a pre-pass material.
    static std::uint16_t TextureRegister(const char* texture, const char* group, std::int32_t layer, std::int32_t type,
                                         std::uint32_t flags, const void* instanceId, float bias, bool flag);
    static void TexturePostRegister(std::uint16_t slot);
    static void TextureUnRegister(std::uint16_t slot);

    static cGroperInstance* InstanceCreate(std::uint16_t slot, cGroperBindGroup* group, bool postRegister);
    static void InstanceDestroy(cGroperInstance* instance);

    static void GroperTexturesLoad(cGroper* groper);
    static void GroperTexturesUnLoad(cGroper* groper);
    [[nodiscard]] static std::uint32_t* GroperMaterialsLoad(const cGroper* groper, const cGroperMaterial& slot);
    static void GroperMaterialsUnLoad(const cGroper* groper, std::uint32_t* handles);
    static void GroperMaterialsPostRegister(const cGroper* groper, std::uint32_t* handles, std::uint32_t& base);
    [[nodiscard]] static std::uint16_t TextureGetFree();

    // The number of textures over every pass of a groper.
    [[nodiscard]] static std::uint32_t GetTextureCount(const cGroper* groper);

    static QV::Allocator::ICoreAllocator* mpAllocator;
    static iGroper* mpRenderer;
    static cGroper* mpGropers;
    static cGroperBindGroup* mpBindGroups;
    static cGroperMaterial mMaterials[kMaterialCount];
    static std::uint32_t mMaterialActiveFlags[kActiveWords];
    static std::uint32_t mMaterialIndexLast;
    static std::uint32_t mDisabledFlag;

private:
    static std::uint32_t mMaterialsReached;  // one past the highest slot written since the last AppInit

    static cGroperMaterial& Slot(std::uint32_t index) {
        mMaterialsReached = index < mMaterialsReached ? mMaterialsReached : index + 1;
        return mMaterials[index];
    }
    static cGroperBindGroup* BindGroupForSlot(const cGroperMaterial& slot);
    [[nodiscard]] static bool IsActive(std::uint32_t slot) {
        return (mMaterialActiveFlags[slot / 32] & (1u << (slot % 32))) != 0;
    }
};
