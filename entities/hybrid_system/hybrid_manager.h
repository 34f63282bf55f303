// The module that owns every live hybrid: type tables built at start-up, creation in the arena of the
// stream buffer being read, the active and inactive lists, the entity-name table, the per-tick update,
// and sleeping, waking and unloading by stream buffer.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "assets/stream/stream_buffer.h"
#include "entities/hybrid_system/hybrid_name_index.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "foundation/maths/matrix.h"
#include "framework/modules/module.h"

// Where HybridCreate takes memory and which stream buffer it belongs to. The default is the arena after
// the image of the stream buffer being read.
class iHybridArena {
public:
    virtual ~iHybridArena() = default;
    // size is a multiple of 16; null when it does not fit.
    [[nodiscard]] virtual void* Alloc(std::uint32_t size) = 0;
    [[nodiscard]] virtual std::uint8_t CurrentBuffer() const = 0;
};

class HybridManager final : public iModule {
public:
    static constexpr std::uint32_t kMaxHybridTypes = 512;
    static constexpr std::uint32_t kMaxPluginTypes = 256;
    static constexpr std::uint32_t kNameBuckets = 256;

    using LineSink = std::function<void(const char*)>;

    HybridManager();

    [[nodiscard]] const char* GetpModuleName() const override { return "HybridClassManager"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& time) override;

    [[nodiscard]] Hybrid* HybridCreate(HybridSeed* seed);
    void HybridDestroy(Hybrid* hybrid);
    void DestroyAll();

    void HybridLink(Hybrid* hybrid, Hybrid** head);
    void HybridUnlink(Hybrid* hybrid);
    void HybridMoveToActive(Hybrid* hybrid);
    void HybridMoveToInactive(Hybrid* hybrid);

    // Null for a null hybrid, an unknown type, a value of 119 or more, or no such plug-in.
    [[nodiscard]] HybridPlugin* GetpPlugin(Hybrid* hybrid, std::uint32_t enumValue) const;
    [[nodiscard]] HybridPlugin* GetpPluginIndexed(Hybrid* hybrid, std::uint32_t enumValue, std::uint32_t n) const;
    // Exact-case name; a hash of 0 is computed from the name.
    [[nodiscard]] Hybrid* GetpHybridFromEntityName(const char* name, std::uint32_t hash) const;
    [[nodiscard]] Hybrid* GetpHybridFromEntityNameHash(std::uint32_t hash) const;
    [[nodiscard]] Hybrid* GetpHybridFromGUID(const std::uint32_t* id) const;
    [[nodiscard]] HybridInfo* GetpHybridInfo(const char* name) const;
    [[nodiscard]] HybridInfo* GetpHybridInfoByNameHash(std::uint32_t hash) const;
    [[nodiscard]] HybridPluginInfo* GetpPluginInfo(const char* name) const;
    [[nodiscard]] HybridPluginInfo* GetpPluginInfoByNameHash(std::uint32_t hash) const;
    [[nodiscard]] std::uint32_t GetPluginEnum(const char* name) const;
    [[nodiscard]] std::uint32_t GetHybridID(const char* name) const;
    [[nodiscard]] std::uint32_t GetPluginID(const char* name) const;
    [[nodiscard]] const char* GetpHybridName(std::uint32_t index) const;
    // The cells seen this frame: a hybrid is in view when it shares them (Hybrid::IsInView).
    [[nodiscard]] const std::array<std::uint64_t, 2>& VisibleCellMask() const { return mVisibleCellMask; }
    void SetVisibleCellMask(const std::array<std::uint64_t, 2>& mask) { mVisibleCellMask = mask; }
    // The projection of the camera director's current shot at the render aspect; identity without a shot.
    [[nodiscard]] static cMatrix BuildProjMatFromGameCamera();
    [[nodiscard]] HybridInfo* HybridInfoAt(std::uint32_t index) const {
        return index < mHybridCount ? mpHybridInfos[index] : nullptr;
    }
    [[nodiscard]] HybridPluginInfo* PluginInfoAt(std::uint32_t index) const {
        return index < mPluginCount ? mpPluginInfos[index] : nullptr;
    }
    [[nodiscard]] std::uint32_t HybridTypeCount() const { return mHybridCount; }
    [[nodiscard]] std::uint32_t PluginTypeCount() const { return mPluginCount; }

    // What the manager's start-up installs on the zone manager and the stream (hybrid_stream_callbacks.cpp):
    // the prepare notification and the sleep callback, both relayed through iFlowEntityServices.
    static void InitStreamCallbacks();
    static void StreamPrepareCallback(SOV::BufferId id);

    std::uint32_t Sleep_Hybrids(std::int32_t buffer);
    std::uint32_t Wake_Hybrids(std::int32_t buffer);
    void DeferrForUnload_Hybrids(std::int32_t buffer);
    void LinkDeferredHybrids();

    void StatsShow(const LineSink& sink);
    void HybridSizesShow(const LineSink& sink) const;
    void PluginSizesShow(const LineSink& sink) const;

    // Null puts the stream's arena back.
    void SetArena(iHybridArena* arena);

    [[nodiscard]] Hybrid* ActiveHybrids() const { return mpActiveHybrids; }
    [[nodiscard]] Hybrid* InactiveHybrids() const { return mpInactiveHybrids; }
    [[nodiscard]] static std::uint32_t NameBucket(std::uint32_t hash) {
        return (hash ^ (hash >> 8) ^ (hash >> 16) ^ (hash >> 24)) & 0xFFu;
    }

private:
    void NameTableAdd(Hybrid* hybrid);
    void NameTableRemove(Hybrid* hybrid);
    void RebuildNameIndex();
    template <class Visit>
    void ForEachHybrid(Visit visit);

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::uint32_t mHybridCount = 0;
    std::uint32_t mPluginCount = 0;
    std::uint32_t mHybridSizeMax = 0;
    std::array<HybridInfo*, kMaxHybridTypes> mpHybridInfos{};
    std::array<HybridPluginInfo*, kMaxPluginTypes> mpPluginInfos{};
    Hybrid* mpActiveHybrids = nullptr;
    Hybrid* mpInactiveHybrids = nullptr;
    Hybrid* mpActiveHybridIterator = nullptr;
    Hybrid* mpInactiveHybridIterator = nullptr;
    std::array<Hybrid*, kNameBuckets> HashNameTable{};
    // Where each hash's first hybrid in its chain is, while the index holds every hash (mNameIndexOn).
    // Kept apart, in storage the compiler lays out: a program that loads no level never writes its pages.
    HybridNameIndex& mNameIndex;
    bool mNameIndexOn = true;
    std::uint32_t mNamedHybrids = 0;  // hybrids in the name table
    std::array<std::uint64_t, 2> mVisibleCellMask{};
    iHybridArena* mpArena = nullptr;
};

extern HybridManager gHybridManager;
