/*
 * Loads a mixer image in place and answers look-ups from it. Load first lets MixerCheck walk the
 * chunks read-only; when that pass and the handler test succeed, the noted offset fields are
 * rewritten into console addresses and the record pointers are set. From then on FindFader,
 * Hash2String and the preset calls follow those addresses through HostOf, reading the caller's
 * memory without a copy. Faders are announced to the handler during Load, so SetHandler has to
 * come before it. Unload makes the handler drop its faders and forgets the pointers, after which
 * look-ups return empty results.
 */
#include "audio/runtime/brisel/mixer_data.h"

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/image/image_view.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"

namespace KRELL::audio {

namespace {

struct Chunk {
    std::uint32_t mStart = 0;  // of the chunk's header: list offsets count from here
    std::uint32_t mSize = 0;
};

// Walks the whole image once without changing it and lists the fields to relocate; every record a list
// leads to is claimed, so that a list reached twice (shared or cyclic) is refused and no field moves twice.
class MixerCheck {
public:
    explicit MixerCheck(Image::ImageView& view) : mView(view), mClaimed(view.Size(), false) {}

    // Payload offsets from the start of the image. 0 means the chunk was not seen: the first chunk
    // starts at 8, so no payload lies before byte 16.
    struct Found {
        std::uint32_t mInfo = 0, mTree = 0, mFaders = 0, mDecisions = 0, mPresets = 0, mStrings = 0;
    };

    // The chunks must fill total exactly. One to seven stray bytes after the last chunk are
    // refused, because no chunk header fits in them.
    bool Run(std::uint32_t total, Found& found) {
        std::uint32_t at = kMixerHeaderBytes;
        while (at < total) {
            const auto* header = total - at >= 8 ? mView.At<BeU32>(at, 2) : nullptr;
            if (header == nullptr) {
                return Refuse(at, "chunk header past the end");
            }
            const std::uint32_t id = header[0].Get();
            const std::uint32_t size = header[1].Get();
            // A size under 8 would never move the walk on.
            if (size < 8 || size > total - at) {
                return Refuse(at + 4, "chunk size " + std::to_string(size) + " outside 8 to the bytes left");
            }
            const Chunk chunk{at, size};
            const std::uint32_t payload = at + 8;
            bool ok = false;
            switch (id) {
                case kChunkInfo:
                    // Root goes first, so the record is bounded and claimed before its fields are
                    // read. The comma expression stores the offset only on success; if an id
                    // occurs twice, the later chunk's offset replaces the earlier one.
                    ok = Root(chunk, sizeof(MixerInfo)) && (found.mInfo = payload, true);
                    break;
                case kChunkFaderTree:
                    ok = Root(chunk, sizeof(FaderTreeNode)) && Tree(chunk, payload, 0) && (found.mTree = payload, true);
                    break;
                case kChunkFaders:
                    ok = Root(chunk, 8) && FaderList(chunk, payload) && (found.mFaders = payload, true);
                    break;
                case kChunkDecisions:
                    ok = Root(chunk, 8) && Branches(chunk, payload, 0) && (found.mDecisions = payload, true);
                    break;
                case kChunkPresets:
                    ok = Root(chunk, 8) && Presets(chunk, payload) && (found.mPresets = payload, true);
                    break;
                case kChunkStrings:
                    ok = Root(chunk, 8) && Strings(chunk, payload) && (found.mStrings = payload, true);
                    break;
                default:
                    return Refuse(at, "unknown chunk");
            }
            if (!ok) {
                return false;
            }
            // Cannot pass total, since size was held to total - at; the unsigned subtractions
            // above therefore never wrap.
            at += size;
        }
        return true;
    }

    [[nodiscard]] const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Relocations() const {
        return mRelocations;
    }

private:
    bool Refuse(std::uint32_t offset, const std::string& what) {
        mView.Fail(offset, what);
        return false;
    }

