/*
 * Parses a character asset in one forward pass into a newly allocated record. A cursor reader
 * hands out pointers into the caller's buffer only after checking the bytes that remain, and the
 * load takes header, bone names, blend-shape names and states in the order they lie. Counts are
 * checked before they size anything. The first failure writes a message with its offset and
 * returns null, and the unique pointer frees what was built, so a caller gets a whole character or
 * none.
 */
#include "animation/character_data.h"

#include <cstring>
#include <string_view>

namespace QV::QRT {

namespace {

// The cursor never passes mSize, because only Take moves it and only after its check; mSize - mAt
// therefore cannot wrap. The buffer is borrowed, so pointers handed out last only as long as it
// does.
class Reader {
public:
    Reader(const char* name, const std::uint8_t* data, std::uint32_t size, std::string* error)
        : mName(name != nullptr ? name : "RCB"), mData(data), mSize(size), mError(error) {}

    // Returns false in every case, so a bool reader can report and leave in one statement. A null
    // error pointer drops the message.
    [[nodiscard]] bool Fail(std::uint32_t offset, std::string_view what) const {
        if (mError != nullptr) {
            *mError = mName + " at " + std::to_string(offset) + ": " + std::string(what);
        }
        return false;
    }
    // count bytes at the cursor, or null (a failure) when they run past the end.
    [[nodiscard]] const std::uint8_t* Take(std::uint64_t count, std::string_view what) {
        // Compares with what is left instead of adding to the cursor, which could overflow. The
        // 64-bit count keeps a large product whole until this test, and once it passes the
        // narrowing below loses nothing.
        if (count > mSize - mAt) {
            static_cast<void>(Fail(mAt, std::string(what) + " runs past the end"));
            return nullptr;
        }
        const std::uint8_t* at = mData + mAt;
        mAt += static_cast<std::uint32_t>(count);
        return at;
    }
    [[nodiscard]] bool Name(std::string& out, std::string_view what) {
        // Taken before the cursor moves, so that the message points at the name and not past it.
        const std::uint32_t start = mAt;
        const auto* bytes = Take(kNameChars, what);
        if (bytes == nullptr) {
            return false;
        }
        // The search stops at the field's 32 bytes, which limits a name to 31 characters.
        const void* end = std::memchr(bytes, 0, kNameChars);
        if (end == nullptr) {
            return Fail(start, std::string(what) + " has no terminating zero");
        }
        out.assign(reinterpret_cast<const char*>(bytes), static_cast<const std::uint8_t*>(end) - bytes);
        return true;
    }
    [[nodiscard]] bool Vectors(std::vector<cVector>& out, std::uint64_t count, std::string_view what) {
        const auto* bytes = Take(count * 12, what);
        if (bytes == nullptr) {
            return false;
        }
        const auto* floats = reinterpret_cast<const Image::BeF32*>(bytes);
        // Sized only after Take has shown that the bytes exist, so a count alone cannot cause a
        // large allocation.
        out.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = cVector(floats[3 * i].Get(), floats[3 * i + 1].Get(), floats[3 * i + 2].Get(), 1.0f);
        }
        return true;
    }
    [[nodiscard]] std::uint32_t At() const { return mAt; }

private:
    std::string mName;
    const std::uint8_t* mData;
    std::uint32_t mSize;
    std::string* mError;
    std::uint32_t mAt = 0;
};

}  // namespace

