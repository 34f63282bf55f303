/*
 * Turns collision reports into sounds. Notify queues a report, or handles a scrape at once;
 * SimUpdate empties the queue, looks up a category and event by the objects' material, size and
 * type, and plays them on a pooled emitter. Impacts and moves go to the collision player, scrapes
 * to the scrape player, which holds a sound until its object moves. Init must run before the first
 * report, since it makes the emitters and the hashes that reports are compared with, and without a
 * registered sound table no lookup finds anything.
 */
#include "audio/game/collision_audio.h"

#include <algorithm>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "framework/clocks/clocks.h"

namespace {

// Three ticks make a millisecond, so 900 ticks give 300.
std::uint32_t CollisionNowMs() {
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3);
}

std::uint32_t CollisionHash(const char* name) {
    return audio::helper::MakeHash(name);
}

// The object type is not compared, so two kinds of object of one size and material count as alike.
bool SameSizeAndMaterial(const CollisionObject& record, const CollisionObject& obj) {
    return record.mSize == obj.mSize && record.mMaterial == obj.mMaterial;
}

// Rounds to the nearest whole number for volumes of 0 and up: 41.5 becomes 42, 41.4 becomes 41.
int RoundedVolume(float volume) {
    return static_cast<int>(volume + 0.5f);
}

// The reports are not copyable (their references register with the hybrids): each field is taken over.
void CopyCollisionInfo(AudioCollisionInfo& to, const AudioCollisionInfo& from) {
    to.mObjectMaterial = from.mObjectMaterial;
    to.mObjectSize = from.mObjectSize;
    to.mObjectType = from.mObjectType;
    to.mXObjectPos = from.mXObjectPos;
    to.mYObjectPos = from.mYObjectPos;
    to.mZObjectPos = from.mZObjectPos;
    to.mWObjectPos = from.mWObjectPos;
    to.mCollisionNormal = from.mCollisionNormal;
    to.mMySpeed = from.mMySpeed;
    to.mMyId = from.mMyId;
    to.mOtherId = from.mOtherId;
    to.mMyHybridRef.Register(from.mMyHybridRef);
    to.mOtherHybridRef.Register(from.mOtherHybridRef);
    to.mTimeFromLastCollision = from.mTimeFromLastCollision;
}

CollisionObject ReportingObject(const AudioCollisionInfo& info) {
    return {info.mObjectMaterial, info.mObjectSize, info.mObjectType};
}

cVector ContactPosition(const AudioCollisionInfo& info) {
    return cVector(info.mXObjectPos, info.mYObjectPos, info.mZObjectPos, info.mWObjectPos);
}

// The emitters are reused, so category and position are set before the event starts; otherwise it
// would begin with those of the previous sound.
void StartOnEmitter(audio::IEmitter& emitter, std::uint32_t category, std::uint32_t event, float volume,
                    const cVector& position) {
    emitter.AttachResource(audio::ResourceId{category});
    emitter.SetPos(position);
    emitter.PlayEvent(event);
    emitter.SetVolume(static_cast<float>(RoundedVolume(volume)));
}

}  // namespace

// Whether there is a handler is settled here once, so the audio module has to exist before this
// runs; otherwise later searches come back empty.
void AudioCollisionDatabase::Init() {
    mHasSFXHandler =
        KRELL::Framework::gAudioMain != nullptr && KRELL::Framework::gAudioMain->GetSFXHandler() != nullptr;
    mNoZtValue = CollisionHash("NoValue");
}

