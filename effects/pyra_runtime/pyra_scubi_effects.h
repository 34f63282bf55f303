// Effects that follow the value channels: a definition watches a node and, for every child node created
// under it, runs an effect instance whose locator, scaler and trigger are read every frame from variables of
// that node or of named nodes. The game makes none; a host enters definitions in the manager's list.
#pragma once
#include <cstdint>

#include "effects/pyra_instance.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"
#include "render/framework/scubi/scubi_node.h"

class cScubiReader;

class cPyraScubiInstance {
public:
    void Init();
    // Gives back the handles and readers and ends the effect.
    void DeInit();
    // A fresh locator read from the variable of node (or of the node at nodeName when node is null).
    void SetLocator(cScubiNode* node, const char* nodeName, const char* varName);
    void SetScaler(cScubiNode* node, const char* nodeName, const char* varName);
    void SetTrigger(cScubiNode* node, const char* nodeName, const char* varName);
    cPyraEffectInstance* CreateEffect(const void* definition, const cTime& time);
    // Reads the three variables at time: the identity, 0.0 and on where nothing is written.
    void Update(const cTime& time);

    cPyraEffectInstance* mpEff = nullptr;
    cScubiNode* mpNode = nullptr;
    cScubiReader* mpLocatorReader = nullptr;
    cScubiReader* mpScalerReader = nullptr;
    cScubiReader* mpTriggerReader = nullptr;
    cParticleLocator* mpLocator = nullptr;
    cParticleScaler* mpScaler = nullptr;
    cParticleTrigger* mpTrigger = nullptr;
    cPyraScubiInstance* mpNext = nullptr;
};

class cPyraScubiDefinition final : public iScubiEventHandler {
public:
    static constexpr std::uint32_t kLocatorFromChild = 0x1;
    static constexpr std::uint32_t kScalerFromChild = 0x2;
    static constexpr std::uint32_t kTriggerFromChild = 0x4;

    void OnChildNodeCreate(cScubiNode* parent, cScubiNode* child) override;
    // Stops exactly the instances made for that child.
    void OnChildNodeDestroy(cScubiNode* parent, cScubiNode* child) override;
    void Update(const cTime& time);

    std::uint32_t mFlags = 0;
    const char* mpNames[6] = {};  // node and variable names of the locator, scaler and trigger
    cTime mTime{0};
    cScubiNodeWatcher* mpWatcher = nullptr;
    const void* mpEffDef = nullptr;
    cPyraScubiInstance* mpInstances = nullptr;
    cPyraScubiDefinition* mpDefNext = nullptr;
};

class cPyraScubiDefinitionManager {
public:
    void Init(QV::Allocator::ICoreAllocator* allocator) { mpAllocator = allocator; }
    void DeInit() {}
    void Update(const cTime& time);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    cPyraScubiDefinition* mpDefs = nullptr;
    static cPyraScubiDefinitionManager mSingleton;
};
