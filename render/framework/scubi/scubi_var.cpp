// A variable's buffers, writes and interpolated reads.
#include <cstring>

#include "foundation/hash/elf_hash.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_memory.h"

// Overwrites every field without freeing, so a variable in use must go through DeInit first.
void cScubiVar::Init(const char* name) {
    *this = cScubiVar{};
    mInterTime = cTime{0};
    mTimes[0] = mTimes[1] = cTime{0};
    mpName = scubi::NameCopy(name, '.');
    mID = mpName != nullptr ? ELFHASH::BuildHash(mpName) : 0;
}

// Gives back the type reference, which may destroy the type, and frees the buffers and name.
// Taking the variable out of its group is left to VarDestroy.
void cScubiVar::DeInit() {
    SCUBI::TypeUnRegister(mpType);
    mpType = nullptr;
    BuffersDeAlloc();
    scubi::SmallFree(mpName);
    mpName = nullptr;
}

// Changes only the flag. Turning it on takes effect at the next BuffersAlloc, which swaps a single
// buffer for the three-part block; turning it off leaves an existing block in use.
void cScubiVar::SetInterpolateFlag(std::uint32_t on) {
    mFlags = on != 0 ? (mFlags | kInterpolate) : (mFlags & ~kInterpolate);
}

// Read only when an interpolated block is allocated, so existing buffers keep their alignment.
void cScubiVar::SetCacheAlignFlag(std::uint32_t on) {
    mFlags = on != 0 ? (mFlags | kCacheAlign) : (mFlags & ~kCacheAlign);
}

// GetpData recognises a cached result by its render time alone, so this is how to force a new
// blend for a time already read.
void cScubiVar::FlushInterpolationTime() {
    mInterTime = cTime{0};
    mInterValid = false;
}

// Keeps buffers that still fit the flag, otherwise starts over with zeroed ones and clears
// kWritten. A size of 0 is filled in from the type; if that is 0 as well, or there is no type, the
// variable stays without buffers.
std::uint32_t cScubiVar::BuffersAlloc() {
    if (mpInterData != nullptr && (mpData[0] != nullptr || (mFlags & kInterpolate) == 0)) {
        return 1;
    }
    // Buffers of the other kind (the interpolate flag changed since) go first.
    BuffersDeAlloc();
    if (mpType == nullptr) {
        return 0;
    }
    if (mSize == 0) {
        mSize = mpType->mSize;
    }
    if (mSize == 0) {
        return 0;
    }
    if ((mFlags & kInterpolate) != 0) {
        auto* block = static_cast<std::uint8_t*>(
            scubi::Alloc(3u * mSize, "Scubi::ScubiVar::Buffers::", (mFlags & kCacheAlign) != 0 ? 64 : 16));
        if (block == nullptr) {
            return 0;
        }
        std::memset(block, 0, 3u * mSize);
        // One block holds both values and the blend result: for size 64 they start at 0, 64 and
        // 128. The requested alignment applies to the start of the block.
        mpData[0] = block;
        mpData[1] = block + mSize;
        mpInterData = block + 2u * mSize;
    } else {
        // Values of up to four bytes live inside the variable itself. mpInterData then points into
        // this object, so it must not be copied or moved while it has buffers.
        void* single = mSize > sizeof mInterDataSmall ? scubi::Alloc(mSize, "Scubi::ScubiVar::BufferAllocInterData::")
                                                      : static_cast<void*>(mInterDataSmall);
        if (single == nullptr) {
            return 0;
        }
        std::memset(single, 0, mSize);
        mpInterData = single;
    }
    mInterValid = false;
    mFlags &= ~kWritten;
    return 1;
}

void cScubiVar::BuffersDeAlloc() {
    // mpData[0] is the start of the shared block, so one free covers all three parts. The inline
    // buffer is never freed.
    if (mpData[0] != nullptr) {
        scubi::Free(mpData[0]);
    } else if (mpInterData != nullptr && mpInterData != static_cast<void*>(mInterDataSmall)) {
        scubi::Free(mpInterData);
    }
    mFlags &= ~kWritten;
    mpData[0] = mpData[1] = nullptr;
    mpInterData = nullptr;
    mInterValid = false;
}

