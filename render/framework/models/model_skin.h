// Skins: models drawn deformed by a skeleton whose bones and blend-shape weights come from value
// channels, with a bone palette built per frame; subordinate skins share a parent's skeleton.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "framework/modules/module.h"
#include "framework/modules/module_names.h"
#include "render/framework/lights/light.h"
#include "render/framework/memory/slot_allocator.h"
#include "render/framework/models/model_render.h"
#include "render/framework/models/render_types.h"
#include "render/framework/scubi/rfw_types.h"
#include "render/framework/visibility/visibility.h"

// Declares drawable skins in two kinds, with a manager that owns their lists. Both kinds share a
// base holding the model, its asset client and the tables that map model bones and blend weights
// to the reader's. A full skin has readers for its bones, weights and locators and keeps the
// results of its update; a subordinate has none and is handed bones when updated. The manager's
// drawing entry point is Render, since its RenderUpdate does nothing. Every skin carries a single
// pair of links, so it can sit in the visible list or the hidden list but not in both.
class cScubiReader;
class cModelSkin;
class cModelSkinBase;
struct sRenderView;

class cModelSkinAsset final : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // A relocation runs the whole load path again with no OnUnLoad in between, so OnLoad has to
    // cope with being called on a skin that is already set up.
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) override { OnLoad(data, size, id); }

    cModelSkinBase* mpSkinBase = nullptr;
    cModelSkin* mpSkin = nullptr;
    // Holds the address of a reader pointer rather than the reader, so a reader that is swapped
    // later is seen through it without touching this field.
    cScubiReader** mpScubiBoneReader = nullptr;  // the renderer identity
};

class cModelSkinBase {
public:
    static constexpr std::uint8_t kNullWeight = 63;
    // CanonicalName takes a reference to an array of exactly 32 chars, 31 plus the terminator, so
    // a buffer of another size does not compile. By its rules "l_arm-01" gives "L_ARM01".
    static constexpr std::size_t kCanonicalChars = 31;

    void InitBase();
    void DeInitBase();
    // The bone name with a-z raised, A-Z, 0-9 and '_' kept and everything else dropped.
    static void CanonicalName(const char* name, char (&out)[kCanonicalChars + 1]);
    bool BuildBoneMappingTable(const ModelFile::SBoneMapping* map, cScubiReader* reader, bool allowMismatch);
    bool BuildBlendShapeMappingTable(const ModelFile::FileGeomModelGroup* model, cScubiReader* reader);
    [[nodiscard]] const ModelFile::SBoneMapping* BoneMap() const;
    // Palette entry i of the real bones, then every blended combination; false without a bone map.
    bool BuildBoneMatrices(const cSkinBones& bones, BonePalettes& palettes) const;

    cModelRender mModel;
    cModelRender* mpFadeModel = nullptr;
    cModelSkinAsset mAsset;
    // Nonzero is what IsBoneRemapValid reports. GetBoneRemap does not look at it, so a caller has
    // to test it separately before relying on the table.
    std::uint16_t mResolvedFlag = 0;
    std::uint16_t mMismatchFlag = 0;
    // Zero-filled at the start, so an entry not yet written looks the same as a real mapping to
    // index 0. GetBoneRemap repeats the size 128 as a literal; change both together.
    std::uint8_t mIdxRemap[128] = {};
    std::uint8_t mIdxBlendRemap[64] = {};
    std::uint32_t mHiddenFlag = 0;
};

// Declared ahead because cModelSkin keeps a pointer to its subordinates, while their class is
// defined after it.
class cModelSkinSubordinate;

class cModelSkin final : public cModelSkinBase {
public:
    void Init();
    void DeInit();
    void SetNode(const char* node, const char* bones, const char* blendShapes, const cTime& time);
    void SetClipLocator(const char* group, const char* name, const cTime& time);
    void SetLightLocator(const char* group, const char* name, const cTime& time);
    void SetShadowLocator(const char* group, const char* name, const cTime& time);
    void ValidateModelSettings();
    // This frame's bones, weights, placements and bounds; false when the skin is not to be drawn.
    bool Update(cSkinBlendShapes& out, cSkinBlendShapes& in, bool updateLight, bool updateShadow, const cTime& time);
    bool BuildRigidMatrices(const cSkinBones& bones, cMatrix* out) const;

