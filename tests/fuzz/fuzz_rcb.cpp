// Character animation images: the bytes are a big-endian length of a character image, the character image,
// then a bank image. Both are hooked up (a refusal must say why); when both are accepted the bank is
// registered into the character, every state entered and played for a few steps, then played again as the
// animate plug-in drives a view (cut, blend, advance and matrices), and the bank unregistered.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"

namespace {

void PlayCharacterAndBankImages(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return;
    }
    const std::uint32_t declared =
        std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 | std::uint32_t{data[2]} << 8 | data[3];
    const std::size_t characterBytes = std::min<std::size_t>(declared, size - 4);
    const std::uint8_t* characterImage = data + 4;
    const std::uint8_t* bankImage = characterImage + characterBytes;
    const std::size_t bankBytes = size - 4 - characterBytes;
    QV::QRT::CharacterImageStore store;
    std::string error;
    auto character = QV::QRT::Character_HookUpImage("fuzz.rcb", characterImage,
                                                    static_cast<std::uint32_t>(characterBytes), store, &error);
    if (character == nullptr && error.empty()) {
        __builtin_trap();
    }
    error.clear();
    auto bank = QV::QRT::MotionBank_HookUpImage("fuzz.bnk", bankImage, static_cast<std::uint32_t>(bankBytes), &error);
    if (bank == nullptr && error.empty()) {
        __builtin_trap();
    }
    if (character == nullptr || bank == nullptr) {
        return;
    }
    QV::QRT::Initialise(nullptr);
    QV::QRT::Character_Init(character.get());
    QV::QRT::Character_RegisterMotionBank(*bank, *character);
    ChrCntl_AnimViewInfo_s view;
    for (const QV::QRT::StateRef& state : bank->states) {
        ChrCntl_AnimView_DeInitInstVars(&view);
        ChrCntl_AnimView_Init(&view, character.get(), nullptr);
        if (!ChrCntl_AnimView_InitInstVars(&view)) {
            break;
        }
        view.skeletonIndex = 0;
        if (!ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId(state.stateName), 0.0f)) {
            continue;
        }
        for (int tick = 0; tick < 4; ++tick) {
            ChrCntl_AnimFrame_ResetBlendStack();
            static_cast<void>(ChrCntl_AnimView_NextFrame(&view, 1.0f));
            static_cast<void>(ChrCntl_AnimView_CalcFrame(&view, nullptr));
        }
    }
    ChrCntl_AnimView_DeInitInstVars(&view);
    ChrCntl_AnimViewInfo_s played;
    QRTUtils::SetupAnimViewInfo(&played, character.get(), nullptr, nullptr, 0, 0, "");
    bool first = true;
    for (const QV::QRT::StateRef& state : bank->states) {
        const std::int32_t id = QV::QRT::Character_MakeStateId(state.stateName);
        static_cast<void>(first ? ChrCntl_Extensions_SetToStateById(&played, id, 0.0f)
                                : ChrCntl_Extensions_TransitionToStateById(&played, id, true, false));
        first = false;
        for (int tick = 0; tick < 4; ++tick) {
            static_cast<void>(
                ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&played, 1.0f / 30.0f, nullptr, -1, nullptr));
        }
        static_cast<void>(ChrCntl_Extensions_AnimEnd(&played));
    }
    QRTUtils::DeinitAnimViewInfo(&played);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    PlayCharacterAndBankImages(data, size);
    return 0;
}
