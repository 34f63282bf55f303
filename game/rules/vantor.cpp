#include "game/rules/vantor.h"

#include "game/rules/rules_engine_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "save/save_services.h"

Vantor gVantor;

namespace {

class cRulesEngineServices final : public iRulesEngineServices {
public:
    cRulesEngineServices() { Service<iRulesEngineServices>::Install(this); }
    void LoadLanguageSelect() override { gVantor.LoadLanguageSelect(); }
    void LoadFrontEnd() override { gVantor.LoadFrontEnd(); }
    void StreamLoadFinished(std::int32_t buffer) override { gVantor.StreamLoadFinished(buffer); }
    void StreamUnloadFinished(std::int32_t buffer) override { gVantor.StreamUnloadFinished(buffer); }
};

cRulesEngineServices gRulesEngineServices;

}  // namespace

eCallResult Vantor::Init() {
    ResetStreamLoadingInfo();
    return eCALL_SUCCESS;
}

void Vantor::LoadLanguageSelect() {
    ResetStreamLoadingInfo();
    ++mLanguageSelectLoads;
}

void Vantor::LoadFrontEnd() {
    ResetStreamLoadingInfo();
    ++mFrontEndLoads;
}

void Vantor::ResetStreamLoadingInfo() {
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        record = StreamLoadInfo{};
    }
}

void Vantor::SetStreamLoadInfo(std::int32_t buffer) {
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer == buffer || record.buffer == -1 || record.state == StreamLoadInfo::NOT_LOADED) {
            record.buffer = buffer;
            record.state = StreamLoadInfo::LOADING;
            return;
        }
    }
}

void Vantor::StreamLoadFinished(std::int32_t buffer) {
    Advance(buffer, StreamLoadInfo::LOADING, StreamLoadInfo::LOADED);
}

void Vantor::StreamUnloadFinished(std::int32_t buffer) {
    Advance(buffer, StreamLoadInfo::UN_LOADING, StreamLoadInfo::NOT_LOADED);
}

void Vantor::Advance(std::int32_t buffer, StreamLoadInfo::State from, StreamLoadInfo::State to) {
    // Only the first record of the buffer counts; one in another state stays as it is.
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer == buffer) {
            if (record.state == from) {
                record.state = to;
            }
            return;
        }
    }
}

bool Vantor::AllStreamsHaveState(std::int32_t state) const {
    for (const StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer != -1 && record.state != state) {
            return false;
        }
    }
    return true;
}

cVantorProfile::ClassicGameSlot* Vantor::GetClassicGameSlot() const {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr ? &profile->mClassicGameSlot : nullptr;
}

cVantorProfile::LoadData* Vantor::GetProfileLoadOptions() const {
    cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
    return slot != nullptr ? &slot->mLoadData : nullptr;
}

void Vantor::SaveProfile(bool bFinished) {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    if (profile == nullptr || (profile->mOptions.mFlags & 2u) == 0 || (save->GetManagerFlags() & 2u) == 0) {
        return;
    }
    cVantorProfile::ClassicGameSlot& slot = profile->mClassicGameSlot;
    slot.mFlags = bFinished ? (slot.mFlags & ~1u) : (slot.mFlags | 1u);
    if (m_pSimulator != nullptr) {
        m_pSimulator->SaveGame(&slot.mSaveData);
    }
}
