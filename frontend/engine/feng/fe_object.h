// Front-end objects: the elements of a package, each with an animatable data block, scripts, response
// lists and a flag word the engine's input, navigation and rendering consult.
#pragma once
#include <cstdint>
#include <cstring>

#include "effects/pyra_instance.h"
#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_list.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/feng/fe_response.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/feng/fe_wide_string.h"

class FEPackage;
class FEGameInterface;
struct FERenderObject;

enum FEObjType : std::uint32_t {
    FE_None = 0,
    FE_Image = 1,
    FE_String = 2,
    FE_Model = 3,
    FE_List = 4,
    FE_Group = 5,
    FE_CodeList = 6,
    FE_Movie = 7,
    FE_Effect = 8,
    FE_ColoredImage = 9,
    FE_AnimImage = 10,
    FE_SimpleImage = 11,
    FE_MultiImage = 12,
    FE_NitroCell = 13,
    FE_UserMin = 0x100,  // game code's own types; the setters leave them alone
};

namespace FEObjFlags {
inline constexpr std::uint32_t kNoVerticalNav = 0x00001000u;
inline constexpr std::uint32_t kNoHorizontalNav = 0x00002000u;
inline constexpr std::uint32_t kPixelAccurateHit = 0x00004000u;
inline constexpr std::uint32_t kTakesPointer = 0x00020000u;
inline constexpr std::uint32_t kNoAutoNav = 0x00080000u;
inline constexpr std::uint32_t kContentChanged = 0x00400000u;
inline constexpr std::uint32_t kColorAnimating = 0x00800000u;
inline constexpr std::uint32_t kTrackAnimating = 0x01000000u;
inline constexpr std::uint32_t kDirty = 0x02000000u;
inline constexpr std::uint32_t kChangeBits = 0x03C00000u;
inline constexpr std::uint32_t kDisabled = 0x04000000u;
inline constexpr std::uint32_t kIgnoresPointer = 0x08000000u;
inline constexpr std::uint32_t kButton = 0x10000000u;
inline constexpr std::uint32_t kHidden = 0x80000000u;
}  // namespace FEObjFlags

// Byte offsets of the data-block values, and the block sizes.
inline constexpr std::uint32_t kFEObjDataSize = 68;
inline constexpr std::uint32_t kFEImageDataSize = 84;
inline constexpr std::uint32_t kFEColoredImageDataSize = 148;
[[nodiscard]] std::uint32_t FEGetDataOffset(std::uint32_t index);

class FEObject;
using FEObjectDestructorCallback = void (*)(FEObject* object);

class FEObject : public FEMinNode {
public:
    FEObject();
    FEObject(const FEObject& other, bool bReference);
    FEObject& operator=(const FEObject&) = delete;
    ~FEObject() override;

    // Null when the heap refuses; the clone is tagged by class.
    [[nodiscard]] virtual FEObject* Clone(bool bReference);

    static inline std::uint32_t SysGUID = 1;  // the engine-wide object counter
    static inline FEObjectDestructorCallback pDestructorCallback = nullptr;

    void SetName(const char* name);
    bool SetDataSize(std::uint32_t size);  // false when no block can be had (the object then has none)
    // The data block's bytes [offset, offset + size), or null when they lie outside it.
    [[nodiscard]] std::uint8_t* DataAt(std::uint32_t offset, std::uint32_t size);
    [[nodiscard]] const std::uint8_t* DataAt(std::uint32_t offset, std::uint32_t size) const;

    [[nodiscard]] FEScript* FindScript(std::uint32_t id) const;
    [[nodiscard]] FEMessageResponse* FindResponse(std::uint32_t msgID) const;
    [[nodiscard]] std::uint8_t* GetObjData() const { return pData; }
    [[nodiscard]] FEObject* GetNext() const { return static_cast<FEObject*>(next); }
    [[nodiscard]] std::uint32_t GetDataOffset(std::uint32_t index) const { return FEGetDataOffset(index); }

