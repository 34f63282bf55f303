// Hybrids (placed level objects) and the plug-ins built into them at fixed offsets. A hybrid and its
// plug-ins are one object in the arena of the stream buffer that created it; nothing here frees memory.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid_seed.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class Hybrid;
class HybridRef;
class cPrivateMailbox;

// The flags word; level data sets it through the seed unchanged.
namespace HybridFlags {
inline constexpr std::uint32_t kClimbable = 0x1;
inline constexpr std::uint32_t kTargetingRelated = 0x2;
inline constexpr std::uint32_t kTargetingLit = 0x4;
inline constexpr std::uint32_t kCastableByNPC = 0x8;
inline constexpr std::uint32_t kDeactivatedForCombat = 0x10;
inline constexpr std::uint32_t kDeactivatedForConversation = 0x20;
inline constexpr std::uint32_t kExcluded = 0x40;
inline constexpr std::uint32_t kReactableToLight = 0x200;
inline constexpr std::uint32_t kCharacterInterest = 0x400;
inline constexpr std::uint32_t kStartOff = 0x800;
inline constexpr std::uint32_t kDeactivatedForCutscene = 0x1000;
inline constexpr std::uint32_t kWiiNonTargetable = 0x2000;
inline constexpr std::uint32_t kCulled = 0x40000000;
inline constexpr std::uint32_t kOff = 0x80000000;
}  // namespace HybridFlags

// The state byte, most significant bit first.
namespace HybridState {
inline constexpr std::uint8_t kDeferredLoading = 0x80;
inline constexpr std::uint8_t kDeferredUnloading = 0x40;
inline constexpr std::uint8_t kAsleep = 0x20;
inline constexpr std::uint8_t kDontSleep = 0x10;
}  // namespace HybridState

class HybridPlugin {
public:
    HybridPlugin() = default;
    virtual ~HybridPlugin() = default;
    HybridPlugin(const HybridPlugin&) = delete;
    HybridPlugin& operator=(const HybridPlugin&) = delete;

    virtual void DeInit() {}
    virtual void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) {}
    virtual void PreUpdate() {}
    virtual void SimUpdate(const cTime& /*time*/) {}
    [[nodiscard]] virtual bool HasSimUpdate() const = 0;
    virtual void HybridTurnedOn() {}
    virtual void HybridTurnedOff() {}
    virtual std::uint32_t Save(void* /*buffer*/, std::uint32_t /*size*/) { return 0; }
    virtual std::uint32_t Load(const void* /*buffer*/) { return 0; }
    [[nodiscard]] virtual std::uint32_t GetTypeID() const = 0;
    virtual void TweakPosition() {}
    virtual void Init(HybridPluginSeed* /*seed*/) {}

    Hybrid* mpHybrid = nullptr;
};

// One entry of a class's plug-in offset table. The class gives the offset and the enumeration value; the
// manager fills the plug-in type index and the has-SimUpdate bit at start-up.
struct HybridPluginOffset {
    static constexpr std::uint32_t kEndOffset = 0xFFFFFFFFu;
    static constexpr std::uint32_t kEndBits = 0xFFFFFFFEu;
    static constexpr std::uint32_t kEndEnum = 0xFFFFu;

    [[nodiscard]] static constexpr HybridPluginOffset Entry(std::uint32_t offset, std::uint32_t enumValue) {
        return {offset, enumValue << 16};
    }
    [[nodiscard]] static constexpr HybridPluginOffset End() { return {kEndOffset, kEndBits}; }

    [[nodiscard]] constexpr std::uint32_t Enum() const { return mBits >> 16; }
    [[nodiscard]] constexpr std::uint32_t PluginTypeID() const { return (mBits >> 1) & 0x7FFFu; }
    [[nodiscard]] constexpr bool PluginHasSimUpdate() const { return (mBits & 1u) != 0; }
    constexpr void SetPluginType(std::uint32_t typeId, bool hasSimUpdate) {
        mBits = (mBits & 0xFFFF0000u) | ((typeId & 0x7FFFu) << 1) | (hasSimUpdate ? 1u : 0u);
    }

    std::uint32_t mOffset;
    std::uint32_t mBits;  // enumeration (16 bits), plug-in type index (15), has-SimUpdate (1)
};

class Hybrid {
public:
    // Size of the record Save writes before the plug-ins' data.
    static constexpr std::uint32_t kSaveRecordSize = 80;

    Hybrid();  // the base construction every factory runs first
    virtual ~Hybrid() = default;
    Hybrid(const Hybrid&) = delete;
    Hybrid& operator=(const Hybrid&) = delete;