bool cScubiVar::NewestInCutWindow() const {
    // mIndex names the older buffer, so the other one holds the newest write.
    const std::int32_t newest = mTimes[mIndex ^ 1].mTicks;
    return SCUBI::mCutDontInterpolate && newest >= SCUBI::mCutTime.mTicks && newest <= SCUBI::mCutTimeEnd.mTicks;
}

// Normally overwrites the older buffer and flips mIndex. On the first write both buffers get the
// value, so that reads do not blend from zeros.
void cScubiVar::Update(const void* value, const cTime& time) {
    if (value == nullptr || BuffersAlloc() == 0) {
        return;
    }
    const bool interpolated = mpData[0] != nullptr;
    if (NewestInCutWindow()) {
        // With a window of 100 to 200 and the newest write at 150, a write at 180 is dropped. One
        // at 220 fills both buffers and both times, so nothing is blended across the cut. A
        // variable not yet written accepts the value regardless.
        const bool dropped = (mFlags & kWritten) != 0 && SCUBI::mCutTimeEnd.mTicks >= time.mTicks;
        if (!dropped) {
            if (interpolated) {
                std::memcpy(mpData[0], value, mSize);
                std::memcpy(mpData[1], value, mSize);
                mTimes[0] = mTimes[1] = time;
            } else {
                std::memcpy(mpInterData, value, mSize);
            }
        }
    } else if (interpolated) {
        std::memcpy(mpData[mIndex], value, mSize);
        mTimes[mIndex] = time;
        mIndex ^= 1;
        if ((mFlags & kWritten) == 0) {
            std::memcpy(mpData[mIndex], value, mSize);
        }
    } else {
        std::memcpy(mpInterData, value, mSize);
    }
    mFlags |= kWritten;
}

// Follows the same cases as Update, but hands out the buffers for the caller to fill. When second
// is not null, it needs the same value as first. A dropped write leaves both pointers as they were
// passed in, so the caller must initialise them.
void cScubiVar::UpdateGetPtrs(void*& first, void*& second, const cTime& time) {
    if (BuffersAlloc() == 0) {
        first = second = nullptr;
        return;
    }
    const bool interpolated = mpData[0] != nullptr;
    if (NewestInCutWindow()) {
        const bool dropped = (mFlags & kWritten) != 0 && SCUBI::mCutTimeEnd.mTicks >= time.mTicks;
        if (!dropped) {
            if (interpolated) {
                first = mpData[mIndex ^ 1];
                second = mpData[mIndex];
                mTimes[0] = mTimes[1] = time;
            } else {
                first = mpInterData;
                second = nullptr;
            }
        }
    } else if (interpolated) {
        first = mpData[mIndex];
        mTimes[mIndex] = time;
        mIndex ^= 1;
        second = (mFlags & kWritten) == 0 ? mpData[mIndex] : nullptr;
    } else {
        first = mpInterData;
        second = nullptr;
    }
    mFlags |= kWritten;
}

void* cScubiVar::GetpData(const cTime& time) {
    if (mpData[0] == nullptr) {
        return mpInterData;
    }
    if (mInterValid && mInterTime == time) {
        return mpInterData;
    }
    const std::uint32_t o = mIndex;
    const std::uint32_t n = o ^ 1;
    const std::int32_t sinceOlder = (time - mTimes[o]).mTicks;
    const std::int32_t span = (mTimes[n] - mTimes[o]).mTicks;
    // With the older write at 100 and the newest at 200, a read at 150 gives 0.5. A read at 250
    // gives 1.5, which is clamped to 1, so values are never extrapolated. The zero test avoids
    // dividing by an empty span.
    float t = sinceOlder == 0 || span == 0 ? 0.0f : static_cast<float>(sinceOlder) / static_cast<float>(span);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (mpType == nullptr || mpType->mpInterpolator == nullptr) {
        return mpData[0];
    }
    if (NewestInCutWindow()) {
        // While the newest write lies in the cut window, the older buffer is shown without
        // blending.
        t = 0.0f;
    }
    mpType->mpInterpolator->Lerp(mpType, mpData[o], mpData[n], t, mpInterData, mSize);
    mInterTime = time;
    mInterValid = true;
    return mpInterData;
}
