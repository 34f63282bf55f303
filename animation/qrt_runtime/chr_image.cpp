/*
 * Turns big-endian character and motion-bank images into native records, and ties a read bank to a
 * character. A pointer field in an image is an offset that counts only when the relocation table
 * lists it, so both hook-up functions load that table first and then reach their arrays through
 * the checked reads of one ImageReader; the first failure gives a null result and its text. Names
 * and clip data are not copied out of a bank's image, so the image must outlive the bank.
 * Registration hands states, clips and rules to the character, and unregistration must come before
 * the bank is freed.
 */
#include "animation/qrt_runtime/chr_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/clip_expand.h"

namespace QV::QRT {
namespace {

// ReadFilters repeats this limit as 160 in its error text, so the two change together.
constexpr std::int32_t kMaxFilterBits = 32 * kChrCntlFrameMaskWords;
// Node stops before adding a node past this count, so the bank never holds more than 65536 tree
// nodes however its image is linked.
constexpr std::int32_t kMaxNodes = 65536;
constexpr std::int32_t kMaxConditionNodes = 65536;
// Function index and child count take a byte each, the frame-count slot two, then come the offsets
// of the node's own record at 4 and of the record its parent reads at 8. Child pointers or the
// motion reference start at 12.
constexpr std::uint32_t kNodeHeaderBytes = 12;
constexpr std::uint32_t kRuleBytes = 56;
constexpr std::uint32_t kEventBytes = 16;

// Bounds-checked reads of a big-endian image and its relocated pointer fields. The first failure is kept.
class ImageReader {
public:
    // Null data counts as size 0, so the header check refuses it before a byte is read.
    ImageReader(const char* name, const std::uint8_t* data, std::uint32_t size, std::string* error)
        : mName(name != nullptr ? name : "image"), mData(data), mSize(data != nullptr ? size : 0), mError(error) {}

