// The home menu's thirteen data files: the first byte names one, the rest is its bytes, handed to the
// "WiiHomeMenuAsset" handler as a stream loads it. A ban icon taken is read whole as the disc-error screen
// draws it; the configuration file is given to the menu library, which is run until it answers (its wait
// capped); every other file passes as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/services/asset_handler.h"
#include "frontend/engine/overlays/home_menu_asset_handler.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "platform/hbm/hbm.h"
#include "platform/hbm/hbm_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using FE::WiiHomeMenuController;
    static WiiHomeMenuController controller;
    if (size == 0 || size > WiiHomeMenuController::kBufferSize) {
        return 0;
    }
    const int which = data[0] % WiiHomeMenuController::kAssetCount;
    const auto bytes = static_cast<std::uint32_t>(size - 1);
    const std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[bytes + 1]);
    std::copy(data + 1, data + size, file.get());
    cVoskFileIdentifier id;
    id.SetFileName(WiiHomeMenuController::AssetFileName(which), FE::WiiHomeMenuAssetHandler::kTypeName);
    const bool taken = FE::gWiiHomeMenuAssetHandler.Init(file.get(), bytes, &id);
    if (which != WiiHomeMenuController::kBanBmp && !taken) {
        std::abort();  // only the ban icon is checked
    }
    if (which == WiiHomeMenuController::kBanBmp && taken) {
        controller.Asset(which).OnLoad(file.get(), bytes, &id);
        const std::uint8_t* pixels = controller.BanIconPixels();
        if (pixels == nullptr) {
            std::abort();  // taken, yet too short to draw
        }
        std::uint32_t sum = 0;
        for (int i = 0; i < WiiHomeMenuController::kBanIconSide * WiiHomeMenuController::kBanIconStride; ++i) {
            sum += pixels[i];
        }
        static_cast<void>(sum);
        controller.Asset(which).OnUnLoad(file.get(), bytes, &id);
    }
    if (which == WiiHomeMenuController::kConfigTxt) {
        static std::uint8_t work[256];
        Host::Hbm::Reset();
        HBMDataInfo info;
        info.configBuf = file.get();
        info.configBufSize = bytes;
        info.mem = work;
        info.memSize = sizeof work;
        HBMCreate(&info);
        HBMInit();
        const HBMControllerData pads{};
        std::int32_t answer = HBM_SELECT_NULL;
        for (int frame = 0; frame < 600 && answer == HBM_SELECT_NULL; ++frame) {
            answer = HBMCalc(&pads);
        }
        if (answer < HBM_SELECT_NULL || answer > HBM_SELECT_BTN2) {
            std::abort();
        }
        HBMDelete();
    }
    return 0;
}
