/*
 * Validates a stream image held in memory, turns the offsets in its headers into console addresses
 * and passes its assets to a derived class. Parse steps through one chunk sequence and calls
 * OnChunk, which calls Parse again for a container, so nesting is handled by recursion. ParseData
 * runs that walk up to three times, with mPass telling OnChunk whether to check, test for overlaps
 * or apply. The check pass gathers the data ranges that the overlap pass searches, so their order
 * matters. Assets then reach OnResource either during the apply walk or later through
 * ProcessAssets, which needs the view and list that GoIdle clears.
 */
#include "assets/stream/stream_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/hash/elf_hash.h"
#include "framework/clocks/clocks.h"
#include "platform/os/os_report.h"

namespace SOV {

namespace stream_reader {

// Formats up to two unsigned values into a fixed buffer and records the text as the image's
// failure at the given offset. snprintf cuts longer messages short.
void FailAt(const Image::ImageView& image, std::uint32_t offset, const char* format, std::uint32_t a,
            std::uint32_t b = 0) {
    char what[160];
    std::snprintf(what, sizeof what, format, a, b);
    image.Fail(offset, what);
}

}  // namespace stream_reader

bool StreamReaderPro::Parse(Image::ImageView& image, std::uint32_t offset, std::uint32_t size) {
    using stream_reader::FailAt;
    // Summed in 64 bits so that a large offset plus size cannot wrap round and pass the bounds
    // test.
    const std::uint64_t end = std::uint64_t{offset} + size;
    if (end > image.Size()) {
        FailAt(image, offset, "chunk sequence of 0x%X bytes runs past the end of the image", size);
        return false;
    }
    std::uint32_t at = offset;
    while (at < end) {
        const std::uint32_t left = static_cast<std::uint32_t>(end - at);
        if (left < sizeof(ChunkHeader)) {
            FailAt(image, at, "chunk header cut short (%u bytes left)", left);
            return false;
        }
        const ChunkHeader* header = image.At<ChunkHeader>(at);
        if (header == nullptr) {
            return false;
        }
        // The header values are copied out here, so the step at the end of the loop uses the size
        // that was checked, whatever OnChunk does to the image.
        const StreamChunk chunk{at, header->mMagic.Get(), header->mSize.Get()};
        // A size below the header would never move the walk on.
        if (chunk.mSize < sizeof(ChunkHeader)) {
            FailAt(image, at, "chunk size %u is below 8", chunk.mSize);
            return false;
        }
        // Comparing with the bytes left keeps the walk inside its container and makes it stop
        // exactly at the end. With 0x30 bytes, chunks of 0x10 and 0x20 fit; a second chunk of 0x24
        // is refused.
        if (chunk.mSize > left) {
            FailAt(image, at, "chunk of 0x%X bytes runs past its container (0x%X bytes left)", chunk.mSize, left);
            return false;
        }
        if (!OnChunk(image, chunk)) {
            return false;
        }
        at += chunk.mSize;
    }
    return true;
}

bool OOPChunkedStreamReaderBase::ParseData(const Image::ImageView& image, bool buildList) {
    mView = image;
    mData = mView.Data();
    mSize = mView.Size();
    mBuildAssetList = buildList;
    // Zero rather than -1 marks the reader as busy. Assets still waiting from an earlier call are
    // dropped.
    mAssetList.assetCount = 0;
    mAssetIndex = 0;
    mpGroupHdr = nullptr;
    mDepth = 0;
    mCheckedAssets = 0;
    mDataRangeCount = 0;

    bool ok = mView.Ok();
    // Relocation adds the base in 32 bits, so the address just past the image must fit too. An
    // image of 0x1000 bytes at 0xFFFFF000 ends at 0x100000000 and is refused.
    if (ok && (mView.Address() == 0 || std::uint64_t{mView.Address()} + mSize > 0xFFFFFFFFu)) {
        mView.Fail(0, "image has no console address to relocate by");
        ok = false;
    }
    // Check everything before changing anything, so that a refused image stays as it was read and no
    // asset of it is handed over.
    mPass = Pass::Check;
    ok = ok && Parse(mView, 0, mSize);
    if (ok) {
        // Data may cover a record that lies earlier in the image, so the overlap test has to wait
        // until the check pass has collected every range.
        SortDataRanges();
        mPass = Pass::Overlap;
        ok = Parse(mView, 0, mSize);
    }
    if (!ok) {
        // The message must be printed before GoIdle, which replaces the view that holds it.
        OSReport("%s\n", mView.Error().c_str());
        GoIdle();
        return false;
    }
    mPass = Pass::Apply;
    mpGroupHdr = nullptr;
    mDepth = 0;
    ok = Parse(mView, 0, mSize);
    // Only a successful walk that built a list stays busy, because ProcessAssets still needs the
    // view and the entries.
    if (!buildList || !ok) {
        GoIdle();
    }
    return ok;
}

// Resumes at mAssetIndex, which counts assets handed over and is not itself the list position when
// going in reverse. An idle reader returns true with a count of 0, and an empty list goes idle on
// the first call.
bool OOPChunkedStreamReaderBase::ProcessAssets(std::uint32_t budgetMs, bool forward, int* count) {
    int handed = 0;
    if (!IsIdle()) {
        const std::uint32_t start = KRELL::Clocks::Time::GetTime();
        const int total = mAssetList.assetCount;
        while (mAssetIndex < total) {
            // With three assets, reverse order visits 2, 1, 0 as mAssetIndex runs 0, 1, 2.
            // Changing direction between calls on one list would repeat some assets and miss
            // others.
            const int index = forward ? mAssetIndex : total - 1 - mAssetIndex;
            const StreamAssetEntry& entry = mAssetList.assetEntry[index];
            OnResource(entry.pGroupHdr, entry.pHdr);
            ++mAssetIndex;
            ++handed;
            // The clock is read after each asset, so a slow handler can overrun the budget. A
            // budget of 0 still continues until the clock has moved.
            if (KRELL::Clocks::Time::GetTime() - start > budgetMs) {
                break;
            }
        }
        if (mAssetIndex >= total) {
            GoIdle();
        }
    }
    if (count != nullptr) {
        *count = handed;
    }
    return IsIdle();
}

// The count of -1 is what IsIdle tests. Clearing mData also ends the use of DataOf and the other
// host views.
void OOPChunkedStreamReaderBase::GoIdle() {
    mAssetList.assetCount = -1;
    mAssetIndex = -1;
    mpGroupHdr = nullptr;
    mData = nullptr;
    mSize = 0;
    mView = Image::ImageView();
}

// A header to be relocated still holds image offsets, so nothing is subtracted; an already
// relocated one holds console addresses, which become offsets by taking off the image's address.
std::uint32_t OOPChunkedStreamReaderBase::Base() const { return Relocates() ? 0 : mView.Address(); }

// Sorts by start and stores a running maximum of the ends, which lets OverlapsData decide with one
// binary search. Ranges [0x100, 0x400) and [0x200, 0x300) both get maxEnd 0x400.
void OOPChunkedStreamReaderBase::SortDataRanges() {
    const auto begin = mDataRanges.begin();
    const auto end = begin + mDataRangeCount;
    std::sort(begin, end, [](const DataRange& a, const DataRange& b) { return a.begin < b.begin; });
    std::uint32_t maxEnd = 0;
    for (auto it = begin; it != end; ++it) {
        maxEnd = std::max(maxEnd, it->end);
        it->maxEnd = maxEnd;
    }
}

// Whether [first, last) shares a byte with any asset's data.
bool OOPChunkedStreamReaderBase::OverlapsData(std::uint32_t first, std::uint32_t last) const {
    const auto begin = mDataRanges.begin();
    const auto end = begin + mDataRangeCount;
    // Ranges starting before `last`; the furthest-reaching of them decides.
    const auto after =
        std::lower_bound(begin, end, last, [](const DataRange& range, std::uint32_t at) { return range.begin < at; });
    // Take ranges [0x100, 0x400) and [0x200, 0x300) and the query [0x350, 0x360). The last range
    // starting before 0x360 ends at 0x300, but its maxEnd of 0x400 exceeds 0x350, so the overlap
    // is found. Ranges that merely touch the query do not count.
    return after != begin && (after - 1)->maxEnd > first;
}

// Bytes read after a handler may have run: every chunk header, whole records and string chunks, and the
// names the records point at.
bool OOPChunkedStreamReaderBase::CheckOverlap(Image::ImageView& image, const StreamChunk& chunk,
                                              const ChunkType& type) const {
    using stream_reader::FailAt;
    // For other kinds the header is enough: a container's inner chunks are tested on their own,
    // and a skipped chunk's payload is not read by the walk.
    const bool whole = type.kind == ChunkKind::GroupHeader || type.kind == ChunkKind::Asset || type.magic == kChunkSTRS;
    const std::uint32_t size = whole ? chunk.mSize : static_cast<std::uint32_t>(sizeof(ChunkHeader));
    if (OverlapsData(chunk.mOffset, chunk.mOffset + size)) {
        FailAt(image, chunk.mOffset, "asset data covers the chunk record at 0x%X (magic 0x%08X)", chunk.mOffset,
               chunk.mMagic);
        return false;
    }
    const std::uint32_t payload = chunk.mOffset + sizeof(ChunkHeader);
    std::uint32_t name = 0;
    if (type.kind == ChunkKind::GroupHeader) {
        // The pointer is used without a null test because the check pass has already read this
        // same header successfully.
        name = image.At<GroupHeader>(payload)->mTypename.Address() - Base();
    } else if (type.kind == ChunkKind::Asset) {
        name = image.At<ResourceHeader>(payload)->mFilename.Address() - Base();
    } else {
        return true;
    }
    // The check pass found the terminating zero inside the image.
    const char* text = reinterpret_cast<const char*>(image.Data() + name);
    const auto length = static_cast<std::uint32_t>(std::strlen(text));
    // The extra byte covers the terminating zero; overwriting it would let the name run on.
    if (OverlapsData(name, name + length + 1)) {
        FailAt(image, chunk.mOffset, "asset data covers the name at 0x%X of the record at 0x%X", name, chunk.mOffset);
        return false;
    }
    return true;
}

// Accepts a stored string address only if it starts inside the image and a zero byte follows
// before the image ends. The field argument is the offset reported on failure.
bool OOPChunkedStreamReaderBase::CheckString(Image::ImageView& image, std::uint32_t field, std::uint32_t value,
                                             const char* what) const {
    using stream_reader::FailAt;
    const std::uint32_t offset = value - Base();
    char format[96];
    // Formatting happens twice: here the label goes in and %% becomes %, leaving a %X that FailAt
    // fills with the address.
    std::snprintf(format, sizeof format, "%s 0x%%X lies outside the image", what);
    // The first test must come first, since for a value below the base the subtraction above has
    // wrapped.
    if (value < Base() || offset >= image.Size()) {
        FailAt(image, field, format, value);
        return false;
    }
    std::snprintf(format, sizeof format, "%s at 0x%%X runs past the end of the image", what);
    for (std::uint32_t i = offset; i < image.Size(); ++i) {
        if (image.Data()[i] == std::byte{0}) {
            return true;
        }
    }
    FailAt(image, field, format, value);
    return false;
}

bool OOPChunkedStreamReaderBase::CheckGroup(Image::ImageView& image, std::uint32_t at) {
    const GroupHeader* group = image.At<GroupHeader>(at);
    return group != nullptr && CheckString(image, at + 4, group->mTypename.Address(), "type name");
}

bool OOPChunkedStreamReaderBase::CheckResource(Image::ImageView& image, std::uint32_t at) {
    using stream_reader::FailAt;
    const ResourceHeader* header = image.At<ResourceHeader>(at);
    if (header == nullptr) {
        return false;
    }
    const std::uint32_t data = header->mpData.Address();
    const std::uint32_t size = header->mDataSize.Get();
    const std::uint64_t dataOffset = std::uint64_t{data} - Base();
    // The size is compared with the room left, which avoids an overflowing sum. In an image of
    // 0x1000 bytes, data at 0xF00 may be 0x100 bytes long but not 0x101; empty data may sit right
    // at the end.
    if (data < Base() || dataOffset > image.Size() || size > image.Size() - dataOffset) {
        FailAt(image, at + 0x10, "asset data 0x%X (0x%X bytes) lies outside the image", data, size);
        return false;
    }
    if (size != 0) {
        const auto begin = static_cast<std::uint32_t>(dataOffset);
        // The index stays within the array because OnChunk counts assets against kMaxAssets before
        // calling here. Empty data covers no byte and adds no range.
        mDataRanges[static_cast<std::size_t>(mDataRangeCount++)] = DataRange{begin, begin + size, 0};
    }
    if (!CheckString(image, at + 0x18, header->mFilename.Address(), "file name")) {
        return false;
    }
    const std::uint32_t extra = header->mExtraDataPtr.Address();
    if (extra != 0 && (extra < Base() || extra - Base() >= image.Size())) {
        FailAt(image, at + 0x1C, "extra data 0x%X lies outside the image", extra);
        return false;
    }
    return true;
}

bool OOPChunkedStreamReaderBase::OnChunk(Image::ImageView& image, const StreamChunk& chunk) {
    using stream_reader::FailAt;
    const ChunkType* type = FindChunkType(chunk.mMagic);
    if (type == nullptr) {
        FailAt(image, chunk.mOffset, "Unrecognised chunk found during Vosk parse! (magic 0x%08X)", chunk.mMagic);
        return false;
    }
    const std::uint32_t payload = chunk.mOffset + sizeof(ChunkHeader);
    const std::uint32_t payloadSize = chunk.mSize - static_cast<std::uint32_t>(sizeof(ChunkHeader));
    // Recursion here needs no depth count, as the check pass has already limited the nesting of
    // the same chunks.
    if (mPass == Pass::Overlap) {
        if (!CheckOverlap(image, chunk, *type)) {
            return false;
        }
        return type->kind != ChunkKind::Container || Parse(image, payload, payloadSize);
    }
    switch (type->kind) {
        case ChunkKind::Container: {
            // The outermost container meets depth 0, so sixteen levels pass and the seventeenth is
            // refused. This bounds the recursion.
            if (mDepth >= kMaxDepth) {
                FailAt(image, chunk.mOffset, "chunks nested deeper than %u levels", kMaxDepth);
                return false;
            }
            ++mDepth;
            const bool ok = Parse(image, payload, payloadSize);
            --mDepth;
            return ok;
        }
        case ChunkKind::GroupHeader: {
            if (payloadSize < sizeof(GroupHeader)) {
                FailAt(image, chunk.mOffset, "group header chunk of %u bytes is too short", chunk.mSize);
                return false;
            }
            // Returning here keeps the check pass from changing the header or the current group.
            if (mPass == Pass::Check) {
                return CheckGroup(image, payload);
            }
            GroupHeader* group = image.At<GroupHeader>(payload);
            if (Relocates()) {
                group->mTypename.SetAddress(image.Address() + group->mTypename.Address());
            }
            // Stays current for the assets that follow until another group header is met; leaving
            // a container does not reset it.
            mpGroupHdr = group;
            return true;
        }
        case ChunkKind::Asset: {
            if (payloadSize < sizeof(ResourceHeader)) {
                FailAt(image, chunk.mOffset, "asset chunk of %u bytes is too short", chunk.mSize);
                return false;
            }
            if (mPass == Pass::Check) {
                // The unloader walks only images the loader took, so the cap holds for both.
                if (mCheckedAssets >= kMaxAssets) {
                    FailAt(image, chunk.mOffset, "more than %u assets in one stream", kMaxAssets);
                    return false;
                }
                ++mCheckedAssets;
                return CheckResource(image, payload);
            }
            ResourceHeader* header = image.At<ResourceHeader>(payload);
            if (Relocates()) {
                const Image::ConsoleAddress base = image.Address();
                header->mpData.SetAddress(base + header->mpData.Address());
                header->mFilename.SetAddress(base + header->mFilename.Address());
                // Null means no extra data. Adding the base would turn it into the address of the
                // image start, and ExtraDataOf would no longer return null.
                if (!header->mExtraDataPtr.IsNull()) {
                    header->mExtraDataPtr.SetAddress(base + header->mExtraDataPtr.Address());
                }
            }
            if (mBuildAssetList) {
                // No bounds test is needed, because the check pass counted the same asset chunks
                // against the list's capacity.
                mAssetList.assetEntry[mAssetList.assetCount++] = StreamAssetEntry{mpGroupHdr, header};
            } else {
                OnResource(mpGroupHdr, header);
            }
            return true;
        }
        case ChunkKind::Skipped:
            return true;
    }
    return false;
}

// Valid only for a relocated header and while the reader is not idle. With the image at
// 0x80000000, an address of 0x80000200 gives byte 0x200 of the host copy.
std::byte* OOPChunkedStreamReaderBase::DataOf(const ResourceHeader& header) const {
    return mData + (header.mpData.Address() - mView.Address());
}

std::byte* OOPChunkedStreamReaderBase::ExtraDataOf(const ResourceHeader& header) const {
    return header.mExtraDataPtr.IsNull() ? nullptr : mData + (header.mExtraDataPtr.Address() - mView.Address());
}

const char* OOPChunkedStreamReaderBase::FileNameOf(const ResourceHeader& header) const {
    return reinterpret_cast<const char*>(mData + (header.mFilename.Address() - mView.Address()));
}

const char* OOPChunkedStreamReaderBase::TypeNameOf(const GroupHeader& group) const {
    return reinterpret_cast<const char*>(mData + (group.mTypename.Address() - mView.Address()));
}

bool OOPChunkedStreamUnloaderBase::IsEngineType(std::uint32_t typeHash) {
    static const std::uint32_t kEngineTypes[] = {ELFHASH::BuildHash("TGA"), ELFHASH::BuildHash("QV3"),
                                                 ELFHASH::BuildHash("PEF")};
    for (const std::uint32_t hash : kEngineTypes) {
        if (hash == typeHash) {
            return true;
        }
    }
    return false;
}

bool OOPChunkedStreamUnloaderBase::UnloadsInThisPass(const ResourceHeader& header) const {
    // Both sides are booleans, so any nonzero mDefferedEngineUnload selects the engine types and
    // zero selects the rest. Each asset therefore belongs to exactly one of the two passes.
    return IsEngineType(header.mGuid[1].Get()) == (mDefferedEngineUnload != 0);
}

}  // namespace SOV