    virtual void Create();
    virtual void Destroy() {}
    virtual bool Init(HybridSeed* seed);
    virtual void PreUpdate();
    virtual void PreDeInit() {}
    virtual int DeInit();
    virtual void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) {}
    virtual void SimUpdate(const cTime& time);
    virtual void PauseUpdate() {}
    virtual void TurnedOn();
    virtual void TurnedOff();
    // 0 when the buffer cannot take the 80-byte record; otherwise the bytes written.
    virtual std::uint32_t Save(void* buffer, std::uint32_t size);
    virtual std::uint32_t Load(const void* buffer);
    // The private mailbox that the hybrid's own plug-ins post to, or null.
    [[nodiscard]] virtual cPrivateMailbox* GetMailBox() { return nullptr; }

    void SetOff(std::uint32_t off);
    void SetCulled(std::uint32_t culled);
    // Whether the hybrid's cells meet the manager's visible cells: the cells of its rigid model, else of
    // its skin, else those around its position.
    [[nodiscard]] bool IsInView();
    [[nodiscard]] bool IsOff() const { return (mFlags & HybridFlags::kOff) != 0; }

    void PluginsPreUpdate();
    void PluginsUpdate(const cTime& time);

    void SetAsClimbable(bool on) { SetFlag(HybridFlags::kClimbable, on); }
    void SetTargetingRelated() { mFlags |= HybridFlags::kTargetingRelated; }
    [[nodiscard]] std::uint32_t GetTargetingRelated() const { return GetFlag(HybridFlags::kTargetingRelated); }
    void SetAsTargetingLit(bool on) { SetFlag(HybridFlags::kTargetingLit, on); }
    [[nodiscard]] std::uint32_t GetIsTargetingLit() const { return GetFlag(HybridFlags::kTargetingLit); }
    void SetAsCastableByNPC(bool on) { SetFlag(HybridFlags::kCastableByNPC, on); }
    [[nodiscard]] std::uint32_t GetIsCastableByNPC() const { return GetFlag(HybridFlags::kCastableByNPC); }
    void SetDeactivatedForCombat(bool on) { SetFlag(HybridFlags::kDeactivatedForCombat, on); }
    [[nodiscard]] std::uint32_t GetDeactivatedForCombat() const { return GetFlag(HybridFlags::kDeactivatedForCombat); }
    void SetDeactivatedForConversation(bool on) { SetFlag(HybridFlags::kDeactivatedForConversation, on); }
    [[nodiscard]] std::uint32_t GetDeactivatedForConversation() const {
        return GetFlag(HybridFlags::kDeactivatedForConversation);
    }
    void SetAsExcluded(bool on) { SetFlag(HybridFlags::kExcluded, on); }
    void SetAsReactableToLight(bool on) { SetFlag(HybridFlags::kReactableToLight, on); }
    void SetCharacterInterest() { mFlags |= HybridFlags::kCharacterInterest; }
    void SetDeactivatedForCutscene(bool on) { SetFlag(HybridFlags::kDeactivatedForCutscene, on); }
    [[nodiscard]] std::uint32_t GetDeactivatedForCutscene() const {
        return GetFlag(HybridFlags::kDeactivatedForCutscene);
    }
    void SetWiiNonTargetable(bool on) { SetFlag(HybridFlags::kWiiNonTargetable, on); }

    [[nodiscard]] bool HasState(std::uint8_t bit) const { return (mState & bit) != 0; }
    void SetState(std::uint8_t bit, bool on) {
        mState = static_cast<std::uint8_t>(on ? (mState | bit) : (mState & ~bit));
    }

    cMatrix mPosition;
    std::uint32_t mTypeID = 0;
    Hybrid* mNextInCell = nullptr;
    Hybrid* mPrevInCell = nullptr;
    std::uint32_t mFlags = 0;
    Hybrid* mpNext = nullptr;
    Hybrid* mpPrev = nullptr;
    std::uint32_t mEntityNameHash = 0;
    const char* mpEntityName = nullptr;
    void* mpPluginMask = nullptr;
    HybridRef* mpClients = nullptr;
    std::int32_t mCellID = -1;
    std::uint8_t mState = 0;  // HybridState bits
    std::uint8_t mbufferId = 0xFF;
    Hybrid* mpHashNameNext = nullptr;

private:
    void SetFlag(std::uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    [[nodiscard]] std::uint32_t GetFlag(std::uint32_t bit) const { return (mFlags & bit) != 0 ? 1u : 0u; }
    // The class's offset table, or null for an unknown type.
    [[nodiscard]] const HybridPluginOffset* Offsets() const;
    [[nodiscard]] HybridPlugin* PluginAt(const HybridPluginOffset& entry) {
        return reinterpret_cast<HybridPlugin*>(reinterpret_cast<std::uint8_t*>(this) + entry.mOffset);
    }
};

// Where the base construction puts a new hybrid.
inline const cVector kHybridCreationPoint(0.0f, -10.0f, 0.0f, 1.0f);