    // Returns false in every case, so a caller can return its result directly. Only the first
    // failure writes the text, because later ones may just follow from it.
    bool Fail(std::uint64_t offset, const std::string& what) {
        if (!mFailed && mError != nullptr) {
            *mError = mName + " at offset " + std::to_string(offset) + ": " + what;
        }
        mFailed = true;
        return false;
    }
    // The sum is made in 64 bits so that it cannot wrap: offset 0xFFFFFFFC plus 8 bytes gives
    // 0x100000004, which no 32-bit size reaches.
    [[nodiscard]] bool Fits(std::uint64_t offset, std::uint64_t bytes) const { return offset + bytes <= mSize; }
    bool Need(std::uint64_t offset, std::uint64_t bytes, const char* what) {
        return Fits(offset, bytes) || Fail(offset, std::string(what) + " runs past the end of the image");
    }
    // The number readers check nothing themselves; the caller must have covered the offset with
    // Need or Ptr. Building the value from single bytes makes it independent of the host's byte
    // order and of alignment.
    [[nodiscard]] std::uint32_t U32(std::uint32_t offset) const {
        const std::uint8_t* p = mData + offset;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    }
    [[nodiscard]] std::int32_t I32(std::uint32_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    [[nodiscard]] std::int16_t I16(std::uint32_t offset) const {
        return static_cast<std::int16_t>(std::uint16_t{mData[offset]} << 8 | mData[offset + 1]);
    }
    [[nodiscard]] std::uint8_t U8(std::uint32_t offset) const { return mData[offset]; }
    [[nodiscard]] float F32(std::uint32_t offset) const {
        const std::uint32_t bits = U32(offset);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // The relocation list: offsets of pointer fields, each inside the image, aligned and listed once.
    bool ReadRelocations(bool listMayBeUnaligned) {
        if (!Need(0, 4, "relocation table offset")) {
            return false;
        }
        // The first word of the image gives the table's own offset. Banks are read with
        // listMayBeUnaligned set, characters without.
        std::uint32_t at = U32(0);
        if (!listMayBeUnaligned && at % 4 != 0) {
            return Fail(0, "relocation table at a misaligned offset " + std::to_string(at));
        }
        for (;; at += 4) {
            // The table has no length, only a closing 0, so each entry is checked before it is
            // read and a table without its 0 ends in a failure.
            if (!Need(at, 4, "relocation table")) {
                return false;
            }
            const std::uint32_t entry = U32(at);
            if (entry == 0) {
                break;
            }
            if (entry % 4 != 0) {
                return Fail(at, "relocation entry " + std::to_string(entry) + " is misaligned");
            }
            if (!Fits(entry, 4)) {
                return Fail(at, "relocation entry " + std::to_string(entry) + " lies outside the image");
            }
            mPointers.push_back(entry);
        }
        // IsPointer searches this list by bisection, and duplicates are only sure to be neighbours
        // once it is sorted.
        std::sort(mPointers.begin(), mPointers.end());
        const auto repeated = std::adjacent_find(mPointers.begin(), mPointers.end());
        if (repeated != mPointers.end()) {
            return Fail(*repeated, "pointer field listed twice in the relocation table");
        }
        return true;
    }
    [[nodiscard]] bool IsPointer(std::uint32_t field) const {
        return std::binary_search(mPointers.begin(), mPointers.end(), field);
    }
    // A pointer field: 0 (none) when no relocation entry names it, else its target, which must hold
    // `bytes` bytes of the image.
    bool Ptr(std::uint32_t field, std::uint64_t bytes, const char* what, std::uint32_t& target) {
        target = 0;
        // An unlisted field means no pointer whatever bytes it holds; callers see true with a
        // target of 0 and must test for it.
        if (!IsPointer(field)) {
            return true;
        }
        const std::uint32_t to = U32(field);
        // Offset 0 is the image's header and doubles here as the value for none, so a listed field
        // that holds 0 is refused. The bounds cover the whole target: 20 bytes at 990 of a
        // 1000-byte image fail.
        if (!Fits(to, bytes) || to == 0) {
            return Fail(field, std::string(what) + " points outside the image");
        }
        target = to;
        return true;
    }
    bool String(std::uint32_t field, const char* what, const char*& out) {
        out = nullptr;
        std::uint32_t at = 0;
        // Both an absent string and a failed read arrive here; mFailed tells them apart, giving
        // true with a null out for the first and false for the second.
        if (!Ptr(field, 1, what, at) || at == 0) {
            return !mFailed;
        }
        // The search stops at the end of the image, and out points into the image, not to a copy.
        const void* end = std::memchr(mData + at, 0, mSize - at);
        if (end == nullptr) {
            return Fail(at, std::string(what) + " has no terminating zero");
        }
        out = reinterpret_cast<const char*>(mData + at);
        return true;
    }
    bool Count(std::uint32_t field, std::int32_t limit, const char* what, std::int32_t& out) {
        // Read as signed, so 0xFFFFFFFF becomes -1 and is refused. Callers rely on the checked
        // range when they multiply the count by a record size.
        out = I32(field);
        if (out < 0 || out > limit) {
            return Fail(field,
                        std::string(what) + " " + std::to_string(out) + " outside 0 to " + std::to_string(limit));
        }
        return true;
    }
    [[nodiscard]] const std::uint8_t* Data() const { return mData; }
    [[nodiscard]] std::uint32_t Size() const { return mSize; }

private:
    std::string mName;
    const std::uint8_t* mData;
    std::uint32_t mSize;
    std::string* mError;
    bool mFailed = false;
    std::vector<std::uint32_t> mPointers;
};

// ChrCntl_InstVars grows its array to the slot asked for, so an unbounded index from an image
// would turn into an allocation to match.
bool SlotOk(ImageReader& in, std::uint32_t field, std::int32_t slot) {
    return (slot >= 0 && slot <= kChrCntlMaxInstVarSlot) ||
           in.Fail(field, "instance-variable slot " + std::to_string(slot) + " outside 0 to " +
                              std::to_string(kChrCntlMaxInstVarSlot));
}

bool ReadFilters(ImageReader& in, std::uint32_t countField, std::uint32_t arrayField, CharacterImageStore& store,
                 std::vector<SkeletonFilterRef>& out) {
    std::int32_t count = 0;
    std::uint32_t at = 0;
    // Each reference is 8 bytes, an id and a pointer to the filter; the filter holds a pointer to
    // its words and then its bone count.
    if (!in.Count(countField, kMaxFilters, "filter count", count) ||
        !in.Ptr(arrayField, 8ull * static_cast<std::uint32_t>(count), "filter array", at)) {
        return false;
    }
    for (std::int32_t i = 0; at != 0 && i < count; ++i) {
        const std::uint32_t ref = at + 8u * static_cast<std::uint32_t>(i);
        std::uint32_t filterAt = 0;
        if (!in.Ptr(ref + 4, 8, "filter", filterAt)) {
            return false;
        }
        // A reference without a filter is kept with its id and a null m_filter, so readers must
        // test the pointer, as StreamBones does.
        SkeletonFilterRef entry{in.I32(ref), nullptr};
        if (filterAt != 0) {
            const std::int32_t bits = in.I32(filterAt + 4);
            if (bits < 0 || bits > kMaxFilterBits) {
                return in.Fail(filterAt + 4, "filter bone count " + std::to_string(bits) + " outside 0 to 160");
            }
            std::uint32_t wordsAt = 0;
            // Rounds up to whole words: 33 bones take (33 + 31) / 32 = 2 words, and 0 bones take
            // none.
            const auto words = static_cast<std::uint32_t>((bits + 31) / 32);
            if (!in.Ptr(filterAt, 4ull * words, "filter words", wordsAt)) {
                return false;
            }
            // The words are zeroed first, so a filter whose word pointer is absent gets words of
            // 0. They live in the store, as does the filter that entry points to, so the store
            // must outlive the character.
            std::vector<std::uint32_t>& storage = store.filterWords.emplace_back(words, 0u);
            for (std::uint32_t w = 0; wordsAt != 0 && w < words; ++w) {
                storage[w] = in.U32(wordsAt + 4 * w);
            }
            entry.m_filter = &store.filters.emplace_back(storage.data(), bits);
        }
        out.push_back(entry);
    }
    return true;
}

bool ReadSkeleton(ImageReader& in, std::uint32_t at, Skeleton& skeleton) {
    skeleton.nameID = in.U32(at);
    skeleton.numBones = in.I32(at + 4);
    if (skeleton.numBones < 1 || skeleton.numBones > kChrCntlFrameSlots) {
        return in.Fail(at + 4, "bone count " + std::to_string(skeleton.numBones) + " outside 1 to 130");
    }
    const auto bones = static_cast<std::uint32_t>(skeleton.numBones);
    std::uint32_t bonesAt = 0;
    std::uint32_t invBindAt = 0;
    std::uint32_t lookupAt = 0;
    std::uint32_t mappingAt = 0;
    // Only the bones are required. An absent pointer for the other three leaves that table of the
    // skeleton empty.
    if (!in.Ptr(at + 8, 20ull * bones, "bones", bonesAt) ||
        !in.Ptr(at + 12, 64ull * bones, "inverse bind matrices", invBindAt) ||
        !in.Ptr(at + 16, 20ull * bones, "bone lookup", lookupAt) || !in.Ptr(at + 20, 4, "mapping tables", mappingAt)) {
        return false;
    }
    if (bonesAt == 0) {
        return in.Fail(at + 8, "skeleton without bones");
    }
    for (std::uint32_t b = 0; b < bones; ++b) {
        const std::uint32_t bone = bonesAt + 20 * b;
        skeleton.bones.push_back(
            {in.I32(bone), in.I32(bone + 4), in.I32(bone + 8), in.I32(bone + 12), in.U32(bone + 16)});
    }
    for (std::uint32_t b = 0; invBindAt != 0 && b < bones; ++b) {
        std::array<float, 16>& matrix = skeleton.invBindMats.emplace_back();
        for (std::uint32_t e = 0; e < 16; ++e) {
            matrix[e] = in.F32(invBindAt + 64 * b + 4 * e);
            if (!std::isfinite(matrix[e])) {
                return in.Fail(invBindAt + 64 * b + 4 * e,
                               "inverse bind matrix of bone " + std::to_string(b) + " is not finite");
            }
        }
    }
    for (std::uint32_t b = 0; lookupAt != 0 && b < bones; ++b) {
        skeleton.boneIndexLookupTable.emplace_back(in.U32(lookupAt + 20 * b), in.I32(lookupAt + 20 * b + 16));
    }
    // One table per model: the pointer slots in a row that the relocation table names.
    for (std::int32_t model = 0; mappingAt != 0 && model < kMaxModels; ++model) {
        const std::uint32_t slot = mappingAt + 4u * static_cast<std::uint32_t>(model);
        // No count of models is stored. The row ends at the first slot the relocation table does
        // not list, at the image's end or at kMaxModels.
        if (!in.Fits(slot, 4) || !in.IsPointer(slot)) {
            break;
        }
        std::uint32_t tableAt = 0;
        if (!in.Ptr(slot, 4ull * (bones + 1), "mapping table", tableAt)) {
            return false;
        }
        std::vector<std::int32_t>& table = skeleton.mappingTables.emplace_back();
        for (std::uint32_t j = 0; j <= bones; ++j) {
            const std::int32_t entry = in.I32(tableAt + 4 * j);
            // Entries 0 to bones - 1 are slot indices and may reach 129; the entry after them is a
            // count of slots and may reach 130.
            const std::int32_t limit = j < bones ? kChrCntlFrameSlots - 1 : kChrCntlFrameSlots;
            if (entry < 0 || entry > limit) {
                return in.Fail(tableAt + 4 * j, "mapping entry " + std::to_string(entry) + " outside the frame");
            }
            table.push_back(entry);
        }
    }
    return true;
}

// One locator header a model of the first skeleton (one when it has no tables), and the fixed transforms
// that bound bones take.
bool ReadLocatorsAndBindings(ImageReader& in, ChrCntl_ChrInfo_s& character) {
    // The number of headers is not stored but follows from the first skeleton, so the skeletons
    // must be read before this call. Three mapping tables mean three headers; none means one.
    const std::size_t models =
        character.skeletons.empty() ? 1 : std::max<std::size_t>(character.skeletons[0].mappingTables.size(), 1);
    std::uint32_t headersAt = 0;
    if (!in.Ptr(64, 8ull * models, "locator headers", headersAt)) {
        return false;
    }
    for (std::size_t m = 0; headersAt != 0 && m < models; ++m) {
        const auto at = static_cast<std::uint32_t>(headersAt + 8 * m);
        std::int32_t count = 0;
        std::uint32_t locatorsAt = 0;
        if (!in.Count(at, kMaxLocators, "locator count", count) ||
            !in.Ptr(at + 4, std::uint64_t{kLocatorBytes} * static_cast<std::uint32_t>(count), "locators", locatorsAt)) {
            return false;
        }
        // The header is added even when it has no locators, which keeps the position in
        // locatorTable equal to the model index.
        ChrCntl_LocatorHeader_s& header = character.locatorTable.emplace_back();
        for (std::int32_t i = 0; locatorsAt != 0 && i < count; ++i) {
            const std::uint32_t l = locatorsAt + kLocatorBytes * static_cast<std::uint32_t>(i);
            ChrCntl_Locator_s& locator = header.locators.emplace_back();
            locator.id = in.U32(l);
            locator.rotation = cQuat(in.F32(l + 16), in.F32(l + 20), in.F32(l + 24), in.F32(l + 28));
            // A locator stores three translation components, with the bone index right after them
            // at 44, so w is set to 1 here; a binding below stores all four.
            locator.translation = cVector(in.F32(l + 32), in.F32(l + 36), in.F32(l + 40), 1.0f);
            locator.boneIndex = in.I32(l + 44);
            if (locator.boneIndex < 0 || locator.boneIndex >= kChrCntlFrameSlots) {
                return in.Fail(l + 44, "locator bone " + std::to_string(locator.boneIndex) + " outside the frame");
            }
        }
    }
    std::int32_t bindings = 0;
    std::uint32_t bindingsAt = 0;
    if (!in.Count(84, kMaxBindings, "binding count", bindings) ||
        !in.Ptr(88, std::uint64_t{kBindingBytes} * static_cast<std::uint32_t>(bindings), "bindings", bindingsAt)) {
        return false;
    }
    for (std::int32_t i = 0; bindingsAt != 0 && i < bindings; ++i) {
        const std::uint32_t b = bindingsAt + kBindingBytes * static_cast<std::uint32_t>(i);
        ChrCntl_Transform& binding = character.skeletonBindings.emplace_back();
        binding.rotation = cQuat(in.F32(b), in.F32(b + 4), in.F32(b + 8), in.F32(b + 12));
        binding.translation = cVector(in.F32(b + 16), in.F32(b + 20), in.F32(b + 24), in.F32(b + 28));
    }
    return true;
}

}  // namespace

std::unique_ptr<ChrCntl_ChrInfo_s> Character_HookUpImage(const char* name, const std::uint8_t* image,
                                                         std::uint32_t size, CharacterImageStore& store,
                                                         std::string* error) {
    ImageReader in(name, image, size, error);
    // The header check comes first because the fixed offsets below are read without further
    // checks, and the relocations next because Ptr treats each pointer as absent until they are
    // loaded.
    if (!in.Need(0, kCharacterHeaderBytes, "character header") || !in.ReadRelocations(false)) {
        return nullptr;
    }
    auto character = std::make_unique<ChrCntl_ChrInfo_s>();
    const std::int32_t version = in.I32(4);
    // Both accepted versions go through the same reads below; the version itself is only kept in
    // the record.
    if (version < kOldestCharacterVersion || version > kNewestCharacterVersion) {
        in.Fail(4, "version " + std::to_string(version) + " is not 25 or 26");
        return nullptr;
    }
    character->version = static_cast<std::uint32_t>(version);
    for (std::uint32_t w = 0; w < 4; ++w) {
        character->nameID[w] = in.U32(8 + 4 * w);
    }
    character->baseScale = in.F32(56);
    std::int32_t skeletons = 0;
    std::uint32_t skeletonsAt = 0;
    if (!in.Count(24, kMaxSkeletons, "skeleton count", skeletons) ||
        !in.Ptr(28, 24ull * static_cast<std::uint32_t>(skeletons), "skeletons", skeletonsAt)) {
        return nullptr;
    }
    for (std::int32_t s = 0; skeletonsAt != 0 && s < skeletons; ++s) {
        if (!ReadSkeleton(in, skeletonsAt + 24u * static_cast<std::uint32_t>(s), character->skeletons.emplace_back())) {
            return nullptr;
        }
    }
    if (!ReadFilters(in, 32, 36, store, character->skeletonFilterArr) ||
        !ReadFilters(in, 96, 100, store, character->animatedUVFilterArr)) {
        return nullptr;
    }
    std::int32_t containers = 0;
    std::uint32_t containersAt = 0;
    if (!in.Count(68, kMaxContainers, "referenced container count", containers) ||
        !in.Ptr(72, 4ull * static_cast<std::uint32_t>(containers), "referenced containers", containersAt)) {
        return nullptr;
    }
    for (std::int32_t i = 0; containersAt != 0 && i < containers; ++i) {
        character->referencedContainerIds.push_back(in.U32(containersAt + 4u * static_cast<std::uint32_t>(i)));
    }
    std::int32_t adjustments = 0;
    std::uint32_t adjustmentsAt = 0;
    if (!in.Count(76, kMaxPoseAdjustments, "pose adjustment count", adjustments) ||
        !in.Ptr(80, 12ull * static_cast<std::uint32_t>(adjustments), "pose adjustments", adjustmentsAt)) {
        return nullptr;
    }
    // An adjustment is 12 bytes: id, delta count and delta pointer. A delta is 32 bytes: four
    // rotation floats, three translation floats and the bone at 28.
    for (std::int32_t i = 0; adjustmentsAt != 0 && i < adjustments; ++i) {
        const std::uint32_t at = adjustmentsAt + 12u * static_cast<std::uint32_t>(i);
        ChrCntl_PoseAdjustment_s& adjustment = character->poseAdjustments.emplace_back();
        adjustment.adjustmentId = in.I32(at);
        std::int32_t deltas = 0;
        std::uint32_t deltasAt = 0;
        if (!in.Count(at + 4, kChrCntlFrameSlots, "pose delta count", deltas) ||
            !in.Ptr(at + 8, 32ull * static_cast<std::uint32_t>(deltas), "pose deltas", deltasAt)) {
            return nullptr;
        }
        for (std::int32_t d = 0; deltasAt != 0 && d < deltas; ++d) {
            const std::uint32_t delta = deltasAt + 32u * static_cast<std::uint32_t>(d);
            ChrCntl_PoseDelta_s& out = adjustment.poseDeltas.emplace_back();
            for (std::uint32_t k = 0; k < 4; ++k) {
                out.rotation[k] = in.F32(delta + 4 * k);
            }
            for (std::uint32_t k = 0; k < 3; ++k) {
                out.translation[k] = in.F32(delta + 16 + 4 * k);
            }
            out.boneIdx = in.I32(delta + 28);
            if (out.boneIdx < 0 || out.boneIdx >= kChrCntlFrameSlots) {
                in.Fail(delta + 28, "pose delta bone " + std::to_string(out.boneIdx) + " outside the frame");
                return nullptr;
            }
        }
    }
    if (!ReadLocatorsAndBindings(in, *character)) {
        return nullptr;
    }
    std::int32_t shapes = 0;
    std::uint32_t hashesAt = 0;
    // Count, names and hashes sit in the header at 108, 112 and 116; both arrays are sized by the
    // one count.
    if (!in.Count(108, kChrCntlMaxBlendShapes, "blend-shape count", shapes) ||
        !in.Ptr(116, 4ull * static_cast<std::uint32_t>(shapes), "blend-shape hashes", hashesAt)) {
        return nullptr;
    }
    std::uint32_t namesAt = 0;
    if (!in.Ptr(112, 4ull * static_cast<std::uint32_t>(shapes), "blend-shape names", namesAt)) {
        return nullptr;
    }
    // The count is kept even when the hash array is absent, so mBlendShapeHashes may be shorter
    // than it; the names below are filled to the full count.
    character->mNumBlendShapes = shapes;
    for (std::int32_t i = 0; hashesAt != 0 && i < shapes; ++i) {
        character->mBlendShapeHashes.push_back(in.U32(hashesAt + 4u * static_cast<std::uint32_t>(i)));
    }
    // The skinned mesh binds its weights by these names; an absent name binds nothing.
    for (std::int32_t i = 0; i < shapes; ++i) {
        const char* shapeName = nullptr;
        if (namesAt != 0 && !in.String(namesAt + 4u * static_cast<std::uint32_t>(i), "blend-shape name", shapeName)) {
            return nullptr;
        }
        // A shape without a name still gets an entry, so position i in mBlendShapeNames is always
        // shape i.
        character->mBlendShapeNames.emplace_back(shapeName != nullptr ? shapeName : "");
    }
    return character;
}

namespace {

// Reads a bank's trees, clips, rules and conditions into native records.
class BankReader {
public:
    // Motions must run before Node, since a motion node is resolved through the map that Motions
    // fills. Both arguments are kept by reference and must outlive the reader.
    BankReader(ImageReader& in, MotionBank& bank) : mIn(in), mBank(bank) {}

