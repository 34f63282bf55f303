#include "entities/hybrid_system/hybrid.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"

void HybridSeed_Init(HybridSeed* seed) {
    if (seed == nullptr) {
        return;
    }
    if (seed->mSize > sizeof(HybridSeedHeader)) {
        std::memset(reinterpret_cast<std::uint8_t*>(seed) + sizeof(HybridSeedHeader), 0,
                    seed->mSize - sizeof(HybridSeedHeader));
    }
    seed->mPosition.BuildIdentity();
    seed->mpEntityName = nullptr;
    seed->mFlags = 0;
}

void HybridPluginSeed_Init(HybridPluginSeed* seed) {
    if (seed != nullptr && seed->mSize > sizeof(HybridSeedHeader)) {
        std::memset(reinterpret_cast<std::uint8_t*>(seed) + sizeof(HybridSeedHeader), 0,
                    seed->mSize - sizeof(HybridSeedHeader));
    }
}

Hybrid::Hybrid() {
    mPosition.BuildIdentity();
    mPosition.wa = kHybridCreationPoint;
}

void Hybrid::Create() {
    mFlags = 0;
    mCellID = -1;
}

bool Hybrid::Init(HybridSeed* seed) {
    mPosition = seed->mPosition;
    mFlags = seed->mFlags;
    if (seed->mpEntityName != nullptr) {
        mpEntityName = seed->mpEntityName;
        mEntityNameHash = ELFHASH::BuildHash(seed->mpEntityName);
    } else {
        mpEntityName = nullptr;
        mEntityNameHash = 0;
    }
    mpPluginMask = nullptr;
    return true;
}

const HybridPluginOffset* Hybrid::Offsets() const {
    const HybridInfo* info = gHybridManager.HybridInfoAt(mTypeID);
    return info != nullptr ? info->mpOffsets : nullptr;
}

void Hybrid::PreUpdate() {
    if ((mFlags & HybridFlags::kStartOff) != 0 && !IsOff()) {
        mFlags |= HybridFlags::kOff;
        TurnedOff();
        gHybridManager.HybridMoveToInactive(this);
    }
    PluginsPreUpdate();
}

void Hybrid::PluginsPreUpdate() {
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        if (entry->PluginHasSimUpdate()) {
            PluginAt(*entry)->PreUpdate();
        }
    }
}

void Hybrid::PluginsUpdate(const cTime& time) {
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        if (entry->PluginHasSimUpdate()) {
            PluginAt(*entry)->SimUpdate(time);
        }
    }
}

int Hybrid::DeInit() {
    mpEntityName = nullptr;
    return 1;
}

void Hybrid::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
}

void Hybrid::TurnedOn() {
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        PluginAt(*entry)->HybridTurnedOn();
    }
}

void Hybrid::TurnedOff() {
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        PluginAt(*entry)->HybridTurnedOff();
    }
}

std::uint32_t Hybrid::Save(void* buffer, std::uint32_t size) {
    if (buffer == nullptr || size < kSaveRecordSize) {
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memcpy(out, &mPosition, sizeof(cMatrix));
    std::memcpy(out + sizeof(cMatrix), &mFlags, sizeof(mFlags));
    std::memset(out + sizeof(cMatrix) + sizeof(mFlags), 0, kSaveRecordSize - sizeof(cMatrix) - sizeof(mFlags));
    std::uint32_t written = kSaveRecordSize;
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        written += PluginAt(*entry)->Save(out + written, size - written);
    }
    return written;
}

std::uint32_t Hybrid::Load(const void* buffer) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::memcpy(&mPosition, in, sizeof(cMatrix));
    std::memcpy(&mFlags, in + sizeof(cMatrix), sizeof(mFlags));
    std::uint32_t read = kSaveRecordSize;
    const HybridPluginOffset* entry = Offsets();
    for (; entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        read += PluginAt(*entry)->Load(in + read);
    }
    return read;
}

void Hybrid::SetOff(std::uint32_t off) {
    if (off != 0 && !IsOff()) {
        mFlags |= HybridFlags::kOff;
        TurnedOff();
        gHybridManager.HybridMoveToInactive(this);
    } else if (off == 0 && IsOff()) {
        mFlags &= ~HybridFlags::kOff;
        TurnedOn();
        gHybridManager.HybridMoveToActive(this);
    }
}

void Hybrid::SetCulled(std::uint32_t culled) {
    if (culled != 0) {
        mFlags |= HybridFlags::kCulled;
        gHybridManager.HybridMoveToInactive(this);
    } else {
        mFlags &= ~HybridFlags::kCulled;
        gHybridManager.HybridMoveToActive(this);
    }
}
