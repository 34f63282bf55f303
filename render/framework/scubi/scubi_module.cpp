/*
 * Sets up the value channels before use and takes them down again. PreInit stores the allocator,
 * makes the root node, registers the built-in types and then the render types, and finally
 * attaches a converter between two of them. PostDeInit undoes this with the converter first and
 * the root last. The types made here are kept in two slot arrays, so that shutdown can release
 * them.
 */
#include "render/framework/scubi/scubi_module.h"

#include "render/framework/scubi/rfw_types.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_default_types.h"
#include "render/framework/scubi/scubi_memory.h"

cScubiDefaultTypes cScubiDefaultTypes::mSingleton;
cScubiModule gScubiModule;

eCallResult cScubiModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    // Must precede the calls below, since scubi::Alloc returns null while this is unset.
    SCUBI::mpAllocator = allocator;
    if (cScubiNode* root = scubi::SmallNew<cScubiNode>(); root != nullptr) {
        root->Init("ROOT");
        root->mRefCount = 1;
        SCUBI::mpRoot = root;
    }

    struct Default {
        const char* mName;
        unsigned long mSize;
        const sScubiMember* mMembers;
        const iScubiInterpolator* mInterpolator;
        const iScubiTypeDumper* mDumper;
    };
    // The row order fixes the slot in mpTypes, from 0 for S8 to 9 for cVector. The compound types
    // have members but no dumper.
    const Default defaults[] = {
        {"S8", 1, nullptr, &gScubiType_S8, &gScubiTypeDumper_S8},
        {"U8", 1, nullptr, &gScubiType_U8, &gScubiTypeDumper_U8},
        {"S16", 2, nullptr, &gScubiType_S16, &gScubiTypeDumper_S16},
        {"U16", 2, nullptr, &gScubiType_U16, &gScubiTypeDumper_U16},
        {"S32", 4, nullptr, &gScubiType_S32, &gScubiTypeDumper_S32},
        {"U32", 4, nullptr, &gScubiType_U32, &gScubiTypeDumper_U32},
        {"FP32", 4, nullptr, &gScubiType_FP32, &gScubiTypeDumper_FP32},
        {"cMatrix", 64, gScubiMembers_cMatrix, &gScubiType_cMatrix, nullptr},
        {"cQuat", 16, gScubiMembers_cQuat, &gScubiType_cQuat, nullptr},
        {"cVector", 16, gScubiMembers_cVector, &gScubiType_cVector, nullptr},
    };
    cScubiDefaultTypes& slots = cScubiDefaultTypes::mSingleton;
    slots.mpAllocator = allocator;
    int slot = 0;
    for (const Default& d : defaults) {
        slots.mpTypes[slot++] = SCUBI::TypeCreate(d.mName, d.mMembers, d.mSize, d.mInterpolator, d.mDumper);
    }

    using namespace nRenderFrameWorkTypes;
    mpTypes[0] =
        SCUBI::TypeCreate("cSkinBones", mSkinBonesMembers, sizeof(cSkinBones), &mSkinBonesInterpolator, nullptr);
    mpTypes[1] = SCUBI::TypeCreate("cSkinBlendShapes", mSkinBlendShapesMembers, sizeof(cSkinBlendShapes),
                                   &mSkinBlendShapesInterpolator, nullptr);
    mpTypes[2] = SCUBI::TypeCreate("sCameraUpdate", mCameraUpdateMembers, sizeof(sCameraUpdate),
                                   &mCameraUpdateInterpolator, nullptr);
    // Names both types, so it comes after they have been created.
    SCUBI::TypeConverterAttach(&mSkinBonesMatrixConverter, "cSkinBones", "cMatrix");
    gScubiDbgDumper.Init(allocator);
    return eCALL_SUCCESS;
}

eCallResult cScubiModule::PostDeInit() {
    using namespace nRenderFrameWorkTypes;
    SCUBI::TypeConverterDetach(&mSkinBonesMatrixConverter);
    // Taken by reference, so that the slot itself is cleared and keeps no pointer to a released
    // type.
    for (cScubiType*& type : mpTypes) {
        SCUBI::TypeUnRegister(type);
        type = nullptr;
    }
    for (cScubiType*& type : cScubiDefaultTypes::mSingleton.mpTypes) {
        SCUBI::TypeUnRegister(type);
        type = nullptr;
    }
    if (SCUBI::mpRoot != nullptr) {
        SCUBI::mpRoot->DeInit();
        // Matches the SmallNew in PreInit. The root may be null here if no block was free then.
        scubi::SmallFree(SCUBI::mpRoot);
        SCUBI::mpRoot = nullptr;
    }
    return eCALL_SUCCESS;
}