// The image is a 4-byte count followed by exactly that many records. Three records need 4 + 3 *
// sizeof(CollisionSound) bytes; a shorter or longer image is refused and leaves the table empty.
void AudioCollisionDatabase::RegisterData(const void* data, std::uint32_t size) {
    mSoundDataItemCount = 0;
    mpSoundDataFirstItem = nullptr;
    if (data == nullptr || size < 4) {
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t count = reinterpret_cast<const Image::BeU32*>(bytes)->Get();
    // Reckoned in 64 bits, so that a count which overflows 32 bits cannot pass for the size.
    if (std::uint64_t{count} * sizeof(CollisionSound) + 4 != size) {
        return;
    }
    mSoundDataItemCount = count;
    // The records are used in place, not copied, so the data has to outlive its registration.
    mpSoundDataFirstItem = reinterpret_cast<const CollisionSound*>(bytes + 4);
}

void AudioCollisionDatabase::UnRegisterData() {
    mSoundDataItemCount = 0;
    mpSoundDataFirstItem = nullptr;
}

// Returns the first matching record with this key, so the order in the data decides between
// equals. A record whose category is not loaded is passed over, which lets a later record, or a
// broader search by the caller, supply the sound.
template <class Match>
const CollisionSound* AudioCollisionDatabase::Search(std::uint32_t key, Match match) const {
    if (!mHasSFXHandler || KRELL::Framework::gAudioMain == nullptr) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < mSoundDataItemCount; ++i) {
        const CollisionSound& record = mpSoundDataFirstItem[i];
        if (record.mCollisionType == key && KRELL::Framework::gAudioMain->IsCategoryLoaded(record.mCategory) &&
            match(record.A(), record.B())) {
            return &record;
        }
    }
    return nullptr;
}

// Looks for the closest description first: the whole object, then size and material, then material
// alone. Only the record's first object counts. A large metal object whose type has no record
// still gets the sound for large metal, and failing that the one for metal.
const CollisionSound* AudioCollisionDatabase::Find(const CollisionObject& obj, std::uint32_t key) const {
    const CollisionSound* found = nullptr;
    // A field that holds the NoValue hash is unset; searching by it would match records that leave
    // it unset too.
    if (obj.mObjectType != mNoZtValue) {
        found = Search(key, [&](const CollisionObject& a, const CollisionObject&) { return a == obj; });
    }
    if (found == nullptr && obj.mSize != mNoZtValue) {
        found =
            Search(key, [&](const CollisionObject& a, const CollisionObject&) { return SameSizeAndMaterial(a, obj); });
    }
    if (found == nullptr && obj.mMaterial != mNoZtValue) {
        found =
            Search(key, [&](const CollisionObject& a, const CollisionObject&) { return a.mMaterial == obj.mMaterial; });
    }
    return found;
}

// Up to six searches run from the most exact to the loosest, and the first hit ends them. Unset
// types or sizes skip the searches that need them: if only a has a type but both have sizes, type
// with type is skipped, type with size is tried first and size with size next.
const CollisionSound* AudioCollisionDatabase::Find(const CollisionObject& a, const CollisionObject& b,
                                                   std::uint32_t key) const {
    const std::uint32_t none = mNoZtValue;
    const bool typeA = a.mObjectType != none, typeB = b.mObjectType != none;
    const bool sizeA = a.mSize != none, sizeB = b.mSize != none;
    // A search that matches either way round tries (a, b) first within each record.
    auto both = [](auto one) {
        return [one](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                     const CollisionObject& y) { return one(ra, rb, x, y) || one(ra, rb, y, x); };
    };
    auto typeSize = [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                       const CollisionObject& y) { return ra == x && SameSizeAndMaterial(rb, y); };
    auto typeMaterial = [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                           const CollisionObject& y) { return ra == x && rb.mMaterial == y.mMaterial; };
    auto sizeMaterial = [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                           const CollisionObject& y) {
        return SameSizeAndMaterial(ra, x) && rb.mMaterial == y.mMaterial;
    };
    const CollisionSound* found = nullptr;
    // Once something is found the remaining calls do nothing, so the order of the calls below is
    // the order of preference.
    auto run = [&](bool skip, auto match) {
        if (found == nullptr && !skip) {
            found =
                Search(key, [&](const CollisionObject& ra, const CollisionObject& rb) { return match(ra, rb, a, b); });
        }
    };
    // Not wrapped in both: the record's first object has to match a and its second b.
    run(!typeA || !typeB, [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                             const CollisionObject& y) { return ra == x && rb == y; });
    run(!typeA && !typeB, both(typeSize));
    run(!sizeA || !sizeB,
        [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x, const CollisionObject& y) {
            return SameSizeAndMaterial(ra, x) && SameSizeAndMaterial(rb, y);
        });
    run(!typeA && !typeB, both(typeMaterial));
    run(!sizeA && !sizeB, both(sizeMaterial));
    // The last resort is not skipped for unset fields and compares the materials as they are.
    run(false, [](const CollisionObject& ra, const CollisionObject& rb, const CollisionObject& x,
                  const CollisionObject& y) { return ra.mMaterial == x.mMaterial && rb.mMaterial == y.mMaterial; });
    return found;
}

