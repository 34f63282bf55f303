// Character animation data: the reader on any bytes, then every state of an accepted character played
// through a view for a few ticks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/character_data.h"
#include "animation/chr_cntl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::string error;
    const auto character = QV::QRT::Character_Load("fuzz.rcb", data, static_cast<std::uint32_t>(size), &error);
    if (character == nullptr) {
        if (error.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 0, 0, "");
    for (const ChrCntl_State_s& state : character->states) {
        const auto id = static_cast<std::int32_t>(state.id);
        if (!ChrCntl_Extensions_TransitionToStateByIdDynamic(&view, id, 0.5f, 0.05f, CHRCNTL_LOOP, CHRCNTL_PLAY_LOOP,
                                                             false)) {
            __builtin_trap();
        }
        for (int tick = 0; tick < 4; ++tick) {
            if (!ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 30.0f, nullptr, -1, nullptr)) {
                __builtin_trap();
            }
        }
        static_cast<void>(ChrCntl_Extensions_AnimEnd(&view));
    }
    QRTUtils::DeinitAnimViewInfo(&view);
    return 0;
}
