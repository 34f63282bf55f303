/*
 * Takes a hybrid from its seed through updates, switching and saving, and passes these stages on
 * to the plug-ins built into the same object. The plug-in walks fetch the type's offset table from
 * the manager and stop at its end entry, so an unknown type acts as one without plug-ins. Create
 * has to run before Init, because it clears the flags that Init takes from the seed. Switching and
 * culling change a flag bit and then move the hybrid between the manager's active and inactive
 * lists.
 */
#include "entities/hybrid_system/hybrid.h"

#include <array>
#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_render_cells.h"
#include "foundation/hash/elf_hash.h"

void HybridSeed_Init(HybridSeed* seed) {
    if (seed == nullptr) {
        return;
    }
    // mSize must already be set. The header is left out of the clearing because it holds that size
    // and the seed's identity.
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

// The name is kept as a pointer, not copied, so its storage must outlive the hybrid. An unnamed
// hybrid gets hash 0.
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
    // The off bit is set before TurnedOff, as in SetOff, so plug-ins already see the hybrid as
    // off. They still get their PreUpdate in this same call.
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
        // The has-SimUpdate bit gates PreUpdate as well: a plug-in without a SimUpdate gets
        // neither.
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

// On and off notices ignore the has-SimUpdate bit and reach each plug-in in the table.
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

// A 64-byte matrix and 4 bytes of flags leave 12 zeroed bytes in the 80-byte record. Plug-in data
// follows in table order. A plug-in must not return more than the size it was given, or the
// unsigned remainder for the next one would wrap.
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

// Takes no size, so it relies on the table order used by Save and on each plug-in reading exactly
// as many bytes as it wrote. Flags come back as plain bits, with no notice to plug-ins and no list
// move.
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

// Acts only on a real change, so a repeated call sends no second notice.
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

bool Hybrid::IsInView() {
    constexpr std::uint32_t kRenderEnum = 3;
    constexpr std::uint32_t kRenderSkinnedEnum = 4;
    const iHybridRenderCells* render = Service<iHybridRenderCells>::Get();
    const Visibility::CellMask* cells = nullptr;
    bool modelled = false;
    // The order matters: once the rigid model has given an answer, the skin is not asked.
    for (const std::uint32_t kind : {kRenderEnum, kRenderSkinnedEnum}) {
        const HybridPlugin* plugin = gHybridManager.GetpPlugin(this, kind);
        if (!modelled && plugin != nullptr && render != nullptr) {
            modelled = render->ModelCells(*plugin, kind, cells);
        }
    }
    Visibility::CellMask around;
    if (!modelled) {
        // With no model to ask, the search for cells around the position starts from all 128 bits
        // set.
        Visibility::CellMask every;
        every.v[0] = every.v[1] = ~std::uint64_t{0};
        around = Visibility::VisibilityModule::msSingleton.CellMaskFromPoint(every, mPosition.wa);
        cells = &around;
    }
    if (cells == nullptr) {
        return true;  // a model without cells is always drawn
    }
    const std::array<std::uint64_t, 2>& visible = gHybridManager.VisibleCellMask();
    const std::uint64_t low = cells->v[0] & visible[0];
    const std::uint64_t high = cells->v[1] & visible[1];
    return !(low == 1 && high == 0);
}

// Unlike SetOff, this sends the plug-ins no notice.
void Hybrid::SetCulled(std::uint32_t culled) {
    if (culled != 0) {
        mFlags |= HybridFlags::kCulled;
        gHybridManager.HybridMoveToInactive(this);
    } else {
        mFlags &= ~HybridFlags::kCulled;
        gHybridManager.HybridMoveToActive(this);
    }
}
