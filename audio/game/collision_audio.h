// Sounds of physical objects: hits against the world and each other, starting and stopping, and scrapes. The
// "CAD" table names the sound of each pair of objects (by material, size and object type); reports from the
// objects' collision-audio plug-ins are queued and played once a step on ten impact and three scrape emitters.
#pragma once
#include <array>
#include <cstdint>

#include "entities/entity_audio.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "foundation/image/byte_order.h"
#include "framework/services/asset_handler.h"

class Hybrid;

struct CollisionObject {
    std::uint32_t mMaterial = 0;
    std::uint32_t mSize = 0;
    std::uint32_t mObjectType = 0;
    friend bool operator==(const CollisionObject&, const CollisionObject&) = default;
};

// One record of the "CAD" table, read in place (big-endian).
struct CollisionSound {
    Image::BeU32 mCategory;       // 0x00
    Image::BeU32 mEvent;          // 0x04
    Image::BeU32 mCollisionType;  // 0x08: "impact", "move" or "scrape"
    Image::BeU32 mObjectA[3];     // 0x0C: material, size, object type
    Image::BeU32 mObjectB[3];     // 0x18

    [[nodiscard]] CollisionObject A() const { return {mObjectA[0], mObjectA[1], mObjectA[2]}; }
    [[nodiscard]] CollisionObject B() const { return {mObjectB[0], mObjectB[1], mObjectB[2]}; }
};
static_assert(sizeof(CollisionSound) == 36);

[[nodiscard]] inline float QuadraticVolumeScaling(float x, float a, float b, float c) {
    return c + a * x * x + b * x;
}

class AudioCollisionDatabase {
public:
    void Init();
    void DeInit() {}
    // A table of any size but 4 + 36 N bytes is empty.
    void RegisterData(const void* data, std::uint32_t size);
    void UnRegisterData();
    // Against the world: by object type, then size and material, then material.
    [[nodiscard]] const CollisionSound* Find(const CollisionObject& obj, std::uint32_t key) const;
    // A pair of objects: six searches from the most to the least specific.
    [[nodiscard]] const CollisionSound* Find(const CollisionObject& a, const CollisionObject& b,
                                             std::uint32_t key) const;
    [[nodiscard]] std::uint32_t Count() const { return mSoundDataItemCount; }

private:
    template <class Match>
    [[nodiscard]] const CollisionSound* Search(std::uint32_t key, Match match) const;

    std::uint32_t mSoundDataItemCount = 0;
    const CollisionSound* mpSoundDataFirstItem = nullptr;
    std::uint32_t mNoZtValue = 0;
    bool mHasSFXHandler = false;
};

struct AudioCollisionMessage {
    AudioCollisionInfo m_CollisionInfo;
    bool m_bPlayerAction = false;
};

// A ring of six reports.
class AudioCollisionQueue {
public:
    static constexpr int kSize = 6;

    void Init() { Clear(); }
    void Clear();
    void PushNewMessage(const AudioCollisionInfo& info, bool on);
    [[nodiscard]] AudioCollisionMessage& PeekNextMessage() { return m_Queue[static_cast<std::size_t>(mHead)]; }
    AudioCollisionMessage& PopNextMessage();
    [[nodiscard]] bool IdExistsInQueue(std::uint32_t id) const;
    [[nodiscard]] int Size() const { return m_QueueSize; }

private:
    int m_QueueSize = 0;
    std::array<AudioCollisionMessage, kSize> m_Queue{};
    int mHead = 0;
};

struct AudioCollisionEmitter {
    audio::IEmitter* mpEmitter = nullptr;
    std::uint32_t mMyId = 0;
    std::uint32_t mOtherId = 0;
    std::uint32_t mStartTime = 0;
};

class AudioCollisionPlayer {
public:
    static constexpr int kEmitters = 10;
    static constexpr std::uint32_t kRepeatMs = 300;

