// Walking stream images. StreamReaderPro walks one chunk sequence; OOPChunkedStreamReaderBase walks a
// whole image, relocates its group and resource headers by the image's console address and collects
// its assets, which it then hands over in time slices; the unloader base walks an image that is
// already relocated. A bad image is refused as a whole before anything in it is changed or handed
// over: the refusal names the image and the offset.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/stream/stream_records.h"
#include "foundation/image/image_view.h"

namespace SOV {

// One chunk met by a walk: where its header lies in the image and what it says.
struct StreamChunk {
    std::uint32_t mOffset;  // of the chunk header from the image start
    std::uint32_t mMagic;
    std::uint32_t mSize;  // total, header included
};

class StreamReaderPro {
public:
    virtual ~StreamReaderPro() = default;

    // Walks the chunk sequence that fills [offset, offset + size) of the image, calling OnChunk on each
    // chunk until it returns false. False when a chunk is malformed (its size below 8 or past the
    // sequence's end, a header cut short) or OnChunk refused it; the image records why.
    [[nodiscard]] bool Parse(Image::ImageView& image, std::uint32_t offset, std::uint32_t size);

protected:
    virtual bool OnChunk(Image::ImageView& image, const StreamChunk& chunk) = 0;
};

struct StreamAssetEntry {
    GroupHeader* pGroupHdr;  // null for an asset before any group header
    ResourceHeader* pHdr;
};

class OOPChunkedStreamReaderBase : public StreamReaderPro {
public:
    static constexpr int kMaxAssets = 2048;
    static constexpr int kMaxDepth = 16;  // containers inside containers; real images nest two deep

    struct AssetList {
        int assetCount = -1;  // -1 when idle
        std::array<StreamAssetEntry, kMaxAssets> assetEntry{};
    };

    // Walks a whole image. The loader relocates every header by the image's console address and, with
    // buildList, collects the assets for ProcessAssets; without it, each asset goes to OnResource during
    // the walk. The image is checked completely first: a bad one is refused (reported, false) with
    // nothing relocated and no asset handed over. Asset data may not cover any chunk header, group or
    // asset record, string chunk or name a record points at, since handlers may rewrite their data in
    // place before a later record is read.
    [[nodiscard]] bool ParseData(const Image::ImageView& image, bool buildList);

    // Hands collected assets to OnResource, in list order or in reverse, for as long as no more than
    // budgetMs milliseconds have passed since the call began; at least one per call. count, when not
    // null, receives how many went this call. True when all are done (the reader is then idle).
    [[nodiscard]] bool ProcessAssets(std::uint32_t budgetMs, bool forward, int* count);

    [[nodiscard]] bool IsIdle() const { return mAssetList.assetCount < 0; }
    [[nodiscard]] int AssetCount() const { return mAssetList.assetCount; }
    [[nodiscard]] int AssetIndex() const { return mAssetIndex; }
    [[nodiscard]] const StreamAssetEntry& Asset(int index) const { return mAssetList.assetEntry[index]; }
    [[nodiscard]] const Image::ImageView& GetImage() const { return mView; }

    // Host views of what a relocated header points at (inside the image being walked or handed over).
    [[nodiscard]] std::byte* DataOf(const ResourceHeader& header) const;
    [[nodiscard]] std::byte* ExtraDataOf(const ResourceHeader& header) const;  // null for none
    [[nodiscard]] const char* FileNameOf(const ResourceHeader& header) const;
    [[nodiscard]] const char* TypeNameOf(const GroupHeader& group) const;

protected:
    virtual void OnResource(GroupHeader* group, ResourceHeader* resource) = 0;
    // Whether the walk relocates headers (loading) or meets headers that already hold console
    // addresses (unloading).
    [[nodiscard]] virtual bool Relocates() const { return true; }

    bool OnChunk(Image::ImageView& image, const StreamChunk& chunk) override;

private:
    enum class Pass : std::uint8_t { Check, Overlap, Apply };

    // Bytes of one asset's data, as image offsets; maxEnd is the largest end up to this one in start order.
    struct DataRange {
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t maxEnd;
    };

    [[nodiscard]] bool CheckGroup(Image::ImageView& image, std::uint32_t at);
    [[nodiscard]] bool CheckResource(Image::ImageView& image, std::uint32_t at);
    [[nodiscard]] bool OverlapsData(std::uint32_t first, std::uint32_t last) const;
    [[nodiscard]] bool CheckOverlap(Image::ImageView& image, const StreamChunk& chunk, const ChunkType& type) const;
    void SortDataRanges();
    [[nodiscard]] bool CheckString(Image::ImageView& image, std::uint32_t field, std::uint32_t value,
                                   const char* what) const;
    [[nodiscard]] std::uint32_t Base() const;
    void GoIdle();

    Image::ImageView mView;
    std::byte* mData = nullptr;
    std::uint32_t mSize = 0;
    int mAssetIndex = -1;
    bool mBuildAssetList = false;
    AssetList mAssetList;
    GroupHeader* mpGroupHdr = nullptr;
    Pass mPass = Pass::Check;
    int mDepth = 0;
    int mCheckedAssets = 0;
    std::array<DataRange, kMaxAssets> mDataRanges{};
    int mDataRangeCount = 0;
};

// Walks an image whose headers are already relocated, in one of two unload passes: pass 0 withdraws
// every asset except the engine types, pass 1 only those.
class OOPChunkedStreamUnloaderBase : public OOPChunkedStreamReaderBase {
public:
    explicit OOPChunkedStreamUnloaderBase(std::uint32_t deferredEngineUnload)
        : mDefferedEngineUnload(deferredEngineUnload) {}

    // Textures, models and effect definitions: the type hashes of "TGA", "QV3" and "PEF".
    [[nodiscard]] static bool IsEngineType(std::uint32_t typeHash);
    // Whether this pass withdraws the asset.
    [[nodiscard]] bool UnloadsInThisPass(const ResourceHeader& header) const;

    std::uint32_t mDefferedEngineUnload;

protected:
    [[nodiscard]] bool Relocates() const override { return false; }
};

}  // namespace SOV