    cScubiReader* mpScubiBoneReader = nullptr;
    cScubiReader* mpScubiBlendShapeReader = nullptr;
    cScubiReader* mpClipLocatorReader = nullptr;
    cScubiReader* mpLightLocatorReader = nullptr;
    cScubiReader* mpShadowLocatorReader = nullptr;
    std::uint16_t mAnimateFlag = 1;
    std::uint16_t mRigidAnimationFlag = 0;
    std::uint32_t mRGBA = 0x80808080;
    long mBaseLayer = 0;
    std::uint32_t mWorldIndex = 0;
    float mFadeLevel = 0.0f;
    float mClipScale = 1.0f;
    float mShadowLevel = 1.0f;
    std::uint32_t mLightSet = cLight::LIGHTSET_GLOBAL;
    const char* mpGroupName = nullptr;
    const char* mpNodeName = nullptr;
    std::int32_t mLightingType = eLIT;  // skins: eNONE, eFLAT, eLIT
    eShadowType mShadowType = eNOSHADOW;
    cSceneLights mSceneLights{};
    // Points at bones held elsewhere and is null until set; the skin can't write through it.
    const cSkinBones* mpCurrBones = nullptr;
    cMatrix mCurrClipLocation{};
    cBound mCurrClipBounds{};
    cMatrix mCurrLightLocation{};
    cMatrix mCurrShadowLocation{};
    cSkinBlendShapes mCurrBlends{};
    cSkinBlendShapes mCurrAnimBlends{};
    cVector mLastLightUpdatePosition{0, 0, 0, 0};
    // Starts as a unit vector pointing down -Y rather than as zero, so it is a usable direction
    // before the first shadow update has stored one.
    cVector mLastShadowDir{0, -1, 0, 0};
    float mLastShadowLevel = 0.0f;
    std::int32_t mLightUpdateCounter = 0;
    Visibility::CellMask mLastKnownCellMask{};
    Visibility::CellMask mLightCellMask{};
    // These links serve both mpSkins and mpHiddenSkins. A skin must be unlinked from one list
    // before it is linked into the other, or the neighbours in the old list are left pointing into
    // the new one.
    cModelSkin* mpNext = nullptr;
    cModelSkin* mpPrev = nullptr;
    // Head of the chain of attached subordinates, which continues through their own mpNext and
    // mpPrev.
    cModelSkinSubordinate* mpSubordinates = nullptr;
};

// A skin that borrows its skeleton. It inherits its own remap tables from the base, so its model
// may number bones differently from the parent's while both read the same bones.
class cModelSkinSubordinate final : public cModelSkinBase {
public:
    void AttachParent(cModelSkin* parent);
    void DetachParent();
    bool Update(const cSkinBones& bones, cSkinBlendShapes& out, const cTime& time);

    cModelSkinSubordinate* mpNext = nullptr;
    cModelSkinSubordinate* mpPrev = nullptr;
    cModelSkin* mpParent = nullptr;
    // Stored by value in each subordinate, whereas a full skin has no such member and DrawSkin
    // receives its palette as an argument.
    BonePalettes mBonePalettes{};
};

class cModelSkinManager final : public iModule {
public:
    static constexpr std::uint32_t kSlots = 64;
    static constexpr std::uint32_t kMaxDrawn = 256;
    // These tunables are inline and not const, so they can be changed while running and need no
    // definition in a source file.
    static inline std::int32_t sModelSkinLightUpdateInterval = 100;
    static inline std::int32_t sModelSkinFXLightUpdateInterval = 1;
    // Meant for comparison with a squared length, which avoids a square root: 1e-5 corresponds to
    // a move of about 0.0032 units.
    static inline float sModelSkinLightUpdateThresholdDistanceSquared = 1e-5f;
    // Not inline, because the class is still incomplete at this point; exactly one source file has
    // to define it.
    static cModelSkinManager mSingleton;

