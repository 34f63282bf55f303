#include <cstdint>
#include <cstring>

#include "platform/nand/nand.h"
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/memvocard/rev_driver.h"

namespace MemvoIface {

namespace {

constexpr std::uint8_t kBannerPermission = 0x34;
constexpr std::uint32_t kBannerHeaderBytes = offsetof(NANDBanner, iconTexture);  // 0x60A0

[[nodiscard]] std::uint32_t PauseBits(REVAnimationPause pause) {
    switch (pause) {
        case REVIS_12FRAMES:
            return 3;
        case REVIS_4FRAMES:
            return 1;
        default:
            return 2;  // REVIS_8FRAMES, and REVIS_NONE alike
    }
}

// The length of the banner file on the flash; an unreadable one counts as whole and is left alone.
[[nodiscard]] std::uint32_t BannerLength() {
    std::uint32_t length = 0;
    return Memvo::FlashFileLength("banner.bin", &length) ? length : UINT32_MAX;
}

}  // namespace

bool WriteSaveBannerFile(const REVSaveBanner* banner) {
    char home[kNANDMaxPath] = {};
    if (NANDGetHomeDir(home) != NAND_RESULT_OK || NANDChangeDir(home) != NAND_RESULT_OK) {
        return false;
    }
    if (banner == nullptr || banner->mBannerDataInfo == nullptr || banner->mBannerDataInfo->imageData == nullptr) {
        return false;  // no banner without its image
    }
    // The frames present, in order; a missing frame is left out rather than shown blank.
    const void* frames[kMaxIconFrames] = {};
    REVAnimationPause pauses[kMaxIconFrames] = {};
    std::uint32_t count = 0;
    const REVIconDataInfo* icons = banner->mIconDataInfo;
    const int listed = icons != nullptr ? icons->numIconFrames : 0;
    for (int i = 0; i < listed && i < kMaxIconFrames; ++i) {
        if (icons->imageData[i] != nullptr) {
            frames[count] = icons->imageData[i];
            pauses[count] = icons->animationPause[i];
            ++count;
        }
    }
    const std::uint32_t size = kBannerHeaderBytes + count * kNANDBannerIconSize;
    // A banner in place is kept; one cut short (a save stopped while writing it) is written again.
    NANDStatus status{};
    if (const std::int32_t present = NANDGetStatus("banner.bin", &status); present != NAND_RESULT_NOEXISTS) {
        if (present != NAND_RESULT_OK || BannerLength() >= size || NANDDelete("banner.bin") != NAND_RESULT_OK) {
            return false;
        }
    }
    const std::uint32_t blocks = count >= 6 ? 4 : count >= 2 ? 3 : 2;
    std::uint32_t answer = 0;
    if (NANDCheck(blocks, 1, &answer) != NAND_RESULT_OK || answer != 0) {
        return false;
    }
    auto* buffer = static_cast<NANDBanner*>(Memvo::AllocMem(sizeof(NANDBanner), 32, "Nandbanner"));
    if (buffer == nullptr) {
        return false;
    }
    std::memset(buffer, 0, sizeof(NANDBanner));
    const bool backAndForth = icons != nullptr && icons->animationLoop == REVIL_BACK_AND_FORTH;
    (void)NANDInitBanner(buffer, backAndForth ? 0x10 : 0, banner->mComment1, banner->mComment2);
    std::memcpy(buffer->bannerTexture, banner->mBannerDataInfo->imageData, kNANDBannerTextureSize);
    std::uint32_t speed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(buffer->iconTexture[i], frames[i], kNANDBannerIconSize);
        speed |= PauseBits(pauses[i]) << (2 * i);
    }
    buffer->iconSpeed[0] = static_cast<std::uint8_t>(speed >> 8);  // the bits after the last frame stay clear
    buffer->iconSpeed[1] = static_cast<std::uint8_t>(speed);
    bool written = false;
    if (NANDCreate("banner.bin", kBannerPermission, 0) == NAND_RESULT_OK) {
        NANDFileInfo file{};
        if (NANDOpen("banner.bin", &file, NAND_ACCESS_WRITE) == NAND_RESULT_OK) {
            written = NANDWrite(&file, buffer, size) == static_cast<std::int32_t>(size);
            written = NANDClose(&file) == NAND_RESULT_OK && written;
        }
    }
    Memvo::FreeMemSize(buffer, sizeof(NANDBanner));
    return written;
}

void TaskManager::WriteSaveBanner() {
    (void)WriteSaveBannerFile(mMemcardImpl->GetGameInfo().mSaveBanner);
}

}  // namespace MemvoIface