void AudioCollisionQueue::Clear() {
    m_QueueSize = 0;
    mHead = 0;
}

// A full queue drops the new report and keeps the older ones. The slot index wraps: with mHead at
// kSize - 1 and one message waiting, the new one goes into slot 0.
void AudioCollisionQueue::PushNewMessage(const AudioCollisionInfo& info, bool on) {
    if (m_QueueSize >= kSize) {
        return;
    }
    AudioCollisionMessage& message = m_Queue[static_cast<std::size_t>((mHead + m_QueueSize) % kSize)];
    CopyCollisionInfo(message.m_CollisionInfo, info);
    message.m_bPlayerAction = on;
    ++m_QueueSize;
}

// Must not be called on an empty queue, as the size would drop below 0. The reference points into
// the ring and holds its message until a later push reuses the slot.
AudioCollisionMessage& AudioCollisionQueue::PopNextMessage() {
    AudioCollisionMessage& message = m_Queue[static_cast<std::size_t>(mHead)];
    mHead = (mHead + 1) % kSize;
    --m_QueueSize;
    return message;
}

bool AudioCollisionQueue::IdExistsInQueue(std::uint32_t id) const {
    for (int i = 0; i < m_QueueSize; ++i) {
        if (m_Queue[static_cast<std::size_t>((mHead + i) % kSize)].m_CollisionInfo.mMyId == id) {
            return true;
        }
    }
    return false;
}

void AudioCollisionPlayer::Init() {
    for (AudioCollisionEmitter& slot : mEmitterPool) {
        slot = {};
        // Made once and reused for one sound after another until DeInit. A slot whose emitter is
        // null is passed over by GetFreeEmitter.
        slot.mpEmitter = audio::helper::CreateSFXEmitter(0);
    }
}

void AudioCollisionPlayer::DeInit() {
    for (AudioCollisionEmitter& slot : mEmitterPool) {
        audio::helper::RemoveEmitter(slot.mpEmitter);
        slot = {};
    }
}

// Answers false when the pair was started less than kRepeatMs ago and still sounds, or when no
// emitter is free; a playing sound is not cut off for a new one.
bool AudioCollisionPlayer::Play(std::uint32_t myId, std::uint32_t otherId, std::uint32_t category, std::uint32_t event,
                                float volume, const cVector& position) {
    if (FindSameIdEmitter(myId, otherId) != nullptr) {
        return false;  // the same pair again, too soon
    }
    AudioCollisionEmitter* slot = GetFreeEmitter();
    if (slot == nullptr) {
        return false;
    }
    slot->mStartTime = CollisionNowMs();
    slot->mMyId = myId;
    slot->mOtherId = otherId;
    StartOnEmitter(*slot->mpEmitter, category, event, volume, position);
    return true;
}

// The ids have to be in the order given to Play. The loop goes on after a hit, because a pair can
// sound on several emitters once kRepeatMs has passed.
void AudioCollisionPlayer::Stop(std::uint32_t myId, std::uint32_t otherId) {
    for (AudioCollisionEmitter& slot : mEmitterPool) {
        if (slot.mMyId == myId && slot.mOtherId == otherId && slot.mpEmitter != nullptr &&
            slot.mpEmitter->IsPlaying()) {
            slot.mpEmitter->Stop();
        }
    }
}