    bool Motions(std::int32_t count, std::uint32_t arrayAt);
    bool Rules(std::int32_t count, std::uint32_t arrayAt);
    const ChrCntl_AnimNode_s* Node(std::uint32_t at, std::int32_t depth, bool& ok);

private:
    bool Events(std::uint32_t countField, std::uint32_t arrayField, std::int32_t& count,
                const ChrCntl_EventInfo_s*& out);
    bool Info(ChrCntl_AnimNode_s& node, std::uint32_t at);
    bool ChildInfo(std::uint8_t parentType, std::uint32_t childAt, ChrCntl_AnimNode_s& child);
    const ChrCntl_ConditionNode_s* Condition(std::uint32_t at, std::int32_t depth, bool& ok);
    template <class Info>
    Info* NewInfo() {
        // Records of different types share one list of equal-sized storage cells. The assert stops
        // the build when a record outgrows its cell.
        static_assert(sizeof(Info) <= sizeof(ChrCntl_NodeInfoStorage));
        // Placement new builds the record in a fresh cell, and nodes keep its address, so
        // mBank.infos must not move its elements as it grows.
        return new (&mBank.infos.emplace_back()) Info{};
    }

    ImageReader& mIn;
    MotionBank& mBank;
    // Image offset to native record, for motions, nodes and conditions alike: what two places in
    // the image refer to is read once and shared.
    std::map<std::uint32_t, ChrCntl_MotionRef_s*> mMotionAt;
    std::map<std::uint32_t, const ChrCntl_AnimNode_s*> mNodeAt;
    // Offsets of the nodes between the root and the one being read. An offset met again in here is
    // a loop, while one met again in mNodeAt is a finished, shared subtree.
    std::set<std::uint32_t> mOnPath;
    std::map<std::uint32_t, const ChrCntl_ConditionNode_s*> mConditionAt;
    std::set<std::uint32_t> mConditionPath;
};

bool BankReader::Events(std::uint32_t countField, std::uint32_t arrayField, std::int32_t& count,
                        const ChrCntl_EventInfo_s*& out) {
    std::uint32_t at = 0;
    if (!mIn.Count(countField, kMaxEvents, "event count", count) ||
        !mIn.Ptr(arrayField, kEventBytes * static_cast<std::uint32_t>(count), "events", at)) {
        return false;
    }
    if (at == 0) {
        // Without an array the count is set back to 0, so a count above 0 always comes with a
        // non-null pointer.
        count = 0;
        out = nullptr;
        return true;
    }
    // Sized in full before it is filled, because data() is handed out below and a later resize
    // could move the events.
    std::vector<ChrCntl_EventInfo_s>& events = mBank.events.emplace_back(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t event = at + kEventBytes * static_cast<std::uint32_t>(i);
        ChrCntl_EventInfo_s& e = events[static_cast<std::size_t>(i)];
        e.frameNum = mIn.F32(event);
        e.paramBlock.numParams = mIn.U8(event + 8);
        e.paramBlock.exclusionTimeIdx = static_cast<std::int8_t>(mIn.U8(event + 9));
        e.paramBlock.exclusionHistoryIdx = static_cast<std::int8_t>(mIn.U8(event + 10));
        std::uint32_t paramsAt = 0;
        if (!mIn.String(event + 4, "event name", e.eventName) ||
            !mIn.Ptr(event + 12, 8ull * e.paramBlock.numParams, "event parameters", paramsAt)) {
            return false;
        }
        if (paramsAt == 0) {
            // The same holds for parameters: numParams falls to 0 when there is no array, and
            // params stays null.
            e.paramBlock.numParams = 0;
            continue;
        }
        std::vector<ChrCntl_EventParam>& params = mBank.params.emplace_back(e.paramBlock.numParams);
        for (std::uint32_t p = 0; p < e.paramBlock.numParams; ++p) {
            const std::uint32_t param = paramsAt + 8 * p;
            ChrCntl_EventParam& out = params[p];
            out.type = mIn.I32(param);
            // One four-byte field is read as integer, as float and, for the string type, as a
            // pointer; type says which reading counts.
            out.intVal = mIn.I32(param + 4);
            out.floatVal = mIn.F32(param + 4);
            if (out.type == CHRCNTL_EVENT_PARAM_STRING && !mIn.String(param + 4, "event string", out.stringVal)) {
                return false;
            }
        }
        e.paramBlock.params = params.data();
    }
    out = events.data();
    return true;
}

bool BankReader::Motions(std::int32_t count, std::uint32_t arrayAt) {
    for (std::int32_t i = 0; arrayAt != 0 && i < count; ++i) {
        const std::uint32_t slot = arrayAt + 4u * static_cast<std::uint32_t>(i);
        std::uint32_t at = 0;
        if (!mIn.Ptr(slot, kMotionDataOffset, "motion", at)) {
            return false;
        }
        // Unlike an absent child, an empty slot fails the whole bank; the same rule holds for
        // states and transition rules.
        if (at == 0) {
            return mIn.Fail(slot, "motion missing");
        }
        ChrCntl_MotionRef_s& motion = mBank.motionStore.emplace_back();
        motion.id = mIn.I32(at);
        motion.version = mIn.I32(at + 4);
        motion.isLooping = mIn.I32(at + 8);
        motion.gameMovementFlags = mIn.I32(at + 12);
        motion.gameMovementBone = mIn.I32(at + 16);
        motion.skeletonFilterId = mIn.I32(at + 20);
        motion.animatedUVFilterId = mIn.I32(at + 24);
        motion.motion.numFrames = mIn.I32(at + 28);
        motion.motion.modelIndex = mIn.I32(at + 32);
        motion.motion.compression = mIn.I32(at + 36);
        if (motion.motion.numFrames < 1) {
            return mIn.Fail(at + 28, "motion of " + std::to_string(motion.motion.numFrames) + " frames");
        }
        // Only the upper end is checked, since a negative bone means the clip has no root motion.
        if (motion.gameMovementBone >= kChrCntlFrameSlots) {
            return mIn.Fail(at + 16, "game-movement bone outside the frame");
        }
        if (!Events(at + 44, at + 48, motion.numEvents, motion.events)) {
            return false;
        }
        mBank.motions.push_back(&motion);
        // Three arrays grow together, so position i in motions, clipData and clipBytes is one
        // clip. The clip's own size is not known here: clipBytes is the distance to the end of the
        // image, such as 400 for data at 600 in a 1000-byte image. compressedData stays null until
        // registration has checked the clip.
        mBank.clipData.push_back(mIn.Data() + at + kMotionDataOffset);
        mBank.clipBytes.push_back(mIn.Size() - (at + kMotionDataOffset));
        mMotionAt[at] = &motion;
    }
    return true;
}

bool BankReader::Info(ChrCntl_AnimNode_s& node, std::uint32_t at) {
    const std::uint32_t field = at + 4;
    std::uint32_t infoAt = 0;
    // need sets infoAt, with 0 for an absent record, so each case must call it before it reads a
    // field. An absent record is accepted throughout and leaves node.info null.
    const auto need = [&](std::uint32_t bytes) { return mIn.Ptr(field, bytes, "node record", infoAt); };
    // Gives -1 for a slot outside the range, after SlotOk has recorded the failure; the cases
    // using it return false when the stored slot is negative.
    const auto slot = [&](std::uint32_t offset) {
        return SlotOk(mIn, infoAt + offset, mIn.I32(infoAt + offset)) ? mIn.I32(infoAt + offset) : -1;
    };
    switch (node.Type()) {
        case kNodeTransition: {
            if (!need(20)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_TransitionInfo_s>();
            *info = {mIn.F32(infoAt), mIn.F32(infoAt + 4), static_cast<ChrCntl_MotionOut>(mIn.I32(infoAt + 8)),
                     static_cast<ChrCntl_MotionIn>(mIn.I32(infoAt + 12)), mIn.I32(infoAt + 16)};
            node.info = info;
            return true;
        }
        case kNodePrimary: {
            if (!need(12)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_PrimaryInfo>();
            *info = {mIn.F32(infoAt), mIn.F32(infoAt + 4), mIn.F32(infoAt + 8)};
            node.info = info;
            return true;
        }
        case kNodeRandomSelect: {
            if (!need(12)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_SelectRandomInfo>();
            *info = {slot(0), mIn.I32(infoAt + 4), mIn.F32(infoAt + 8)};
            node.info = info;
            return info->selectedChildInstVarIndex >= 0;
        }
        case kNodeVariableSelect: {
            if (!need(16)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_VariableRangeInfo>();
            *info = {slot(0), mIn.I32(infoAt + 4), mIn.I32(infoAt + 8), mIn.F32(infoAt + 12)};
            node.info = info;
            return info->selectedChildInstVarIndex >= 0;
        }
        case kNodeVariableSelectFrame: {
            if (!need(16)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_VariableSelectFrameInfo>();
            *info = {mIn.I32(infoAt), mIn.F32(infoAt + 4), mIn.F32(infoAt + 8), slot(12)};
            node.info = info;
            return info->framePositionVarIndex >= 0;
        }
        case kNodeBlend:
        case kNodeScale:
        case kNodeFrameRate:
        case kNodeFrameRateInt: {
            if (!need(4)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            const float value = mIn.F32(infoAt);
            // Blend and scale factors of 0 are accepted; only the two frame-rate types refuse it.
            if ((node.Type() == kNodeFrameRate || node.Type() == kNodeFrameRateInt) && value == 0.0f) {
                return mIn.Fail(infoAt, "frame-rate factor of 0");
            }
            auto* info = NewInfo<ChrCntl_BlendInfo>();  // one float, whichever of the four records
            info->interp = value;
            node.info = info;
            return true;
        }
        case kNodeVariableBlend:
        case kNodeVariableBlendPose: {
            if (!need(16)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_VariableBlendInfo>();
            *info = {mIn.I32(infoAt), mIn.F32(infoAt + 4), mIn.F32(infoAt + 8), slot(12)};
            node.info = info;
            return info->interpInstVarIndex >= 0;
        }
        case kNodeVariableFrameRate: {
            if (!need(12)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_VariableFrameRateInfo>();
            *info = {slot(0), mIn.I32(infoAt + 4), mIn.I32(infoAt + 8)};
            node.info = info;
            return info->scaleFactorInstVarIndex >= 0;
        }
        case kNodeFrameRange: {
            if (!need(8)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_FrameRangeInfo>();
            *info = {mIn.F32(infoAt), mIn.F32(infoAt + 4)};
            node.info = info;
            return true;
        }
        case kNodeRepeat: {
            if (!need(16)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            // The position of the slot differs by type: 0 for the two selections and the variable
            // frame rate, 4 here, 12 for select-frame and the variable blends.
            auto* info = NewInfo<ChrCntl_RepeatInfo>();
            *info = {mIn.I32(infoAt), slot(4), mIn.F32(infoAt + 8), mIn.F32(infoAt + 12)};
            node.info = info;
            return info->numRepeatsInstVarIndex >= 0;
        }
        case kNodeVariableScale: {
            if (!need(12)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_VariableScaleInfo>();
            *info = {mIn.I32(infoAt), mIn.F32(infoAt + 4), mIn.F32(infoAt + 8)};
            node.info = info;
            return true;
        }
        case kNodeScaleGMTrans: {
            if (!need(12)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_GameMovementTranslationScaleInfo>();
            *info = {mIn.F32(infoAt), mIn.F32(infoAt + 4), mIn.F32(infoAt + 8)};
            node.info = info;
            return true;
        }
        case kNodeAdjustPose: {
            if (!need(4)) {
                return false;
            }
            if (infoAt == 0) {
                return true;
            }
            auto* info = NewInfo<ChrCntl_AdjustPoseInfo>();
            info->adjustmentId = mIn.I32(infoAt);
            node.info = info;
            return true;
        }
        default:
            return true;  // the type takes no record
    }
}

// The field at 8 of a child has no type of its own: the parent's type decides whether it is a
// weight, a value range or a length rounding. That is why the parent reads it, after the child
// itself is built.
bool BankReader::ChildInfo(std::uint8_t parentType, std::uint32_t childAt, ChrCntl_AnimNode_s& child) {
    std::uint32_t at = 0;
    switch (parentType) {
        case kNodeRandomSelect:
            if (!mIn.Ptr(childAt + 8, 4, "random weight", at)) {
                return false;
            }
            if (at != 0) {
                NewInfo<ChrCntl_RandomChildInfo>()->weight = mIn.F32(at);
                // back() is the cell NewInfo has just filled, so nothing may add a record between
                // the two lines.
                child.childInfo = &mBank.infos.back();
            }
            return true;
        case kNodeVariableSelect:
            if (!mIn.Ptr(childAt + 8, 8, "variable range", at)) {
                return false;
            }
            if (at != 0) {
                auto* range = NewInfo<ChrCntl_VariableSelectRangeInfo>();
                *range = {mIn.F32(at), mIn.F32(at + 4)};
                child.childInfo = range;
            }
            return true;
        case kNodeFrameRate:
        case kNodeFrameRateInt:
        case kNodeVariableFrameRate:
            if (!mIn.Ptr(childAt + 8, 4, "length rounding", at)) {
                return false;
            }
            if (at != 0) {
                NewInfo<ChrCntl_RateChildInfo>()->fractionalLength = mIn.I32(at);
                child.childInfo = &mBank.infos.back();
            }
            return true;
        default:
            return true;
    }
}

// Builds the tree depth first, each node before its children. The result is null only when ok has
// been cleared; ok is never set to true here, so the caller must start it as true.
const ChrCntl_AnimNode_s* BankReader::Node(std::uint32_t at, std::int32_t depth, bool& ok) {
    if (const auto known = mNodeAt.find(at); known != mNodeAt.end()) {
        return known->second;
    }
    // A node enters mNodeAt only when it is complete, so a path from offset 100 to 140 and back to
    // 100 misses the lookup above and is caught here instead of recursing without end.
    if (mOnPath.count(at) != 0) {
        ok = mIn.Fail(at, "anim tree leads back to itself");
        return nullptr;
    }
    // Bounds the recursion as well as the memory; a node at depth kMaxTreeDepth is still read, one
    // deeper is refused.
    if (depth > kMaxTreeDepth || mBank.nodes.size() >= kMaxNodes) {
        ok = mIn.Fail(at, "anim tree deeper or larger than allowed");
        return nullptr;
    }
    if (!mIn.Need(at, kNodeHeaderBytes, "anim node")) {
        ok = false;
        return nullptr;
    }
    // This reference is used again after the children are read, and those calls add nodes too, so
    // mBank.nodes must keep its elements in place while it grows. The same goes for mBank.children
    // below.
    ChrCntl_AnimNode_s& node = mBank.nodes.emplace_back();
    node.animFnIndex = mIn.U8(at);
    node.numChildren = static_cast<std::int8_t>(mIn.U8(at + 1));
    node.numFramesInstVarIndex = mIn.I16(at + 2);
    if (!SlotOk(mIn, at + 2, node.numFramesInstVarIndex) || !Info(node, at)) {
        ok = false;
        return nullptr;
    }
    const std::uint8_t type = node.Type();
    // These two types are leaves: the word at 12 is the motion reference, where other nodes have
    // their first child pointer. A child count other than 0 would give that word two meanings, so
    // it is refused.
    if (type == kNodeMotion || type == kNodePrimary) {
        std::uint32_t motionAt = 0;
        if (node.numChildren != 0) {
            ok = mIn.Fail(at + 1, "motion node with children");
            return nullptr;
        }
        // Four bytes suffice for the target check, because the map lookup below accepts only
        // offsets where Motions has read a whole header.
        if (!mIn.Need(at, kNodeHeaderBytes + 4, "anim node") || !mIn.Ptr(at + 12, 4, "motion reference", motionAt)) {
            ok = false;
            return nullptr;
        }
        const auto motion = mMotionAt.find(motionAt);
        if (motionAt != 0 && motion == mMotionAt.end()) {
            ok = mIn.Fail(at + 12, "motion reference to no motion of the bank");
            return nullptr;
        }
        node.motionRef = motionAt != 0 ? motion->second : nullptr;
        mNodeAt[at] = &node;
        return &node;
    }
    // The count is a signed byte, so 200 in the image reads as -56 and is refused; 127 children
    // are the most a node can have.
    if (node.numChildren < 0) {
        ok = mIn.Fail(at + 1, "child count " + std::to_string(node.numChildren));
        return nullptr;
    }
    if (type >= kChrCntlNodeTypes) {
        node.numChildren = 0;  // plays nothing; its children are never visited
        mNodeAt[at] = &node;
        return &node;
    }
    const auto count = static_cast<std::uint32_t>(node.numChildren);
    if (!mIn.Need(at + kNodeHeaderBytes, 4ull * count, "child pointers")) {
        ok = false;
        return nullptr;
    }
    mOnPath.insert(at);
    // Filled with null first: a child without a pointer leaves its position null, so the others
    // keep their index and numChildren still fits the array.
    std::vector<const ChrCntl_AnimNode_s*>& children = mBank.children.emplace_back(count, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t childAt = 0;
        if (!mIn.Ptr(at + kNodeHeaderBytes + 4 * i, kNodeHeaderBytes, "child", childAt)) {
            ok = false;
            return nullptr;
        }
        if (childAt == 0) {
            continue;
        }
        const ChrCntl_AnimNode_s* child = Node(childAt, depth + 1, ok);
        if (!ok) {
            return nullptr;
        }
        // The node was created non-const in mBank.nodes, so casting const away to set childInfo is
        // well defined.
        if (!ChildInfo(type, childAt, const_cast<ChrCntl_AnimNode_s&>(*child))) {
            ok = false;
            return nullptr;
        }
        children[i] = child;
    }
    mOnPath.erase(at);
    node.child = children.data();
    mNodeAt[at] = &node;
    return &node;
}

// Works like Node, with its own maps: finished conditions are shared, and an offset still on the
// path is a loop. The layout differs in that the children are reached through a pointer at 8 and
// do not follow the header.
const ChrCntl_ConditionNode_s* BankReader::Condition(std::uint32_t at, std::int32_t depth, bool& ok) {
    if (const auto known = mConditionAt.find(at); known != mConditionAt.end()) {
        return known->second;
    }
    if (mConditionPath.count(at) != 0 || depth > kMaxTreeDepth || mBank.conditions.size() >= kMaxConditionNodes) {
        ok = mIn.Fail(at, "condition tree leads back to itself or is too deep");
        return nullptr;
    }
    if (!mIn.Need(at, 12, "condition node")) {
        ok = false;
        return nullptr;
    }
    ChrCntl_ConditionNode_s& node = mBank.conditions.emplace_back();
    node.conditionFnIndex = mIn.U8(at);
    node.numChildren = static_cast<std::int8_t>(mIn.U8(at + 1));
    node.variableIndex = mIn.I16(at + 2);
    node.constant = mIn.F32(at + 4);
    if (node.numChildren < 0) {
        ok = mIn.Fail(at + 1, "condition child count " + std::to_string(node.numChildren));
        return nullptr;
    }
    std::uint32_t childrenAt = 0;
    const auto count = static_cast<std::uint32_t>(node.numChildren);
    if (!mIn.Ptr(at + 8, 4ull * count, "condition children", childrenAt)) {
        ok = false;
        return nullptr;
    }
    // A count without an array becomes 0, so the child loop and later readers find no children to
    // follow.
    if (childrenAt == 0) {
        node.numChildren = 0;
    }
    mConditionPath.insert(at);
    std::vector<const ChrCntl_ConditionNode_s*>& children =
        mBank.conditionChildren.emplace_back(childrenAt != 0 ? count : 0, nullptr);
    for (std::uint32_t i = 0; i < children.size(); ++i) {
        std::uint32_t childAt = 0;
        if (!mIn.Ptr(childrenAt + 4 * i, 12, "condition child", childAt)) {
            ok = false;
            return nullptr;
        }
        // Only a child with a pointer is read; the others stay null at their index, and
        // numChildren counts them too.
        if (childAt != 0) {
            children[i] = Condition(childAt, depth + 1, ok);
            if (!ok) {
                return nullptr;
            }
        }
    }
    mConditionPath.erase(at);
    node.child = children.data();
    mConditionAt[at] = &node;
    return &node;
}

bool BankReader::Rules(std::int32_t count, std::uint32_t arrayAt) {
    for (std::int32_t i = 0; arrayAt != 0 && i < count; ++i) {
        const std::uint32_t slot = arrayAt + 4u * static_cast<std::uint32_t>(i);
        std::uint32_t at = 0;
        if (!mIn.Ptr(slot, kRuleBytes, "transition rule", at)) {
            return false;
        }
        // A null rule would keep BuildOrderedTransitionsIfDirty from finishing its array while the
        // block is registered, for the character's other banks too, so it fails the bank here.
        if (at == 0) {
            return mIn.Fail(slot, "transition rule missing");
        }
        ChrCntl_StateTransition_s& rule = mBank.rules.emplace_back();
        rule.fromStateId = mIn.I32(at);
        rule.startFrame = mIn.F32(at + 4);
        rule.endFrame = mIn.F32(at + 8);
        rule.onEventIndex = mIn.I32(at + 12);
        rule.toStateId = mIn.I32(at + 20);
        rule.toFrame = mIn.F32(at + 24);
        rule.parameters = {mIn.F32(at + 28), mIn.F32(at + 32), static_cast<ChrCntl_MotionOut>(mIn.I32(at + 36)),
                           static_cast<ChrCntl_MotionIn>(mIn.I32(at + 40)), mIn.I32(at + 44)};
        std::uint32_t conditionAt = 0;
        if (!mIn.Ptr(at + 16, 12, "condition", conditionAt)) {
            return false;
        }
        bool ok = true;
        // A rule without a condition keeps null; each tree starts at depth 0, so the depth limit
        // applies per rule.
        rule.condition = conditionAt != 0 ? Condition(conditionAt, 0, ok) : nullptr;
        const ChrCntl_EventInfo_s* events = nullptr;
        if (!ok || !Events(at + 48, at + 52, rule.numEvents, events)) {
            return false;
        }
        // Registration passes these pointers, not the rules, to the rules list, so mBank.rules
        // must keep its elements in place while it grows.
        mBank.transitions.push_back(&rule);
    }
    return true;
}

}  // namespace

std::unique_ptr<MotionBank> MotionBank_HookUpImage(const char* name, const std::uint8_t* image, std::uint32_t size,
                                                   std::string* error) {
    ImageReader in(name, image, size, error);
    // Unlike a character, a bank may have its relocation table at any offset; the entries in it
    // must still be multiples of 4.
    if (!in.Need(0, kBankHeaderBytes, "bank header") || !in.ReadRelocations(true)) {
        return nullptr;
    }
    auto bank = std::make_unique<MotionBank>();
    bank->name = name != nullptr ? name : "bank";
    bank->version = in.I32(4);
    if (bank->version != kBankVersion) {
        in.Fail(4, "version " + std::to_string(bank->version) + " is not 11");
        return nullptr;
    }
    bank->sourceCharNameId = in.U32(8);
    for (std::uint32_t w = 0; w < 4; ++w) {
        bank->chrInfoNameID[w] = in.U32(12 + 4 * w);
    }
    bank->flags = in.I32(28);
    bank->maxInstVars = in.U32(32);
    std::int32_t states = 0;
    std::int32_t motions = 0;
    std::int32_t rules = 0;
    std::uint32_t statesAt = 0;
    std::uint32_t motionsAt = 0;
    std::uint32_t rulesAt = 0;
    if (!in.Count(36, kMaxBankStates, "state count", states) ||
        !in.Ptr(40, 4ull * static_cast<std::uint32_t>(states), "states", statesAt) ||
        !in.Count(44, kMaxBankMotions, "motion count", motions) ||
        !in.Ptr(48, 4ull * static_cast<std::uint32_t>(motions), "motions", motionsAt) ||
        !in.Count(52, static_cast<std::int32_t>(ChrCntl_TransitionRulesList::kMaxTransitions), "rule count", rules) ||
        !in.Ptr(56, 4ull * static_cast<std::uint32_t>(rules), "rules", rulesAt)) {
        return nullptr;
    }
    // The size and pointer at 60 and 64 are read only when flags is not 0; otherwise the bank's
    // shared-buffer fields keep their defaults.
    if (bank->flags != 0) {
        std::uint32_t sharedAt = 0;
        if (!in.Count(60, kMaxSharedBytes, "shared buffer size", bank->numBytesShared) ||
            !in.Ptr(64, static_cast<std::uint32_t>(bank->numBytesShared), "shared buffer", sharedAt)) {
            return nullptr;
        }
        // Points into the image, and is null when either the size or the pointer is 0.
        bank->sharedBuffer = bank->numBytesShared > 0 && sharedAt != 0 ? image + sharedAt : nullptr;
    }
    BankReader reader(in, *bank);
    if (!reader.Motions(motions, motionsAt)) {
        return nullptr;
    }
    for (std::int32_t i = 0; statesAt != 0 && i < states; ++i) {
        const std::uint32_t slot = statesAt + 4u * static_cast<std::uint32_t>(i);
        std::uint32_t at = 0;
        if (!in.Ptr(slot, 8, "state", at)) {
            return nullptr;
        }
        if (at == 0) {
            in.Fail(slot, "state missing");
            return nullptr;
        }
        StateRef& state = bank->states.emplace_back();
        std::uint32_t treeAt = 0;
        if (!in.String(at, "state name", state.stateName) || !in.Ptr(at + 4, kNodeHeaderBytes, "state tree", treeAt)) {
            return nullptr;
        }
        // Registration hashes the name, so a state must have one. Its tree may be absent, which
        // leaves stateTree null.
        if (state.stateName == nullptr) {
            in.Fail(at, "state without a name");
            return nullptr;
        }
        bool ok = true;
        state.stateTree = treeAt != 0 ? reader.Node(treeAt, 0, ok) : nullptr;
        if (!ok) {
            return nullptr;
        }
    }
    if (!reader.Rules(rules, rulesAt)) {
        return nullptr;
    }
    return bank;
}

namespace {

// The stream positions of a clip: the bones its filter holds.
std::int32_t StreamBones(const ChrCntl_ChrInfo_s& character, const ChrCntl_MotionRef_s& motion) {
    // Counts the set bones, so a filter holding bones 0, 1 and 5 gives 3. A null reference, or one
    // without a filter, gives 0.
    const SkeletonFilterRef* ref = Character_GetSkeletonFilterById(&character, motion.skeletonFilterId);
    std::int32_t count = 0;
    for (std::int32_t b = 0; ref != nullptr && ref->m_filter != nullptr && b < ref->m_filter->BoneCount(); ++b) {
        count += ref->m_filter->Has(b) ? 1 : 0;
    }
    return count;
}

}  // namespace

// Adds the bank's states, binds its clips and passes on its rules. A character without a state
// table or rules list is left alone, with true returned. Otherwise the result speaks of clips
// only: false means at least one was refused, while the states and the other clips are still
// taken.
bool Character_RegisterMotionBank(MotionBank& bank, ChrCntl_ChrInfo_s& character, std::string* error) {
    if (character.m_nameNodeHash == nullptr || character.transitionRulesList == nullptr) {
        return true;
    }
    bool allClips = true;
    for (const StateRef& state : bank.states) {
        // The table keeps the name and tree pointers, so the bank has to stay alive while
        // registered. A state name the character already has is shadowed by this newer one.
        character.m_nameNodeHash->Insert(ChrCntl_HashName(state.stateName), {state.stateName, state.stateTree});
    }
    for (std::size_t i = 0; i < bank.motions.size(); ++i) {
        ChrCntl_Motion_s& motion = bank.motions[i]->motion;
        if (motion.compressedData != nullptr) {
            break;  // registered before
        }
        // The check runs on a copy, so a refused clip keeps its null data and its old size.
        ChrCntl_Motion_s candidate = motion;
        candidate.compressedData = bank.clipData[i];
        candidate.dataSize = bank.clipBytes[i];
        std::uint32_t badAt = 0;
        std::string why;
        // A clip the decoders would read past stays unbound: its frames are null, the rest of the bank plays.
        if (!ChrCntl_CheckClip(candidate, StreamBones(character, *bank.motions[i]), character.mNumBlendShapes, badAt,
                               why)) {
            // Only the first refused clip is reported, with the bank's name, the clip's id and the
            // offset the check gave.
            if (allClips && error != nullptr) {
                *error = bank.name + " clip " + std::to_string(bank.motions[i]->id) + " at offset " +
                         std::to_string(badAt) + ": " + why;
            }
            allClips = false;
            continue;
        }
        motion.compressedData = candidate.compressedData;
        motion.dataSize = candidate.dataSize;
    }
    if (!bank.transitions.empty()) {
        static_cast<void>(character.transitionRulesList->AddTransitionBlock(
            bank.transitions.data(), static_cast<std::uint32_t>(bank.transitions.size())));
    }
    return allClips;
}

// Has to run while the bank still exists, because its rules are found by the address of their
// array and its states by their names.
void Character_UnregisterMotionBank(MotionBank& bank, ChrCntl_ChrInfo_s& character) {
    if (character.m_nameNodeHash == nullptr || character.transitionRulesList == nullptr) {
        return;
    }
    if (!bank.transitions.empty()) {
        // The data() pointer given at registration is the key, so the transitions vector must not
        // have been reallocated in between.
        character.transitionRulesList->RemoveTransitionBlock(bank.transitions.data());
    }
    for (const StateRef& state : bank.states) {
        // One removal for each insertion made at registration, so a state name that two banks
        // brought in keeps one entry.
        static_cast<void>(character.m_nameNodeHash->RemoveFirst(ChrCntl_HashName(state.stateName)));
    }
    for (ChrCntl_MotionRef_s* motion : bank.motions) {
        if (motion->motion.compressedData == nullptr) {
            break;
        }
        motion->motion.compressedData = nullptr;
        motion->motion.dataSize = 0;
    }
}

}  // namespace QV::QRT
