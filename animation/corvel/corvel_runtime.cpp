#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

void CorvelCreationInterface::Initialize() {
    mInitialized = true;
    Reinitialize();
}

void CorvelCreationInterface::Reinitialize() {
    mActorStates.fill(kElementUnused);
    mCameraStates.fill(kElementUnused);
    mVfxStates.fill(kElementUnused);
    mNextFreeActor = 0;
    mNextFreeCamera = 0;
    mNextFreeVfx = 0;
}

namespace {
template <class T, std::size_t N, class Create>
T* CorvelTakeFirstUnused(std::array<T*, N>& list, std::array<std::int32_t, N>& states, std::int32_t max,
                         std::int32_t& nextFree, Create create) {
    for (std::int32_t i = 0; i < max && i < static_cast<std::int32_t>(N); ++i) {
        if (states[static_cast<std::size_t>(i)] != CorvelCreationInterface::kElementUnused) {
            continue;
        }
        T* const element = create(i);
        if (element == nullptr) {
            return nullptr;
        }
        list[static_cast<std::size_t>(i)] = element;
        states[static_cast<std::size_t>(i)] = CorvelCreationInterface::kElementInUse;
        nextFree = i + 1;
        return element;
    }
    return nullptr;
}
}  // namespace

CorvelActor* CorvelCreationInterface::AllocateActor() {
    return CorvelTakeFirstUnused(mActorList, mActorStates, mMaxActors, mNextFreeActor,
                                 [this](std::int32_t i) { return CreateCorvelActor(i); });
}

CorvelCamera* CorvelCreationInterface::AllocateCamera() {
    return CorvelTakeFirstUnused(mCameraList, mCameraStates, mMaxCameras, mNextFreeCamera,
                                 [this](std::int32_t i) { return CreateCorvelCamera(i); });
}

CorvelVfx* CorvelCreationInterface::AllocateVfx() {
    return CorvelTakeFirstUnused(mVfxList, mVfxStates, mMaxVfx, mNextFreeVfx,
                                 [this](std::int32_t i) { return CreateCorvelVfx(i); });
}

void CorvelScreenFx::Reset() {
    mFlags = 0;
    mpSequence = nullptr;
    for (Interpolator* interp : {&mBlurIntensityInterp, &mBlurColorInterp, &mBloomIntensityInterp, &mBloomColorInterp,
                                 &mDepthIntensityInterp, &mDepthDistanceInterp, &mDepthColorInterp}) {
        interp->Reset();
    }
}

void Sequence::Stop(bool wasInterrupted, float time) {
    if (!IsRunning()) {
        return;
    }
    mFlags &= ~kRunning;
    mTime = time;
    if (mpCamera != nullptr) {
        mpCamera->StopCamera();
        mpCamera = nullptr;
    }
    if (!wasInterrupted && mChainSequenceHash != 0 && mChainCallbackFn != nullptr) {
        mChainCallbackFn(mChainSequenceHash);
    }
    if (mpManager != nullptr) {
        mpManager->StopIGC();
    }
}

Sequence* CorvelSequencer::GetNextRunningSequence(const Sequence* seq) {
    std::size_t start = 0;
    if (seq != nullptr) {
        for (std::size_t i = 0; i < mSequences.size(); ++i) {
            if (&mSequences[i] == seq) {
                start = i + 1;
                break;
            }
        }
    }
    for (std::size_t i = start; i < mSequences.size(); ++i) {
        if (mSequences[i].IsRunning()) {
            return &mSequences[i];
        }
    }
    return nullptr;
}

Sequence* CorvelSequencer::FreeSequence() {
    for (Sequence& seq : mSequences) {
        if (!seq.IsRunning()) {
            return &seq;
        }
    }
    return nullptr;
}