AudioCollisionEmitter* AudioCollisionPlayer::GetFreeEmitter() {
    for (AudioCollisionEmitter& slot : mEmitterPool) {
        if (slot.mpEmitter != nullptr && !slot.mpEmitter->IsPlaying()) {
            return &slot;
        }
    }
    return nullptr;
}

// Finds the pair in either order: (7, 9) also finds (9, 7). After kRepeatMs an emitter no longer
// counts, even if it still plays.
AudioCollisionEmitter* AudioCollisionPlayer::FindSameIdEmitter(std::uint32_t myId, std::uint32_t otherId) {
    const std::uint32_t now = CollisionNowMs();
    for (AudioCollisionEmitter& slot : mEmitterPool) {
        const bool pair =
            (slot.mMyId == myId && slot.mOtherId == otherId) || (slot.mMyId == otherId && slot.mOtherId == myId);
        if (pair && slot.mpEmitter != nullptr && slot.mpEmitter->IsPlaying() && now - slot.mStartTime < kRepeatMs) {
            return &slot;
        }
    }
    return nullptr;
}

int AudioCollisionPlayer::GetNumCollisions() const {
    return static_cast<int>(std::count_if(mEmitterPool.begin(), mEmitterPool.end(), [](const AudioCollisionEmitter& s) {
        return s.mpEmitter != nullptr && s.mpEmitter->IsPlaying();
    }));
}

// An untriggered scrape also counts as playing for kHeldMs after its start, so GetFreeEmitter does
// not give its slot away while it waits for movement.
bool AudioScrapeEmitter::IsPlaying() const {
    if (mpEmitter != nullptr && mpEmitter->IsPlaying()) {
        return true;
    }
    return !mbTriggered && CollisionNowMs() - mScrapeTime < kHeldMs;
}

// Follows the object and judges its motion; the caller has checked that the emitter exists. Speeds
// are compared squared, which saves the roots: 0.09 stands for a speed of 0.3, 0.36 for 0.6 and
// 4.0 for a spin of 2.
void AudioScrapeEmitter::SimUpdate() {
    if (mpMyHybrid == nullptr) {
        return;
    }
    mpEmitter->SetPos(mpMyHybrid->mPosition.wa);
    // Both stay zero when the hybrid has no physics plugin, which counts as standing still.
    cVector v(0.0f, 0.0f, 0.0f, 0.0f);
    cVector w(0.0f, 0.0f, 0.0f, 0.0f);
    if (auto* physics = static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(mpMyHybrid, PluginPhysics::kEnum))) {
        physics->GetLinearVelocity(v);
        physics->GetAngularVelocity(w);
    }
    const float speed2 = v.x * v.x + v.y * v.y + v.z * v.z;
    const float spin2 = w.x * w.x + w.y * w.y + w.z * w.z;
    if (!mbTriggered) {
        if (speed2 > 0.09f) {
            mpEmitter->UnPause();
            mbTriggered = true;
        } else if (CollisionNowMs() - mScrapeTime > kHeldMs) {
            mpEmitter->Stop();  // never got going
        }
        return;
    }
    // A fast spin ends the scrape even while the object moves quickly.
    if (spin2 > 4.0f) {
        mpEmitter->Stop();
        mbTriggered = false;
    }
    if (speed2 < 0.36f) {
        mpEmitter->Stop();
        mbTriggered = false;
    }
}

void AudioScrapePlayer::Init() {
    for (AudioScrapeEmitter& slot : mEmitterPool) {
        slot = {};
        slot.mpEmitter = audio::helper::CreateSFXEmitter(0);
    }
}

void AudioScrapePlayer::DeInit() {
    for (AudioScrapeEmitter& slot : mEmitterPool) {
        audio::helper::RemoveEmitter(slot.mpEmitter);
        slot = {};
    }
}