    // Marks the bytes of a record or list as taken and refuses if one already is. The flags are
    // indexed without a bounds test, so callers must first have got the same range through
    // mView.At.
    bool Claim(std::uint32_t offset, std::uint32_t size) {
        for (std::uint32_t i = offset; i < offset + size; ++i) {
            if (mClaimed[i]) {
                return Refuse(offset, "list shared or cyclic");
            }
            mClaimed[i] = true;
        }
        return true;
    }

    bool Root(const Chunk& chunk, std::uint32_t size) {
        // The chunk size is at least 8 by now, so the subtraction cannot wrap. A 12-byte
        // FaderTreeNode needs a chunk of 20 bytes or more.
        if (chunk.mSize - 8 < size) {
            return Refuse(chunk.mStart, "chunk too small for its record");
        }
        return mView.At<BeU32>(chunk.mStart + 8, size / 4) != nullptr && Claim(chunk.mStart + 8, size);
    }

    // The list field at `field` (inside a claimed record); its elements must lie in the chunk.
    template <class T>
    bool List(const Chunk& chunk, std::uint32_t field, std::uint32_t& first, std::uint32_t& count) {
        const auto* list = mView.At<MixerList<T>>(field);
        if (list == nullptr) {
            return false;
        }
        const std::int32_t n = list->mCount.Get();
        // Cleared before the early returns because callers loop on it. For an empty list first is
        // not written at all.
        count = 0;
        if (n < 0) {
            return Refuse(field + 4, "negative list count");
        }
        // An empty list gets no relocation, so its pointer field is not checked and may hold
        // anything. Readers must go by the count, not by the pointer.
        if (n == 0) {
            return true;
        }
        const std::uint32_t offset = list->mFirst.Address();
        // Offsets under 8 would land in the chunk's own header. The count is compared by division
        // so that a huge one cannot overflow a product: in a 48-byte chunk, 12-byte faders at
        // offset 16 leave (48 - 16) / 12 = 2, and a count of 3 is refused.
        if (offset < 8 || offset > chunk.mSize || static_cast<std::uint32_t>(n) > (chunk.mSize - offset) / sizeof(T)) {
            return Refuse(field, "list leaves its chunk");
        }
        first = chunk.mStart + offset;
        count = static_cast<std::uint32_t>(n);
        if (mView.At<T>(first, count) == nullptr || !Claim(first, count * static_cast<std::uint32_t>(sizeof(T)))) {
            return false;
        }
        // Only noted here, not patched, since a later chunk may still be refused.
        mRelocations.emplace_back(field, chunk.mStart);
        return true;
    }