    ~AudioCollisionPlayer() { DeInit(); }
    void Init();
    void DeInit();
    bool Play(std::uint32_t myId, std::uint32_t otherId, std::uint32_t category, std::uint32_t event, float volume,
              const cVector& position);
    void Stop(std::uint32_t myId, std::uint32_t otherId);
    [[nodiscard]] AudioCollisionEmitter* GetFreeEmitter();
    [[nodiscard]] AudioCollisionEmitter* FindSameIdEmitter(std::uint32_t myId, std::uint32_t otherId);
    [[nodiscard]] int GetNumCollisions() const;

private:
    std::array<AudioCollisionEmitter, kEmitters> mEmitterPool{};
};

struct ScrapePlayInfo {
    Hybrid* pMyHybrid = nullptr;
    std::uint32_t myID = 0, otherID = 0, playCategory = 0, playEvent = 0;
    float playVolume = 0.0f;
    cVector scrapePosition{0.0f, 0.0f, 0.0f, 1.0f};
};

struct AudioScrapeEmitter {
    static constexpr std::uint32_t kHeldMs = 1000;

    audio::IEmitter* mpEmitter = nullptr;
    Hybrid* mpMyHybrid = nullptr;
    std::uint32_t mScrapeTime = 0;
    std::uint32_t mMyId = 0;
    std::uint32_t mOtherId = 0;
    bool mbTriggered = false;

    // Busy: sounding, or held and not yet a second old.
    [[nodiscard]] bool IsPlaying() const;
    void SimUpdate();
};

class AudioScrapePlayer {
public:
    static constexpr int kEmitters = 3;
    static constexpr std::int32_t kLeftAloneMs = 300;

    ~AudioScrapePlayer() { DeInit(); }
    void Init();
    void DeInit();
    void Play(const ScrapePlayInfo& info);
    // timeMs: the clock the audio module passes, compared with the simulation times as they are.
    void SimUpdate(std::uint32_t timeMs);
    [[nodiscard]] AudioScrapeEmitter* GetFreeEmitter();
    [[nodiscard]] AudioScrapeEmitter* FindSameIdEmitter(std::uint32_t myId, std::uint32_t otherId);
    [[nodiscard]] const AudioScrapeEmitter& Slot(int i) const { return mEmitterPool[static_cast<std::size_t>(i)]; }

private:
    std::array<AudioScrapeEmitter, kEmitters> mEmitterPool{};
};

class AudioCollisionManagerImpl final : public AudioCollisionManager {
public:
    static constexpr std::uint32_t kSameObjectMs = 20;

    void Init();
    void DeInit();
    void SimUpdate(std::uint32_t timeMs);
    void Notify(AudioCollisionInfo* info, bool on) override;
    void ProcessCollisions(const AudioCollisionInfo& info, bool on);
    void PlayWorldSound(const AudioCollisionInfo& info, std::uint32_t key);
    void PlayObjectSound(const AudioCollisionInfo& info, std::uint32_t key);
    void PlayWorldScrape(const AudioCollisionInfo& info, std::uint32_t key);
    void Stop(const AudioCollisionInfo& info) { mCollisionPlayer.Stop(info.mMyId, info.mOtherId); }

    [[nodiscard]] AudioCollisionDatabase& Database() { return mDatabase; }
    [[nodiscard]] AudioCollisionPlayer& Player() { return mCollisionPlayer; }
    [[nodiscard]] AudioScrapePlayer& Scrapes() { return mScrapePlayer; }
    [[nodiscard]] AudioCollisionQueue& Queue() { return mAudioCollisionQueue; }

private:
    AudioCollisionDatabase mDatabase;
    AudioCollisionPlayer mCollisionPlayer;
    AudioScrapePlayer mScrapePlayer;
    std::uint32_t mObjectHasHitWorld = 0, mObjectMove = 0, mScrape = 0, mFindImpact = 0, mFindMove = 0;
    AudioCollisionQueue mAudioCollisionQueue;
};

// "CAD" assets: each loaded table replaces the manager's; unloading any empties it.
class AudioCollisionResourceHandler final : public cVoskAssetHandler {
public:
    explicit AudioCollisionResourceHandler(AudioCollisionManagerImpl& manager) : mManager(manager) {}
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mManager.Database().RegisterData(data, size);
        return true;
    }
    bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) override {
        mManager.Database().UnRegisterData();
        return true;
    }

private:
    AudioCollisionManagerImpl& mManager;
};