    [[nodiscard]] const char* GetpModuleName() const override { return ModuleNames::kModelSkins; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult RenderUpdate(sRenderScene&, const cTime&) override { return eCALL_SUCCESS; }
    eCallResult Render(sRenderView& view, const cTime& time) override;

    // name points at the model's resource identifier (its first word the asset identifier).
    cModelSkin* Create(const void* name, long baseLayer);
    cModelSkinSubordinate* CreateSubordinate(const void* identifier, cModelSkin* parent, const void* modelName);
    // The pointer's static type picks the overload, so a bare nullptr is ambiguous and won't
    // compile.
    void Destroy(cModelSkin* skin);
    void Destroy(cModelSkinSubordinate* subordinate);

    // Needs the manager instance, unlike the overload for subordinates, which only stores the flag
    // and so can be static.
    void SetHiddenFlag(cModelSkin* skin, std::uint32_t flag);
    static void SetHiddenFlag(cModelSkinSubordinate* s, std::uint32_t flag) {
        if (s != nullptr) {
            s->mHiddenFlag = flag;
        }
    }
    static void SetRigidAnimationFlag(cModelSkin* s, bool on);
    static void SetWorldIndex(cModelSkin* s, std::uint32_t index);
    static void SetFadeLevel(cModelSkin* s, float level);
    static void SetShadowLevel(cModelSkin* s, float level);
    static void SetLightingType(cModelSkin* s, std::int32_t type);
    static void SetShadowType(cModelSkin* s, std::int32_t type);
    // The cells the skin was last seen in, or null for no skin.
    [[nodiscard]] static const Visibility::CellMask* GetCellMask(const cModelSkin* s) {
        return s != nullptr ? &s->mLastKnownCellMask : nullptr;
    }
    static void SetNode(cModelSkin* s, const char* node, const char* bones, const char* blendShapes, const cTime& t);
    static void SetClipLocator(cModelSkin* s, const char* group, const char* name, const cTime& t);
    static void SetLightLocator(cModelSkin* s, const char* group, const char* name, const cTime& t);

    [[nodiscard]] static const char* GetBoneName(const cModelSkinBase* s, std::uint32_t i);
    // Returns 0 for a null skin or an index of 128 and above, which can't be told from a bone
    // mapped to 0. Index 127 reads the last entry; 128 gives 0.
    [[nodiscard]] static std::uint8_t GetBoneRemap(const cModelSkinBase* s, std::uint32_t i) {
        return s != nullptr && i < 128 ? s->mIdxRemap[i] : 0;
    }
    [[nodiscard]] static bool IsBoneRemapValid(const cModelSkinBase* s) {
        return s != nullptr && s->mResolvedFlag != 0;
    }
    [[nodiscard]] static std::uint32_t GetNumBones(const cModelSkinBase* s);
    // The model-to-bone (inverse bind) matrix of model bone i; false out of range or without a bone map.
    [[nodiscard]] static bool GetModelToBone(const cModelSkinBase* s, std::uint32_t i, cMatrix& out);
    [[nodiscard]] static std::uint32_t GetMorphTargets(const cModelSkin* s);
    // Accepts either kind of skin through the base. The result points inside the skin, so it is
    // valid only while the skin exists.
    [[nodiscard]] static cModelRender* GetpModel(cModelSkinBase* s) { return s != nullptr ? &s->mModel : nullptr; }

    // Gives the head of the mpSkins list, to be walked through mpNext; skins in mpHiddenSkins are
    // not reached this way.
    [[nodiscard]] cModelSkin* Skins() const { return mpSkins; }

    std::uint32_t mBlobColour = 0x80808080;
    std::uint32_t mSilhouetteColour = 0x40000000;
    float mMipmapBias = 0.0f;

private:
    void DrawSkin(sRenderView& view, cModelSkin& skin, cMatrix* palette);
    // The head is passed by reference so that removing the first skin can move it; the same
    // function works for either list.
    static void UnlinkSkin(cModelSkin*& head, cModelSkin* skin);
    static void LinkSkin(cModelSkin*& head, cModelSkin* skin);

    cModelSkin* mpSkins = nullptr;
    cModelSkin* mpHiddenSkins = nullptr;
    cSlotAllocator mAllocator;
    QV::Allocator::ITaggedAllocator* mpBaseAllocator = nullptr;
};