std::unique_ptr<ChrCntl_ChrInfo_s> Character_Load(const char* assetName, const void* data, std::uint32_t size,
                                                  std::string* error) {
    // Null data counts as size 0, so the first Take reports it like a truncated asset.
    Reader in(assetName, static_cast<const std::uint8_t*>(data), data != nullptr ? size : 0, error);
    if (in.Take(kAssetRecordBytes, "asset record") == nullptr) {
        return nullptr;
    }
    const std::uint32_t headerAt = in.At();
    const auto* header = reinterpret_cast<const RcbCharacterHeader*>(in.Take(sizeof(RcbCharacterHeader), "header"));
    if (header == nullptr) {
        return nullptr;
    }
    auto character = std::make_unique<ChrCntl_ChrInfo_s>();
    character->version = header->version;
    if (character->version < kOldestVersion || character->version > kNewestVersion) {
        static_cast<void>(in.Fail(headerAt, "version " + std::to_string(character->version) + " is not 25 or 26"));
        return nullptr;
    }
    const std::uint32_t bones = header->numBones;
    const std::uint32_t shapes = header->numBlendShapes;
    const std::uint32_t states = header->numStates;
    if (bones == 0 || bones > kMaxBones) {
        static_cast<void>(in.Fail(headerAt + 4, "bone count " + std::to_string(bones) + " outside 1 to 128"));
        return nullptr;
    }
    // A version 25 asset must give 0 here, since no blend-shape names follow in it.
    if (shapes > kMaxBlendShapes || (shapes != 0 && character->version < ChrCntl_ChrInfo_s::kBlendShapeVersion)) {
        static_cast<void>(in.Fail(headerAt + 8, "blend-shape count " + std::to_string(shapes) + " not allowed"));
        return nullptr;
    }
    if (states > kMaxStates) {
        static_cast<void>(in.Fail(headerAt + 12, "state count " + std::to_string(states) + " above 256"));
        return nullptr;
    }
    character->boneNames.resize(bones);
    for (std::string& name : character->boneNames) {
        if (!in.Name(name, "bone name")) {
            return nullptr;
        }
    }
    character->mNumBlendShapes = static_cast<std::int32_t>(shapes);
    character->mBlendShapeNames.resize(shapes);
    for (std::string& name : character->mBlendShapeNames) {
        if (!in.Name(name, "blend-shape name")) {
            return nullptr;
        }
    }
    character->states.resize(states);
    for (ChrCntl_State_s& state : character->states) {
        const std::uint32_t stateAt = in.At();
        const auto* record = reinterpret_cast<const RcbStateHeader*>(in.Take(sizeof(RcbStateHeader), "state"));
        if (record == nullptr) {
            return nullptr;
        }
        if (std::memchr(record->name, 0, kNameChars) == nullptr) {
            static_cast<void>(in.Fail(stateAt + 4, "state name has no terminating zero"));
            return nullptr;
        }
        state.id = record->id;
        state.name = record->name;
        state.numFrames = record->numFrames;
        state.loops = (record->flags.Get() & kStateFlagLoops) != 0;
        if (state.numFrames == 0 || state.numFrames > kMaxFrames) {
            static_cast<void>(
                in.Fail(stateAt + 0x24, "frame count " + std::to_string(state.numFrames) + " outside 1 to 4096"));
            return nullptr;
        }
        for (const ChrCntl_State_s& earlier : character->states) {
            // The vector already has its full size, so the search stops at the state itself; the
            // entries after it have not been read yet.
            if (&earlier == &state) {
                break;
            }
            if (earlier.id == state.id) {
                static_cast<void>(in.Fail(stateAt, "state id listed twice"));
                return nullptr;
            }
        }
        // The whole motion is checked against the asset's size before anything is allocated for it.
        std::vector<cVector> motion;
        // Each frame holds one vector per bone and one for the root: 10 frames of 2 bones take 30
        // vectors, or 360 bytes. At the limits it is 4096 * 129 * 12 = 6340608 bytes.
        if (!in.Vectors(motion, static_cast<std::uint64_t>(state.numFrames) * (bones + 1), "motion")) {
            return nullptr;
        }
        state.bonePositions.reserve(static_cast<std::size_t>(state.numFrames) * bones);
        state.rootMotion.reserve(state.numFrames);
        for (std::uint32_t f = 0; f < state.numFrames; ++f) {
            // With 2 bones, frame 3 starts at vector 9: 9 and 10 are the bones and 11 is the root.
            const auto first = motion.begin() + static_cast<std::ptrdiff_t>(f) * (bones + 1);
            state.bonePositions.insert(state.bonePositions.end(), first, first + bones);
            const cVector& root = first[bones];
            // Vectors sets w to 1; the root's becomes 0, so a matrix applied to it would turn it
            // without adding a translation.
            state.rootMotion.push_back(cVector(root.x, root.y, root.z, 0.0f));
        }
    }
    return character;
}

}  // namespace QV::QRT