    [[nodiscard]] FEVector3 GetPosition() const { return Get<FEVector3>(28); }
    [[nodiscard]] FEVector3 GetSize() const { return Get<FEVector3>(56); }
    [[nodiscard]] FEVector3 GetPivot() const { return Get<FEVector3>(16); }
    [[nodiscard]] FEQuaternion GetRotation() const { return Get<FEQuaternion>(40); }
    [[nodiscard]] FEColor GetColor() const { return Get<FEColor>(0); }
    void GetTrackValue(std::uint32_t index, FEVector3& out) const { out = Get<FEVector3>(FEGetDataOffset(index)); }
    void GetTrackValue(std::uint32_t index, FEColor& out) const { out = Get<FEColor>(FEGetDataOffset(index)); }

    void SetPosition(const FEVector3& v, bool bRelative);
    void SetSize(const FEVector3& v, bool bRelative);
    void SetPivot(const FEVector3& v, bool bRelative);
    void SetColor(const FEColor& c, bool bRelative);
    void SetRotation(const FEQuaternion& q, bool bRelative);
    void SetUpperLeftUV(const FEVector2& v);
    void SetLowerRightUV(const FEVector2& v);
    void SetTrackValue(std::uint32_t index, const FEVector2& v, bool bRelative);
    void SetTrackValue(std::uint32_t index, const FEVector3& v, bool bRelative);
    void SetTrackValue(std::uint32_t index, const FEColor& c, bool bRelative);

    void SetCurrentScript(FEScript* script);
    void SetScript(FEScript* script, bool bForce);
    void SetScript(std::uint32_t id, bool bForce) { SetScript(FindScript(id), bForce); }
    void SetupMoveToTracks();

    std::uint32_t GUID = 0;
    std::uint32_t NameHash = 0;
    std::uint32_t Type = FE_None;
    std::uint32_t Flags = 0;
    std::uint16_t RenderContext = 0;
    std::uint16_t ResourceIndex = 0;
    std::uint32_t Handle = 0;
    std::uint32_t UserParam = 0;
    std::uint32_t HitAreaHandle = 0;
    std::uint8_t* pData = nullptr;
    std::uint32_t DataSize = 0;
    FEMinList Responses;
    FEMinList Scripts;
    FEScript* pCurrentScript = nullptr;
    FERenderObject* Cached = nullptr;

protected:
    // Every response naming from (target or parameter) names to instead.
    void RetargetResponses(std::uint32_t from, std::uint32_t to);

private:
    template <typename T>
    [[nodiscard]] T Get(std::uint32_t offset) const;
    template <typename T>
    void Put(std::uint32_t offset, const T& value);
    template <typename T>
    void SetTrackValueImpl(std::uint32_t index, const T& value, bool bRelative);
    void SetVectorWithTest(std::uint32_t index, const FEVector3& v, bool bRelative);
};

// The data block is read and written through copies: its fields need not be aligned for their types.
template <typename T>
T FEObject::Get(const std::uint32_t offset) const {
    T out{};
    if (const std::uint8_t* p = DataAt(offset, sizeof(T))) {
        std::memcpy(&out, p, sizeof(T));
    }
    return out;
}

template <typename T>
void FEObject::Put(const std::uint32_t offset, const T& value) {
    if (std::uint8_t* p = DataAt(offset, sizeof(T))) {
        std::memcpy(p, &value, sizeof(T));
    }
}

class FEGroup : public FEObject {
public:
    FEGroup() { Type = FE_Group; }
    FEGroup(const FEGroup& other, bool bReference) : FEObject(other, bReference) {}
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    [[nodiscard]] FEObject* GetFirstChild() const { return static_cast<FEObject*>(Children.GetHead()); }
    [[nodiscard]] FEObject* FindChild(std::uint32_t hash) const;
    [[nodiscard]] FEObject* FindChildRecursive(std::uint32_t hash) const;
    bool ForAllChildren(class FEObjectCallback& callback) const;

    FEMinList Children;
};

enum FEImageDisplayMode : std::uint32_t {
    FEImageDisplayMode_Background = 0,
    FEImageDisplayMode_SimpleSprite = 1,
    FEImageDisplayMode_Sprite = 2,
    FEImageDisplayMode_AlphaSprite = 3,
    FEImageDisplayMode_Count = 4,
};

struct FECallback0 {
    void (*pFunction)(void* data) = nullptr;
    void* pData = nullptr;
};