void AudioScrapePlayer::Play(const ScrapePlayInfo& info) {
    // There is no time limit here as there is for impacts: while the pair's emitter plays, new
    // reports of it are ignored.
    if (FindSameIdEmitter(info.myID, info.otherID) != nullptr) {
        return;  // that pair scrapes already
    }
    AudioScrapeEmitter* slot = GetFreeEmitter();
    if (slot == nullptr) {
        return;
    }
    slot->mpMyHybrid = info.pMyHybrid;
    slot->mScrapeTime = CollisionNowMs();
    slot->mMyId = info.myID;
    slot->mOtherId = info.otherID;
    // A scrape whose sound ran out by itself leaves this true, and the new one would then skip the
    // wait for movement.
    slot->mbTriggered = false;
    StartOnEmitter(*slot->mpEmitter, info.playCategory, info.playEvent, info.playVolume, info.scrapePosition);
    slot->mpEmitter->Pause();  // held until the object moves
}

void AudioScrapePlayer::SimUpdate(std::uint32_t timeMs) {
    for (AudioScrapeEmitter& slot : mEmitterPool) {
        if (slot.mpEmitter == nullptr) {
            return;
        }
        // timeMs has to be on the same clock as mScrapeTime. The difference is taken as signed, so
        // a start 10 ms after timeMs gives -10 and not a huge number.
        if (slot.mpEmitter->IsPlaying() && static_cast<std::int32_t>(timeMs - slot.mScrapeTime) > kLeftAloneMs) {
            slot.SimUpdate();
        }
    }
}

AudioScrapeEmitter* AudioScrapePlayer::GetFreeEmitter() {
    for (AudioScrapeEmitter& slot : mEmitterPool) {
        if (slot.mpEmitter != nullptr && !slot.IsPlaying()) {
            return &slot;
        }
    }
    return nullptr;
}

AudioScrapeEmitter* AudioScrapePlayer::FindSameIdEmitter(std::uint32_t myId, std::uint32_t otherId) {
    for (AudioScrapeEmitter& slot : mEmitterPool) {
        const bool pair =
            (slot.mMyId == myId && slot.mOtherId == otherId) || (slot.mMyId == otherId && slot.mOtherId == myId);
        if (pair && slot.mpEmitter != nullptr && slot.mpEmitter->IsPlaying()) {
            return &slot;
        }
    }
    return nullptr;
}

void AudioCollisionManagerImpl::Init() {
    mCollisionPlayer.Init();
    mScrapePlayer.Init();
    mDatabase.Init();
    mAudioCollisionQueue.Init();
    // This hash, mObjectMove and mScrape are looked for in a report's mOtherId, where they name a
    // kind of event; mFindImpact, mFindMove and mScrape are the keys matched with a record's
    // collision type.
    mObjectHasHitWorld = CollisionHash("HasHitWorld");
    mObjectMove = CollisionHash("ObjectMove");
    mFindImpact = CollisionHash("impact");
    mFindMove = CollisionHash("move");
    mScrape = CollisionHash("scrape");
}

void AudioCollisionManagerImpl::DeInit() {
    mDatabase.DeInit();
    mScrapePlayer.DeInit();
    mCollisionPlayer.DeInit();
    mAudioCollisionQueue.Clear();
}

void AudioCollisionManagerImpl::Notify(AudioCollisionInfo* info, bool on) {
    if (info == nullptr) {
        return;
    }
    if (info->mOtherId == mScrape) {
        ProcessCollisions(*info, on);
        return;
    }
    // Within kSameObjectMs one waiting report per object is enough, whatever it hit; a longer gap
    // lets another in.
    if (mAudioCollisionQueue.IdExistsInQueue(info->mMyId) && info->mTimeFromLastCollision <= kSameObjectMs) {
        return;
    }
    mAudioCollisionQueue.PushNewMessage(*info, on);
}

