// Keeps the loaded recordings of computer players' inputs (assets of type "VTS"), each found by its file's
// base name.
#pragma once
#include <cstdint>
#include <span>

#include "framework/services/asset_handler.h"

class cVariableTrackerStreamAssetHandler : public cVoskAssetHandler {
public:
    static constexpr std::uint32_t kMaxAssets = 32;
    static constexpr std::uint32_t kMaxNameLength = 255;

    // All slots free, as Reset leaves them: laid out by the compiler, so a program that never loads a
    // recording never writes its 8 KB of names.
    constexpr cVariableTrackerStreamAssetHandler() = default;

    void Reset();  // all slots free
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // Takes the first free slot; refused (false) when all are held or the name has no room.
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* identifier) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* identifier) override;

    // The data of the first held slot of that name; empty when none.
    [[nodiscard]] std::span<const std::uint8_t> GetStreamData(const char* name) const;
    [[nodiscard]] std::uint32_t NumAssets() const;

private:
    std::uint32_t mauAssetHash[kMaxAssets] = {};
    char maaStreamNames[kMaxAssets][kMaxNameLength + 1] = {};
    const std::uint8_t* mapFileData[kMaxAssets] = {};
    std::uint32_t mauFileSize[kMaxAssets] = {};
    bool mabAssetHandleInUse[kMaxAssets] = {};
};
