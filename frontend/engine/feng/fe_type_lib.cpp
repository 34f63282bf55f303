/*
 * Builds the table of built-in object types, each a list of named fields with sizes, offsets and
 * default values, and makes new scripts and objects from it. Startup fills the list, and FindType
 * then finds the type that CreateObjectScript and CreateFEObject work from. The order in which
 * fields are added matters throughout, because it fixes both their place in the data block and the
 * index of their track in a script. Defaults reach an object through the base keys of its scripts,
 * while its data block starts out zeroed.
 */
#include "frontend/engine/feng/fe_type_lib.h"

#include <cstring>

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_script.h"

namespace {

// Each size is a multiple of four, which lets CreateObjectScript turn byte offsets into whole word
// offsets.
constexpr std::uint32_t kTypeSizes[] = {4, 4, 4, 8, 12, 16, 16};
constexpr std::uint8_t kInterpDefaults[] = {0, 1, 1, 1, 1, 1, 1};

// SetDefault copies as many bytes as paramType calls for, whatever the size of T, so T must be at
// least that large. A Vector2 field, for instance, reads 8 bytes from its FEVector2.
template <typename T>
void AddDefaulted(FETypeNode* type, const char* name, std::int32_t paramType, const T& value) {
    if (FEFieldNode* field = type->AddField(name, paramType)) {
        field->SetDefault(&value);
    }
}

// Call this straight after the five base fields: they fill 68 bytes, so the corners land at words
// 17 and 19, where FETrackOffsets expects them.
void AddImageCorners(FETypeNode* type) {
    AddDefaulted(type, "Upper Left", FEParam_Vector2, FEVector2{0.0f, 0.0f});
    AddDefaulted(type, "Lower Right", FEParam_Vector2, FEVector2{1.0f, 1.0f});
}

}  // namespace

// A type outside 0 to 6 counts as zero bytes, so its field takes no room in the data block and
// SetDefault stores nothing for it.
std::uint32_t FEKeyTypeSize(const std::int32_t type) {
    return (type >= 0 && type <= 6) ? kTypeSizes[type] : 0;
}

std::uint8_t FEKeyInterpDefault(const std::int32_t type) {
    return (type >= 0 && type <= 6) ? kInterpDefaults[type] : 0;
}

FEFieldNode::~FEFieldNode() {
    FEngFree(pDefault);
}

// The old default is freed before the copy, so value must not point into it. A null value or a
// zero Size leaves the field without a default.
void FEFieldNode::SetDefault(const void* value) {
    FEngFree(pDefault);
    pDefault = nullptr;
    if (Size != 0 && value != nullptr) {
        pDefault = static_cast<std::uint8_t*>(FEngMallocImpl(Size, "FEFieldNode", __FILE__, __LINE__));
        if (pDefault != nullptr) {
            std::memcpy(pDefault, value, Size);
        }
    }
}

// Without a stored default, out keeps what it held; otherwise it needs room for Size bytes.
void FEFieldNode::GetDefault(void* out) const {
    if (pDefault != nullptr) {
        std::memcpy(out, pDefault, Size);
    }
}

FEFieldNode* FETypeNode::AddField(const char* name, const std::int32_t type) {
    auto* field = new ("FEFieldNode") FEFieldNode;
    if (field == nullptr) {
        return nullptr;
    }
    field->SetName(name);
    field->Type = type;
    field->Size = FEKeyTypeSize(type);
    Fields.AddTail(field);
    // Offsets are a running sum over the whole list, so they are worked out again after each
    // addition.
    UpdateOffsets();
    return field;
}

void FETypeNode::UpdateOffsets() {
    std::uint32_t offset = 0;
    for (auto* f = static_cast<FEFieldNode*>(Fields.GetHead()); f != nullptr; f = f->GetNext()) {
        f->Offset = offset;
        offset += f->Size;
    }
}

// The base fields alone give 68 bytes, the two corners bring an Image to 84, and four more colours
// bring a CBV Image to 148.
std::uint32_t FETypeNode::GetTypeSize() const {
    std::uint32_t size = 0;
    for (auto* f = static_cast<FEFieldNode*>(Fields.GetHead()); f != nullptr; f = f->GetNext()) {
        size += f->Size;
    }
    return size;
}

FEFieldNode* FETypeNode::GetField(const char* name) const {
    return static_cast<FEFieldNode*>(Fields.FindNode(name));
}

// The new type is not yet in List and its TypeID is still 0; Startup sets both.
FETypeNode* FETypeLib::CreateBaseObjectType(const char* name) {
    auto* type = new ("FETypeNode") FETypeNode;
    if (type == nullptr) {
        return nullptr;
    }
    type->SetName(name);
    AddDefaulted(type, "Color", FEParam_Color, FEColor(0xFFFFFFFFu));
    AddDefaulted(type, "Pivot", FEParam_Vector3, FEVector3{});
    AddDefaulted(type, "Position", FEParam_Vector3, FEVector3{});
    AddDefaulted(type, "Rotation", FEParam_Quaternion, FEQuaternion{});
    AddDefaulted(type, "Size", FEParam_Vector3, FEVector3{1.0f, 1.0f, 1.0f});
    return type;
}

