// The playing instances of the event runtime: a pool of 128, created for the player's requests and
// passed over once per audio update, where finished ones are released, filtered ones stay silent and the
// rest are ranked by priority and closeness; the best 48 (and any that outrank them) may sound.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "audio/runtime/brisel/placeholder.h"
#include "foundation/memory/allocator.h"

namespace audio::BriselRT {

class TbMapStreamer;
class TbOrvik;
class TbSoundManager;

inline constexpr int kPlaceHolders = 128;
inline constexpr int kRankedPlaceHolders = 48;
inline constexpr std::uint32_t kMaxPlaceHolderHandle = 0x1FFFFFFF;
inline constexpr std::size_t kPlaceHolderBytes =
    std::max({sizeof(PlaceHolderSingle), sizeof(PlaceHolderMulti), sizeof(PlaceHolderStitched)});

// The last handle issued; the next is one more, back to 1 past the largest.
extern std::uint32_t mHandleIndex;

class PlaceHolderAllocator {
public:
    struct Slot {
        Slot* mpPrev = nullptr;
        Slot* mpNext = nullptr;
        PlaceHolder* mpObject = nullptr;  // constructed while in use
        alignas(PlaceHolder) unsigned char mStorage[kPlaceHolderBytes];
    };

    bool Init(QV::Allocator::IAllocator* alloc);
    void Deinit();
    // A free slot moved to the head of the used list, or null when all are in use.
    Slot* NewPlaceHolderMemory();
    // Destroys the slot's instance and returns the slot to the head of the free list.
    void ReleasePlaceHolderMemory(Slot* slot);
    [[nodiscard]] Slot* UsedItems() const { return mpUsedItems; }
    [[nodiscard]] static Slot* SlotOf(PlaceHolder* object);

private:
    QV::Allocator::IAllocator* mpAlloc = nullptr;
    unsigned char* mpPHMemory = nullptr;
    Slot* mpFreeItems = nullptr;
    Slot* mpUsedItems = nullptr;
};

class PlaceHolderManager {
public:
    PlaceHolderManager(TbSoundManager& sound, TbOrvik& orvik, TbMapStreamer& mapStreamer)
        : mSound(sound), mOrvik(orvik), mMapStreamer(mapStreamer) {}
    ~PlaceHolderManager() { Deinit(); }
    PlaceHolderManager(const PlaceHolderManager&) = delete;
    PlaceHolderManager& operator=(const PlaceHolderManager&) = delete;

    void Init(QV::Allocator::IAllocator* alloc);
    // Frees the pool; instances still in use are not stopped.
    void Deinit();
    void Process();
    std::uint32_t CreatePlaceHolder(CCategoryContainer* container, CEventData* eventData, const TbAudioEvent& request,
                                    PlaceHolder* parent);
    [[nodiscard]] PlaceHolder* FindPlaceHolder(std::uint32_t handle) const;
    std::uint32_t SetPlaceHolderPosition(std::uint32_t handle, const TbSoundPosition& position);
    [[nodiscard]] std::int32_t GetPlaceHolderControlHandle(std::uint32_t handle) const;
    void StopAllUsingBank(long bank);
    // Stops every instance of a category slot without fade.
    void StopAllUsingCategory(std::uint32_t slot);
    // Whether the instance is still in use (its slot holds it).
    [[nodiscard]] bool IsInUse(const PlaceHolder* instance) const;

    // In-use instances, newest first.
    template <class Visit>
    void ForEachInUse(Visit visit) const {
        for (PlaceHolderAllocator::Slot* slot = mPHAllocator.UsedItems(); slot != nullptr;) {
            PlaceHolderAllocator::Slot* next = slot->mpNext;
            visit(*slot->mpObject);
            slot = next;
        }
    }
    // The ranked list of the last pass, best first.
    [[nodiscard]] PlaceHolder* RankedHead() const { return mHiPriorityList; }

    [[nodiscard]] TbSoundManager& Sound() const { return mSound; }
    [[nodiscard]] TbOrvik& Orvik() const { return mOrvik; }
    [[nodiscard]] TbMapStreamer& MapStreamer() const { return mMapStreamer; }
    [[nodiscard]] bool IsStarted() const { return mpAlloc != nullptr; }

private:
    void AddToHiPriorityList(PlaceHolder* instance);
    void StopAllWhere(bool (*match)(const PlaceHolder&, std::uint32_t), std::uint32_t value);

    TbSoundManager& mSound;
    TbOrvik& mOrvik;
    TbMapStreamer& mMapStreamer;
    QV::Allocator::IAllocator* mpAlloc = nullptr;
    PlaceHolderAllocator mPHAllocator;
    PlaceHolder* mHiPriorityList = nullptr;
    std::uint32_t mLowestItemProirity = 0;
};

}  // namespace audio::BriselRT
