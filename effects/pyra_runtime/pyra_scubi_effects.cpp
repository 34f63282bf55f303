/*
 * Runs a particle effect for each child node reported to a definition and steers it with values
 * read through SCUBI readers. The manager's Update hands the frame time to its definitions, and
 * each of them updates its node watcher and then its list of instances. An instance pairs each
 * reader with a registered handle: the effect is given the handles when it is created, and Update
 * afterwards feeds them the values read. Memory for instances comes from the allocator in the
 * manager singleton, so without one no instance is made.
 */
#include "effects/pyra_runtime/pyra_scubi_effects.h"

#include <new>

#include "render/framework/scubi/scubi.h"

cPyraScubiDefinitionManager cPyraScubiDefinitionManager::mSingleton;

void cPyraScubiInstance::Init() {
    *this = cPyraScubiInstance{};
}

void cPyraScubiInstance::DeInit() {
    cPyraFX::LocatorUnRegister(mpLocator);
    cPyraFX::ScalerUnRegister(mpScaler);
    cPyraFX::TriggerUnRegister(mpTrigger);
    for (cScubiReader* reader : {mpLocatorReader, mpScalerReader, mpTriggerReader}) {
        if (reader != nullptr) {
            SCUBI::ReaderDestroy(reader, cTime{0});
        }
    }
    cPyraFX::EffectDestroy(mpEff);
    // Clears all fields, mpNode and mpNext included, so an instance must be out of its list before
    // DeInit runs. A second DeInit then meets only null pointers.
    Init();
}

// Calling this again replaces reader and handle together. It belongs before CreateEffect, which
// passes on the handle held at that moment; an effect already running is not told of a new one.
void cPyraScubiInstance::SetLocator(cScubiNode* node, const char* nodeName, const char* varName) {
    if (mpLocatorReader != nullptr) {
        SCUBI::ReaderDestroy(mpLocatorReader, cTime{0});
    }
    cPyraFX::LocatorUnRegister(mpLocator);
    mpLocator = cPyraFX::LocatorRegister(nullptr);
    mpLocatorReader = SCUBI::ReaderCreate(node, nodeName, varName, "cMatrix", cTime{0}, 0);
}

void cPyraScubiInstance::SetScaler(cScubiNode* node, const char* nodeName, const char* varName) {
    if (mpScalerReader != nullptr) {
        SCUBI::ReaderDestroy(mpScalerReader, cTime{0});
    }
    cPyraFX::ScalerUnRegister(mpScaler);
    mpScaler = cPyraFX::ScalerRegister(nullptr);
    mpScalerReader = SCUBI::ReaderCreate(node, nodeName, varName, "FP32", cTime{0}, 0);
}

void cPyraScubiInstance::SetTrigger(cScubiNode* node, const char* nodeName, const char* varName) {
    if (mpTriggerReader != nullptr) {
        SCUBI::ReaderDestroy(mpTriggerReader, cTime{0});
    }
    cPyraFX::TriggerUnRegister(mpTrigger);
    mpTrigger = cPyraFX::TriggerRegister(nullptr);
    mpTriggerReader = SCUBI::ReaderCreate(node, nodeName, varName, "U32", cTime{0}, 0);
}

cPyraEffectInstance* cPyraScubiInstance::CreateEffect(const void* definition, const cTime&) {
    // An instance holds one effect, so the previous one is ended before its pointer is
    // overwritten.
    cPyraFX::EffectDestroy(mpEff);
    mpEff = cPyraFX::EffectCreate(definition, mpLocator, mpScaler, mpTrigger, 0);
    return mpEff;
}

void cPyraScubiInstance::Update(const cTime& time) {
    if (mpLocatorReader != nullptr) {
        cMatrix m;
        m.BuildIdentity();
        (void)SCUBI::ReaderUpdate(mpLocatorReader, &m, time);
        if (mpLocator != nullptr) {
            mpLocator->Update(m, time);
        }
    }
    if (mpScalerReader != nullptr) {
        float scale = 0.0f;
        (void)SCUBI::ReaderUpdate(mpScalerReader, &scale, time);
        (void)cPyraFX::ScalerUpdate(mpScaler, scale, time);
    }
    if (mpTriggerReader != nullptr) {
        std::uint32_t on = 1;
        (void)SCUBI::ReaderUpdate(mpTriggerReader, &on, time);
        cPyraFX::TriggerUpdate(mpTrigger, on, time);
    }
}

void cPyraScubiDefinition::OnChildNodeCreate(cScubiNode*, cScubiNode* child) {
    QV::Allocator::ICoreAllocator* const allocator = cPyraScubiDefinitionManager::mSingleton.mpAllocator;
    void* const block = allocator != nullptr ? allocator->Alloc(sizeof(cPyraScubiInstance),
                                                                "Pyra::Scubi::OnChildNodeCreate::ScubiInstance", 0,
                                                                alignof(cPyraScubiInstance), 0)
                                             : nullptr;
    if (block == nullptr) {
        return;
    }
    auto* const instance = new (block) cPyraScubiInstance;
    // Init assigns a whole fresh object, so it has to come before mpNode is set.
    instance->Init();
    instance->mpNode = child;
    // names is the index of a node name, and the variable name follows it: the scaler uses
    // mpNames[2] and mpNames[3]. With the flag set, the child itself is read and the node name
    // goes unused.
    const auto set = [&](std::uint32_t flag, std::uint32_t names, auto setter) {
        if ((mFlags & flag) != 0) {
            (instance->*setter)(child, nullptr, mpNames[names + 1]);
        } else {
            (instance->*setter)(nullptr, mpNames[names], mpNames[names + 1]);
        }
    };
    set(kLocatorFromChild, 0, &cPyraScubiInstance::SetLocator);
    set(kScalerFromChild, 2, &cPyraScubiInstance::SetScaler);
    set(kTriggerFromChild, 4, &cPyraScubiInstance::SetTrigger);
    (void)instance->CreateEffect(mpEffDef, mTime);
    instance->mpNext = mpInstances;
    mpInstances = instance;
}

void cPyraScubiDefinition::OnChildNodeDestroy(cScubiNode*, cScubiNode* child) {
    QV::Allocator::ICoreAllocator* const allocator = cPyraScubiDefinitionManager::mSingleton.mpAllocator;
    // link is the address of the pointer that leads to the current instance, so the head is
    // unlinked like the rest. After a removal it stays put, as it already leads to the next
    // instance.
    cPyraScubiInstance** link = &mpInstances;
    while (cPyraScubiInstance* instance = *link) {
        if (instance->mpNode != child) {
            link = &instance->mpNext;
            continue;
        }
        *link = instance->mpNext;
        // Unlinking came first because DeInit wipes mpNext.
        instance->DeInit();
        instance->~cPyraScubiInstance();
        allocator->Free(instance, 0);
    }
}

void cPyraScubiDefinition::Update(const cTime& time) {
    // The watcher goes first, so list changes made by callbacks during its update are finished
    // before the walk below begins.
    if (mpWatcher != nullptr) {
        SCUBI::NodeWatcherUpdate(mpWatcher, time);
    }
    mTime = time;
    for (cPyraScubiInstance* instance = mpInstances; instance != nullptr; instance = instance->mpNext) {
        instance->Update(time);
    }
}

void cPyraScubiDefinitionManager::Update(const cTime& time) {
    for (cPyraScubiDefinition* d = mpDefs; d != nullptr; d = d->mpDefNext) {
        d->Update(time);
    }
}