// Types are appended with no check for ones already listed, so a second call would add them all
// again.
bool FETypeLib::Startup() {
    struct Plain {
        const char* name;
        std::uint32_t id;
    };
    const auto add = [this](const char* name, std::uint32_t id) {
        FETypeNode* type = CreateBaseObjectType(name);
        if (type != nullptr) {
            type->TypeID = id;
            List.AddTail(type);
        }
        return type;
    };
    if (FETypeNode* t = add("Image", FE_Image)) {
        AddImageCorners(t);
    }
    if (FETypeNode* t = add("CBV Image", FE_ColoredImage)) {
        AddImageCorners(t);
        // These colours follow the corners as tracks 7 to 10, at words 21, 25, 29 and 33.
        for (const char* corner : {"Top Left", "Top Right", "Bottom Right", "Bottom Left"}) {
            AddDefaulted(t, corner, FEParam_Color, FEColor(0xFFFFFFFFu));
        }
    }
    if (FETypeNode* t = add("Anim Image", FE_AnimImage)) {
        AddImageCorners(t);
        // This becomes track 7, the index that FETrack_FrameNumber shares with FETrack_Color1; no
        // type here has both fields.
        AddDefaulted(t, "Frame Number", FEParam_Long, std::int32_t{0});
    }
    add("Simple Image", FE_SimpleImage);
    if (FETypeNode* t = add("MultiImage", FE_MultiImage)) {
        AddImageCorners(t);
    }
    if (FETypeNode* t = add("String", FE_String)) {
        AddDefaulted(t, "Effect Color", FEParam_Color, FEColor(0xFF000000u));
    }
    const Plain plain[] = {{"Model", FE_Model},         {"Movie", FE_Movie}, {"Effect", FE_Effect},
                           {"List", FE_List},           {"Group", FE_Group}, {"Code List", FE_CodeList},
                           {"Nitro Cell", FE_NitroCell}};
    for (const Plain& p : plain) {
        add(p.name, p.id);
    }
    return true;
}

FETypeNode* FETypeLib::FindType(const std::uint32_t typeID) const {
    for (auto* t = static_cast<FETypeNode*>(List.GetHead()); t != nullptr; t = t->GetNext()) {
        if (t->TypeID == typeID) {
            return t;
        }
    }
    return nullptr;
}

FEScript* FETypeLib::CreateObjectScript(const FETypeNode* type) const {
    auto* script = new FEScript;
    if (script == nullptr) {
        return nullptr;
    }
    // One track per field, so the index i in the loop below stays within pTracks.
    if (!script->SetTrackCount(type->Fields.GetNumElements())) {
        delete script;
        return nullptr;
    }
    std::uint32_t i = 0;
    std::uint32_t offset = 0;
    for (auto* f = static_cast<FEFieldNode*>(type->Fields.GetHead()); f != nullptr; f = f->GetNext(), ++i) {
        FEKeyTrack& t = script->pTracks[i];
        t.ParamType = static_cast<std::uint8_t>(f->Type);
        t.ParamSize = static_cast<std::uint8_t>(f->Size);
        t.InterpType = FEKeyInterpDefault(f->Type);
        t.InterpAction = static_cast<std::uint8_t>(script->Flags & 3u);
        // The track stores its offset in 4-byte words: Position starts after 16 + 12 bytes, and 28
        // / 4 gives 7.
        t.SetLongOffset(static_cast<std::int32_t>(offset / 4));
        t.BaseKey.tTime = -1;
        f->GetDefault(t.BaseKey.Val.Data);
        offset += f->Size;
    }
    return script;
}

FEObject* FETypeLib::CreateFEObject(const FETypeNode* type, const bool withScripts) const {
    // List boxes have classes of their own; until they exist they are plain objects of their type.
    FEObject* object = FECreateObjectOfType(type->TypeID, "FETypeLib::CreateFEObject");
    if (object == nullptr) {
        return nullptr;
    }
    if (object->SetDataSize(type->GetTypeSize()) && object->pData != nullptr) {
        std::memset(object->pData, 0, object->DataSize);
    }
    if (withScripts) {
        // A script that cannot be made is left out, and the object is still returned.
        if (FEScript* init = CreateObjectScript(type)) {
            init->SetName("Init");
            object->Scripts.AddTail(init);
            object->SetCurrentScript(init);
        }
        if (bAutoCreateHideScripts) {
            if (FEScript* hide = CreateObjectScript(type)) {
                hide->SetName("Hide");
                if (hide->TrackCount > 0) {
                    // Track 0 is Color, the first field added. The time -1 is the one
                    // CreateObjectScript gives to base keys.
                    hide->pTracks[0].SetKeyValueAt(-1, FEColor{});
                }
                object->Scripts.AddTail(hide);
            }
        }
    }
    object->Type = type->TypeID;
    return object;
}