void AudioCollisionManagerImpl::SimUpdate(std::uint32_t timeMs) {
    // The size is read once, so a report queued during the loop would wait for the next update.
    for (int n = mAudioCollisionQueue.Size(); n > 0; --n) {
        const AudioCollisionMessage& message = mAudioCollisionQueue.PopNextMessage();
        ProcessCollisions(message.m_CollisionInfo, message.m_bPlayerAction);
    }
    mScrapePlayer.SimUpdate(timeMs);
}

// mOtherId picks the handling. With on false, impacts are ignored and a move is stopped, while a
// scrape plays whatever on says.
void AudioCollisionManagerImpl::ProcessCollisions(const AudioCollisionInfo& info, bool on) {
    if (info.mOtherId == mObjectHasHitWorld) {
        if (on) {
            PlayWorldSound(info, mFindImpact);
        }
    } else if (info.mOtherId == mObjectMove) {
        if (on) {
            PlayWorldSound(info, mFindMove);
        } else {
            Stop(info);
        }
    } else if (info.mOtherId == mScrape) {
        PlayWorldScrape(info, mScrape);
    } else if (on) {
        PlayObjectSound(info, mFindImpact);
    }
}

void AudioCollisionManagerImpl::PlayWorldSound(const AudioCollisionInfo& info, std::uint32_t key) {
    const CollisionSound* entry = mDatabase.Find(ReportingObject(info), key);
    if (entry == nullptr) {
        return;
    }
    // A speed of 3 gives 60 here but 12 in PlayObjectSound, so the two scalings work on different
    // ranges. The result is held within 0 to 100.
    const float x = 20.0f * info.mMySpeed;
    const float volume = std::clamp(QuadraticVolumeScaling(x, 0.15f, 0.0f, 0.1f), 0.0f, 100.0f);
    (void)mCollisionPlayer.Play(info.mMyId, info.mOtherId, entry->mCategory, entry->mEvent, volume,
                                ContactPosition(info));
}

void AudioCollisionManagerImpl::PlayObjectSound(const AudioCollisionInfo& info, std::uint32_t key) {
    // Stays zero when the other hybrid is gone or has no collision audio plugin; the search is
    // made all the same.
    CollisionObject other{0, 0, 0};
    if (Hybrid* hybrid = info.mOtherHybridRef.GetHybrid()) {
        if (auto* plugin =
                static_cast<PluginCollisionAudio*>(gHybridManager.GetpPlugin(hybrid, PluginCollisionAudio::kEnum))) {
            other = ReportingObject(plugin->mCollisionInfo);
        }
    }
    const CollisionSound* entry = mDatabase.Find(ReportingObject(info), other, key);
    if (entry == nullptr) {
        return;
    }
    const float x = 4.0f * info.mMySpeed;
    const float volume = std::min(QuadraticVolumeScaling(x, 0.1f, 0.0f, 0.1f), 100.0f);
    (void)mCollisionPlayer.Play(info.mMyId, info.mOtherId, entry->mCategory, entry->mEvent, volume,
                                ContactPosition(info));
}

void AudioCollisionManagerImpl::PlayWorldScrape(const AudioCollisionInfo& info, std::uint32_t key) {
    const CollisionSound* entry = mDatabase.Find(ReportingObject(info), key);
    if (entry == nullptr) {
        return;
    }
    ScrapePlayInfo scrape;
    scrape.pMyHybrid = info.mMyHybridRef.GetHybrid();
    scrape.myID = info.mMyId;
    scrape.otherID = info.mOtherId;
    scrape.playCategory = entry->mCategory;
    scrape.playEvent = entry->mEvent;
    // Starts from 20 at speed 0; a speed of 1.5 gives 50 and a speed of 4 gives 100.
    scrape.playVolume = 20.0f * (1.0f + info.mMySpeed);
    scrape.scrapePosition = ContactPosition(info);
    mScrapePlayer.Play(scrape);
}