    // Goes depth first; node + 4 is the child list behind the name hash. The root has depth 0, so
    // 32 levels below it pass and a 33rd is refused. NotifyFaderAdd recurses over the same tree
    // without a limit of its own and relies on this one.
    bool Tree(const Chunk& chunk, std::uint32_t node, int depth) {
        if (depth > kMaxMixerDepth) {
            return Refuse(node, "fader tree too deep");
        }
        std::uint32_t first = 0, count = 0;
        if (!List<FaderTreeNode>(chunk, node + 4, first, count)) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!Tree(chunk, first + i * static_cast<std::uint32_t>(sizeof(FaderTreeNode)), depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool FaderList(const Chunk& chunk, std::uint32_t field) {
        std::uint32_t first = 0, count = 0;
        return List<Fader>(chunk, field, first, count);
    }

    // Two kinds of record alternate: a branch holds its leaf list at + 4, and a leaf holds the
    // next branch list at + 8. One step of depth covers both, which matches one condition in
    // FindFader.
    bool Branches(const Chunk& chunk, std::uint32_t field, int depth) {
        if (depth > kMaxMixerDepth) {
            return Refuse(field, "decision tree too deep");
        }
        std::uint32_t first = 0, count = 0;
        if (!List<Branch>(chunk, field, first, count)) {
            return false;
        }
        for (std::uint32_t b = 0; b < count; ++b) {
            std::uint32_t leaves = 0, leafCount = 0;
            if (!List<Leaf>(chunk, first + b * static_cast<std::uint32_t>(sizeof(Branch)) + 4, leaves, leafCount)) {
                return false;
            }
            for (std::uint32_t l = 0; l < leafCount; ++l) {
                if (!Branches(chunk, leaves + l * static_cast<std::uint32_t>(sizeof(Leaf)) + 8, depth + 1)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Each preset has its own fader list at + 4. Since the lists are claimed, two presets cannot
    // point at the same fader records.
    bool Presets(const Chunk& chunk, std::uint32_t field) {
        std::uint32_t first = 0, count = 0;
        if (!List<Preset>(chunk, field, first, count)) {
            return false;
        }
        for (std::uint32_t p = 0; p < count; ++p) {
            if (!FaderList(chunk, first + p * static_cast<std::uint32_t>(sizeof(Preset)) + 4)) {
                return false;
            }
        }
        return true;
    }

    bool Strings(const Chunk& chunk, std::uint32_t field) {
        std::uint32_t first = 0, count = 0;
        if (!List<HashString>(chunk, field, first, count)) {
            return false;
        }
        // Where the text at each byte of the chunk ends, found in one pass from the back: names may share
        // one long text, and scanning it once a name would take the square of the chunk's size.
        std::vector<std::uint32_t> ends(count > 0 ? chunk.mSize : 0);
        const auto* const bytes = reinterpret_cast<const std::uint8_t*>(mView.Data()) + chunk.mStart;
        for (std::uint32_t i = static_cast<std::uint32_t>(ends.size()); i-- > 0;) {
            // Each entry takes its own index at a zero byte and otherwise copies its right
            // neighbour. If the last four bytes of a 40-byte chunk are 'A', 'B', 0, 'C', their
            // entries are 38, 38, 38 and 40, where 40 means the text has no end.
            ends[i] = bytes[i] == 0 ? i : (i + 1 < ends.size() ? ends[i + 1] : chunk.mSize);
        }
        for (std::uint32_t s = 0; s < count; ++s) {
            const std::uint32_t at = first + s * static_cast<std::uint32_t>(sizeof(HashString));
            const std::uint32_t offset = mView.At<HashString>(at)->mName.Address();
            // Offset 0 stands for no name; it gets no relocation and so is still 0 after the load.
            if (offset == 0) {
                continue;
            }
            // The first test guards the index into ends; the second refuses text with no zero byte
            // before the chunk's end.
            if (offset >= chunk.mSize || ends[offset] >= chunk.mSize) {
                return Refuse(at + 4, "name leaves its chunk");
            }
            mRelocations.emplace_back(at + 4, chunk.mStart);
        }
        return true;
    }

    Image::ImageView& mView;
    // One flag per byte of the image, set once a record or list covers it.
    std::vector<bool> mClaimed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mRelocations;  // {field, its chunk's start}
};

// Meant for fields Load has relocated; before that they hold chunk offsets, not addresses.
template <class T>
const T* HostOf(const Image::Ptr32<T>& pointer) {
    return static_cast<const T*>(Host::AddressSpace::ToHost(pointer.Address()));
}

// The cast cannot make a negative count huge, because List refuses negative counts before an image
// is accepted.
template <class T>
std::uint32_t CountOf(const MixerList<T>& list) {
    return static_cast<std::uint32_t>(list.mCount.Get());
}

}  // namespace

bool Mixer::Load(void* data, const int size) {
    // The size test stands before the read of the file id, so the eight header bytes exist by
    // then. A negative size fails it too.
    if (data == nullptr || size < static_cast<int>(kMixerHeaderBytes) ||
        static_cast<const BeU32*>(data)->Get() != kMixerFileId) {
        return false;
    }
    // Comes before the check, so the faders of the image loaded earlier leave the handler even if
    // the new image is refused.
    Unload();
    Image::ImageView view = Image::ImageView::InConsoleMemory("mixer", data, static_cast<std::uint32_t>(size));
    const auto* header = view.At<BeU32>(0, 2);
    MixerCheck check(view);
    MixerCheck::Found found;
    if (header != nullptr && (header[1].Get() < kMixerHeaderBytes || header[1].Get() > view.Size())) {
        view.Fail(4, "image size outside the header to the bytes loaded");
    }
    if (header == nullptr || !view.Ok() || !check.Run(header[1].Get(), found)) {
        mError = view.Error();
    } else if (found.mInfo == 0 || found.mTree == 0 || found.mFaders == 0 || found.mDecisions == 0 ||
               found.mPresets == 0) {
        // STRT is not required: without it mpStrings stays null and Hash2String returns an empty
        // string.
        mError = "mixer: a chunk of INFO, FTRE, FRDS, DTRE and PSET is missing";
    } else if (mpHandler == nullptr) {
        mError = "mixer: no handler";
    } else {
        mError.clear();
    }
    if (!mError.empty()) {
        OSReport("audio: %s; refused\n", mError.c_str());
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    for (const auto& [field, chunk] : check.Relocations()) {
        auto* pointer = reinterpret_cast<Image::Ptr32<void>*>(bytes + field);
        // Offset plus image address plus chunk start. With the image at 0x80001000 and the chunk
        // at 0x100, offset 0x20 becomes 0x80001120. This may run only once per image, as a second
        // pass would add the bases to finished addresses.
        pointer->SetAddress(pointer->Address() + view.Address() + chunk);
    }
    mpData = data;
    mSize = header[1].Get();
    mpMixerInfo = reinterpret_cast<const MixerInfo*>(bytes + found.mInfo);
    mpFaderTree = reinterpret_cast<const FaderTreeNode*>(bytes + found.mTree);
    mpFaders = reinterpret_cast<const MixerList<Fader>*>(bytes + found.mFaders);
    mpDecisionTree = reinterpret_cast<const MixerList<Branch>*>(bytes + found.mDecisions);
    mpPresets = reinterpret_cast<const MixerList<Preset>*>(bytes + found.mPresets);
    mpStrings = found.mStrings != 0 ? reinterpret_cast<const MixerList<HashString>*>(bytes + found.mStrings) : nullptr;
    // The root is only a holder: its own hash is not announced, and its children get parent 0.
    const FaderTreeNode* children = HostOf(mpFaderTree->mChildren.mFirst);
    for (std::uint32_t i = 0; i < CountOf(mpFaderTree->mChildren); ++i) {
        NotifyFaderAdd(children[i], 0);
    }
    return true;
}

// Announces a fader before its children, so the handler knows a parent by the time a child names
// it. The value and mute flag come from the first entry of the fader list with the same hash. A
// node without such an entry is not added, yet its children still carry its hash as parent.
void Mixer::NotifyFaderAdd(const FaderTreeNode& node, const int parentHash) const {
    const int name = node.mFaderNameHash.Get();
    const Fader* faders = HostOf(mpFaders->mFirst);
    for (std::uint32_t i = 0; i < CountOf(*mpFaders); ++i) {
        if (faders[i].mNameHash.Get() == name) {
            mpHandler->AddFader(name, parentHash, faders[i].mValue.Get(), faders[i].mMuted != 0);
            break;
        }
    }
    const FaderTreeNode* children = HostOf(node.mChildren.mFirst);
    for (std::uint32_t i = 0; i < CountOf(node.mChildren); ++i) {
        NotifyFaderAdd(children[i], name);
    }
}

// Drops the pointers but does not free the image, which stays the caller's. RemoveAll is called
// even when nothing is loaded.
void Mixer::Unload() {
    if (mpHandler != nullptr) {
        mpHandler->RemoveAll();
    }
    mpData = nullptr;
    mSize = 0;
    mpMixerInfo = nullptr;
    mpFaderTree = nullptr;
    mpStrings = nullptr;
    mpFaders = nullptr;
    mpDecisionTree = nullptr;
    mpPresets = nullptr;
}

// Linear search in which the first entry with the hash wins. An unknown hash and an entry without
// a name both give an empty string.
std::string Mixer::Hash2String(const int hash) const {
    if (mpStrings == nullptr) {
        return {};
    }
    const HashString* strings = HostOf(mpStrings->mFirst);
    for (std::uint32_t i = 0; i < CountOf(*mpStrings); ++i) {
        if (strings[i].mHash.Get() == hash) {
            const char* name = HostOf(strings[i].mName);
            return name != nullptr ? name : "";
        }
    }
    return {};
}

// Walks the conditions and the decision tree together, one level per condition, so the conditions
// must come in the tree's order. The result is the fader of the deepest leaf reached: if the first
// condition matches and the second does not, the first leaf's fader is returned, and if none
// matches, the default one. Returns 0 when no image is loaded.
int Mixer::FindFader(const CriteriaNode& criteria) const {
    if (mpDecisionTree == nullptr || mpMixerInfo == nullptr) {
        return 0;
    }
    int result = mpMixerInfo->mDefaultFaderNameHash.Get();
    const MixerList<Branch>* branches = mpDecisionTree;
    for (const CriteriaNode* condition = &criteria; condition != nullptr; condition = condition->mpNext) {
        const Branch* branch = nullptr;
        for (std::uint32_t i = 0; i < CountOf(*branches) && branch == nullptr; ++i) {
            const Branch& candidate = HostOf(branches->mFirst)[i];
            // The loop condition tests branch, so the search stops at the first match.
            branch = static_cast<std::uint32_t>(candidate.mNameHash.Get()) == condition->mName ? &candidate : nullptr;
        }
        if (branch == nullptr) {
            return result;
        }
        const Leaf* leaf = nullptr;
        for (std::uint32_t i = 0; i < CountOf(branch->mLeafList) && leaf == nullptr; ++i) {
            const Leaf& candidate = HostOf(branch->mLeafList.mFirst)[i];
            leaf = static_cast<std::uint32_t>(candidate.mNameHash.Get()) == condition->mValue ? &candidate : nullptr;
        }
        if (leaf == nullptr) {
            return result;
        }
        result = leaf->mFaderNameHash.Get();
        branches = &leaf->mBranchList;
    }
    return result;
}

// Sends the faders of the first preset with this hash to the handler and ignores later ones with
// the same hash. An unknown name does nothing.
void Mixer::Apply(const int name, const int fadeTime, const PresetAction action) const {
    if (mpPresets == nullptr || mpHandler == nullptr) {
        return;
    }
    const Preset* presets = HostOf(mpPresets->mFirst);
    for (std::uint32_t p = 0; p < CountOf(*mpPresets); ++p) {
        if (presets[p].mNameHash.Get() != name) {
            continue;
        }
        const Fader* faders = HostOf(presets[p].mFaders.mFirst);
        for (std::uint32_t f = 0; f < CountOf(presets[p].mFaders); ++f) {
            const int fader = faders[f].mNameHash.Get();
            switch (action) {
                case PresetAction::kSet:
                    mpHandler->SetFader(fader, faders[f].mValue.Get(), fadeTime);
                    break;
                case PresetAction::kHold:
                    mpHandler->HoldFader(fader, faders[f].mValue.Get(), fadeTime);
                    break;
                case PresetAction::kRelease:
                    mpHandler->ReleaseFader(fader, fadeTime);
                    break;
            }
            // Sent after each of the three actions, so a release also passes on the preset's mute
            // flag.
            mpHandler->Mutefader(fader, faders[f].mMuted != 0);
        }
        return;
    }
}

void Mixer::ApplyPreset(const int name, const int fadeTime) const {
    Apply(name, fadeTime, PresetAction::kSet);
}

void Mixer::HoldPreset(const int name, const int fadeTime) const {
    Apply(name, fadeTime, PresetAction::kHold);
}

void Mixer::ReleasePreset(const int name, const int fadeTime) const {
    Apply(name, fadeTime, PresetAction::kRelease);
}

}  // namespace KRELL::audio