class FEImage : public FEObject {
public:
    explicit FEImage(std::uint32_t type = FE_Image) { Type = type; }
    FEImage(const FEImage& other, bool bReference) : FEObject(other, bReference), ImageFlags(other.ImageFlags) {}
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    std::uint32_t ImageFlags = 0;
    FEImageDisplayMode DisplayMode = FEImageDisplayMode_Background;  // not carried by a clone
    FECallback0 mCallBack;
};

class FEMultiImage : public FEImage {
public:
    FEMultiImage() : FEImage(FE_MultiImage) {}
    FEMultiImage(const FEMultiImage& other, bool bReference) : FEImage(other, bReference) {}
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    std::uint32_t hTexture[3] = {};  // not carried by a clone
    std::uint32_t TextureFlags[3] = {};
};

class FEString;
using FEngStringLabelCallback = void (*)(FEString* string);

class FEString : public FEObject {
public:
    FEString() { Type = FE_String; }
    FEString(const FEString& other, bool bReference);
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    static inline FEngStringLabelCallback pLabelCallback = nullptr;
    void SetLabel(const char* label);

    std::uint32_t LabelHash = 0;
    FEWideString string;
    std::uint32_t Format = 0;
    std::int32_t Leading = 0;
    std::uint32_t MaxWidth = 0;
    bool FitsByScale = false;  // its screen shrinks whatever text it holds until it fits its box
};

class FEMovie : public FEObject {
public:
    FEMovie() { Type = FE_Movie; }
    FEMovie(const FEMovie& other, bool bReference) : FEObject(other, bReference), CurTime(other.CurTime) {}
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    std::uint32_t CurTime = 0;
};

// An effect of the effects runtime placed on the screen: its instance is named after the package's resource
// request and follows the view, moved by the effect's screen offset.
class FEEffect : public FEObject {
public:
    FEEffect() { Type = FE_Effect; }
    FEEffect(const FEEffect& other, bool bReference) : FEObject(other, bReference), m_pPackage(other.m_pPackage) {}
    ~FEEffect() override;
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    // The view the effects follow (the camera manager's); identity while none is set.
    static inline const cMatrix* pViewMatrix = nullptr;

    void GetPosition(cMatrix& matrix) const;
    void InitPyra(const cTime& now);
    void Update(const cTime& now);
    void Start(const cTime& now = cTime(0));
    void Stop(const cTime& now = cTime(0));
    void DeinitPyra();

    bool m_Initialised = false;
    bool m_Autostart = true;
    FEPackage* m_pPackage = nullptr;
    cPyraInstance m_PyraEffect;
    float m_PyraX = 0.0f;
    float m_PyraY = 0.0f;
};

// Creates the class for a type code: images, strings, groups, movies, effects; a plain object otherwise.
// List boxes come with their own classes.
[[nodiscard]] FEObject* FECreateObjectOfType(std::uint32_t type, const char* tag);

class FEObjectCallback {
public:
    virtual ~FEObjectCallback() = default;
    virtual bool Callback(FEObject* object) = 0;  // false stops the walk
};

class FEngSetDirtyFlagsCallback : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

class FEngStringDirtyPoller : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

// Asks the game for each object's resource; stops at the first one not there yet.
class FEngObjectPoller : public FEObjectCallback {
public:
    explicit FEngObjectPoller(FEGameInterface* iface) : mInterface(iface) {}
    bool Callback(FEObject* object) override;

private:
    FEGameInterface* mInterface;
};

// Gives every image's texture back to the game and forgets the handles.
class FEngObjectUnloader : public FEObjectCallback {
public:
    explicit FEngObjectUnloader(FEGameInterface* iface) : mInterface(iface) {}
    bool Callback(FEObject* object) override;

private:
    FEGameInterface* mInterface;
};

class EnableCallBack : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

class DisableCallBack : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

class PackageInitStateCB : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

class FEFindByHash : public FEObjectCallback {
public:
    explicit FEFindByHash(std::uint32_t hash) : Hash(hash) {}
    bool Callback(FEObject* object) override;
    std::uint32_t Hash = 0;
    FEObject* pFound = nullptr;
};

class FEFindByGUID : public FEObjectCallback {
public:
    explicit FEFindByGUID(std::uint32_t guid) : GUID(guid) {}
    bool Callback(FEObject* object) override;
    std::uint32_t GUID = 0;
    FEObject* pFound = nullptr;
};
