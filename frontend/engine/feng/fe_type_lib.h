// The type library: for each built-in object type, the named fields of its data block with their value
// types, offsets and defaults, and the making of a fresh object with its default scripts.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_list.h"

class FEObject;
class FEScript;

// Bytes of a value and the interpolation a new track gets, by parameter type 0 to 6.
[[nodiscard]] std::uint32_t FEKeyTypeSize(std::int32_t type);
[[nodiscard]] std::uint8_t FEKeyInterpDefault(std::int32_t type);

class FEFieldNode : public FENode {
public:
    ~FEFieldNode() override;
    void SetDefault(const void* value);
    void GetDefault(void* out) const;
    [[nodiscard]] FEFieldNode* GetNext() const { return static_cast<FEFieldNode*>(next); }

    std::int32_t Type = 0;
    std::uint32_t Size = 0;
    std::uint32_t Offset = 0;
    std::uint8_t* pDefault = nullptr;
};

class FETypeNode : public FENode {
public:
    FEFieldNode* AddField(const char* name, std::int32_t type);  // null when no memory
    void UpdateOffsets();
    [[nodiscard]] std::uint32_t GetTypeSize() const;
    [[nodiscard]] FEFieldNode* GetField(const char* name) const;
    [[nodiscard]] FEFieldNode* GetField(std::uint32_t index) const {
        return static_cast<FEFieldNode*>(Fields.FindNode(index));
    }
    [[nodiscard]] FETypeNode* GetNext() const { return static_cast<FETypeNode*>(next); }

    FEList Fields;
    std::uint32_t TypeID = 0;
};

class FETypeLib {
public:
    bool Startup();
    FETypeNode* CreateBaseObjectType(const char* name);
    [[nodiscard]] FETypeNode* FindType(std::uint32_t typeID) const;
    [[nodiscard]] FEScript* CreateObjectScript(const FETypeNode* type) const;
    [[nodiscard]] FEObject* CreateFEObject(const FETypeNode* type, bool withScripts) const;

    FEList List;
    bool bAutoCreateHideScripts = false;
};
