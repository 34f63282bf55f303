/*
 * Runs a particle effect at a front-end object's position, building it on the first Update rather
 * than at construction. Each Update moves the locator before it advances the effect, so the effect
 * runs from the current position. Start and Stop only record the wish in m_Autostart while
 * m_Initialised is false, and InitPyra acts on it as its last step. DeinitPyra clears
 * m_Initialised, so a later Update builds the effect again.
 */
#include "framework/services/asset_handler.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"

namespace {

constexpr float kEffectDepth = 0.415f;  // in front of the screen's plane

}  // namespace

FEEffect::~FEEffect() {
    DeinitPyra();
}

void FEEffect::GetPosition(cMatrix& matrix) const {
    if (pViewMatrix != nullptr) {
        matrix = *pViewMatrix;
    } else {
        matrix.BuildIdentity();
    }
    cVector& row = matrix.GetAxisW();
    // Only this row of the caller's copy changes: the other axes stay as the view matrix had them,
    // and *pViewMatrix itself is not written.
    row = cVector(row.x + m_PyraX, row.y + m_PyraY, row.z + kEffectDepth, 1.0f);
}

void FEEffect::InitPyra(const cTime& now) {
    if (m_Initialised) {
        return;
    }
    cMatrix position;
    GetPosition(position);
    m_PyraEffect.Init();
    // A resource index past the package's requests names no effect.
    const FEResourceRequest* request = (m_pPackage != nullptr && ResourceIndex < m_pPackage->NumRequests)
                                           ? &m_pPackage->pRequests[ResourceIndex]
                                           : nullptr;
    if (request != nullptr && request->pFilename != nullptr) {
        m_PyraEffect.SetPefName(request->pFilename);
    }
    cPyraFX::ScalerUpdate(m_PyraEffect.mpScaler, 0.0f, now);
    m_PyraEffect.SetFlags(m_PyraEffect.GetFlags() | cPyraInstance::kFlagLocated);
    if (m_PyraEffect.mpLocator != nullptr) {
        m_PyraEffect.mpLocator->Update(position, now);
    }
    m_PyraEffect.SetWorldIndex(0);
    // Must precede Start, which would otherwise just set m_Autostart again and return.
    m_Initialised = true;
    if (m_Autostart) {
        Start(now);
    }
}

void FEEffect::Update(const cTime& now) {
    InitPyra(now);
    if (m_PyraEffect.mpLocator != nullptr) {
        cMatrix position;
        GetPosition(position);
        m_PyraEffect.SetFlags(m_PyraEffect.GetFlags() | cPyraInstance::kFlagLocated);
        m_PyraEffect.mpLocator->Update(position, now);
    }
    m_PyraEffect.Update(now);
}

void FEEffect::Start(const cTime& now) {
    if (!m_Initialised) {
        m_Autostart = true;
        return;
    }
    m_PyraEffect.SetFlags(m_PyraEffect.GetFlags() | cPyraInstance::kFlagRunning);
    // A repeated Start keeps the existing mpEff instead of instantiating another.
    if (m_PyraEffect.mpDef != nullptr && m_PyraEffect.mpEff == nullptr) {
        m_PyraEffect.EffectInstantiate();
    }
    cPyraFX::TriggerUpdate(m_PyraEffect.mpTrigger, true, now);
}

void FEEffect::Stop(const cTime& now) {
    if (!m_Initialised) {
        // Cancels a Start that came before initialisation.
        m_Autostart = false;
        return;
    }
    m_PyraEffect.SetFlags(m_PyraEffect.GetFlags() & ~cPyraInstance::kFlagRunning);
    cPyraFX::TriggerUpdate(m_PyraEffect.mpTrigger, false, now);
}

void FEEffect::DeinitPyra() {
    if (m_Initialised) {
        m_PyraEffect.DeInit();
        m_Initialised = false;
    }
}