void CorvelManager::Initialize(CorvelCore* core, CorvelMath* math, CorvelCreationInterface* creationInterface,
                               CorvelAudioManager* audioManager, CorvelScriptedEvents* scriptedEvents,
                               CorvelScreenFx* screenFx) {
    CorvelCore::smpInterface = core;
    mpMath = math;
    mpCreationInterface = creationInterface;
    mpAudioManager = audioManager;
    mpScriptedEvents = scriptedEvents;
    mpScreenFx = screenFx;
    if (mpCreationInterface != nullptr) {
        mpCreationInterface->Initialize();
    }
    if (mpAudioManager != nullptr) {
        mpAudioManager->Initialize();
    }
    if (mpScriptedEvents != nullptr) {
        mpScriptedEvents->Initialize();
    }
}

void CorvelManager::Shutdown() {
    for (Sequence& seq : mSequencer.mSequences) {
        seq.mpManager = nullptr;  // no game hooks from a manager going away
        seq.Stop(true, 0.0f);
        seq = Sequence{};
    }
    if (mpCreationInterface != nullptr) {
        mpCreationInterface->Shutdown();
    }
    if (mpAudioManager != nullptr) {
        mpAudioManager->Shutdown();
    }
    if (mpScriptedEvents != nullptr) {
        mpScriptedEvents->Shutdown();
    }
    CorvelCore::smpInterface = nullptr;
}

const SequenceBin* CorvelManager::ParseSequenceBin(const void* data, std::size_t size) const {
    return CheckSequenceBin(data, size);
}

Sequence* CorvelManager::StartSequenceFromBinary(const SequenceBin* pSeqBin) {
    if (pSeqBin == nullptr) {
        return nullptr;
    }
    Sequence* const seq = mSequencer.FreeSequence();
    if (seq == nullptr || !StartIGC()) {
        return nullptr;
    }
    *seq = Sequence{};
    seq->mpSeqBin = pSeqBin;
    seq->mpManager = this;
    seq->mFlags = Sequence::kRunning;
    if (mpScreenFx != nullptr) {
        mpScreenFx->mpSequence = seq;
    }
    ReportSequenceStartUp(seq);
    StepCamera(*seq);
    return seq;
}

void CorvelManager::Process(float fDeltaSec) {
    for (Sequence& seq : mSequencer.mSequences) {
        if (!seq.IsRunning()) {
            continue;
        }
        seq.mTime += fDeltaSec;
        StepCamera(seq);
        if (seq.IsRunning() && !seq.mWaitAtEnd && seq.mTime >= seq.mpSeqBin->mLength.Get()) {
            seq.Stop(false, seq.mTime);
        }
    }
}

void CorvelManager::StepCamera(Sequence& seq) {
    const std::uint32_t count = seq.mpSeqBin->mNumCameraKeys.Get();
    if (count == 0) {
        return;
    }
    const SequenceCameraKey* const keys = SequenceCameraKeys(*seq.mpSeqBin);
    const SequenceCameraKey* key = nullptr;
    for (std::uint32_t i = 0; i < count && keys[i].mTime.Get() <= seq.mTime; ++i) {
        key = &keys[i];
    }
    if (key == nullptr) {
        return;
    }
    if (seq.mpCamera == nullptr && mpCreationInterface != nullptr) {
        seq.mpCamera = mpCreationInterface->AllocateCamera();
        if (seq.mpCamera != nullptr) {
            seq.mpCamera->InitCamera();
        }
    }
    CorvelCamera* const camera = seq.mpCamera;
    if (camera == nullptr) {
        return;
    }
    camera->mCameraId = static_cast<std::int32_t>(key->mCameraId.Get());
    for (int i = 0; i < 3; ++i) {
        camera->mvCamPos[i] = key->mPosition[i].Get();
        camera->mvCamRot[i] = key->mRotation[i].Get();
    }
    camera->mCamFOV = key->mFov.Get();
    camera->BeginUpdate();
    camera->EndUpdate();
}

}  // namespace QV::Corvel
