/*
 * Turns queued animation-sound messages into playing emitters. Init opens the mailbox, creates one
 * emitter for each pool slot and fills the remapper; SimUpdate then drains the mailbox and sends
 * each message of the right class to Trigger. Trigger rewrites the message's category for the
 * ground, takes an idle slot and plays the event at the message's position. DeInit undoes Init and
 * is also run by the destructor.
 */
#include "audio/game/qrt_audio_manager.h"

#include <initializer_list>

#include "entities/entity_audio.h"
#include "foundation/hash/fnv.h"

namespace {

std::uint32_t QRTHash(const char* name) {
    return audio::SoundNameHash(name);
}

// The sound-name hash carried on over more text: the hash of a name followed by that text.
std::uint32_t QRTContinueHash(std::uint32_t h, const char* text) {
    for (; *text != '\0'; ++text) {
        char c = *text;
        // Folds ASCII capitals to lower case by adding 32: 'A' is 65 and becomes 97. Other bytes
        // pass unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
        // Multiplying before the xor is the FNV-1 order; swapping the two steps gives different
        // hashes.
        h *= Hash::kFnvPrime;
        // The character is sign-extended, so a byte of 0x80 or above also flips the upper 24 bits.
        h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return h;
}

struct QRTRemap {
    // An initializer_list does not own its elements, so these rows are for use inside the function
    // that declares them.
    std::initializer_list<std::uint32_t> mSurfaces;
    const char* mObjectType;  // or null
    const char* mCategory;
};

struct QRTRemapList {
    const char* mBase;
    std::initializer_list<QRTRemap> mPairs;
};

void AddQRTRemaps(audio::CatMultiTypeRemapper& remapper) {
    using namespace QRTFootsteps;
    const QRTRemapList lists[] = {
        {kStone,
         {{{1, 2, 3}, nullptr, kWood},
          {{8}, nullptr, kStone},
          {{12}, nullptr, kCarpet},
          {{18}, nullptr, kLedge},
          {{5, 6}, nullptr, kForest},
          {{15}, nullptr, kGravel},
          {{11}, nullptr, kTiles},
          {{7}, nullptr, kSwamp},
          {{10}, nullptr, kParquet},
          {{19}, nullptr, kMetal},
          {{}, "wood", kWood},
          {{}, "stone", kStone},
          {{}, "carpet", kCarpet},
          {{}, "brick", kLedge}}},
        {kStairs,
         {{{8}, nullptr, kStairs}, {{1, 2, 3}, nullptr, kWood}, {{12}, nullptr, kCarpet}, {{18}, nullptr, kLedge}}},
        {kSlide, {{{8}, nullptr, kPipeSlide}, {{19}, nullptr, kPipeSlideIron}}},
    };
    for (const QRTRemapList& list : lists) {
        // Each list gets its own base category, so the same surface can lead to different sounds:
        // 8 gives kStairs under kStairs and kPipeSlide under kSlide.
        audio::CatTypeRemapper* base = remapper.CreateNewBaseCategory(QRTHash(list.mBase));
        if (base == nullptr) {
            continue;
        }
        for (const QRTRemap& pair : list.mPairs) {
            for (const std::uint32_t surface : pair.mSurfaces) {
                base->SetRemapCategory(surface, QRTHash(pair.mCategory));
            }
            if (pair.mObjectType != nullptr) {
                // Object-type hashes go into the same key space as surface numbers, which is why
                // DoRemappings can look up either with one key.
                base->SetRemapCategory(QRTHash(pair.mObjectType), QRTHash(pair.mCategory));
            }
        }
    }
}

}  // namespace

void QRTAudioManagerImpl::Init() {
    mhMailbox.Create();
    (void)mhMailbox.Init(&QRTAudioManager::smMailbox, true, false);
    for (QRTAudioEmitter& slot : mEmitterPool) {
        slot = {};
        slot.mpEmitter = audio::helper::CreateSFXEmitter(0);
    }
    mSurfaceRemapper = {};
    AddQRTRemaps(mSurfaceRemapper);
    mbInitialised = true;
}

void QRTAudioManagerImpl::DeInit() {
    // Makes a second call harmless, such as the destructor's after an explicit DeInit.
    if (!mbInitialised) {
        return;
    }
    for (QRTAudioEmitter& slot : mEmitterPool) {
        // The emitter is removed before the slot is cleared, because the slot holds the pointer to
        // it.
        audio::helper::RemoveEmitter(slot.mpEmitter);
        slot = {};
    }
    (void)mhMailbox.Deinit();
    mhMailbox.Destroy();
    mbInitialised = false;
}

void QRTAudioManagerImpl::SimUpdate() {
    for (cMailMessage* message = mhMailbox.GetMail(); message != nullptr; message = mhMailbox.GetMail()) {
        if (message->muID == cQRTAudioMailMessage::suMailMessageClassID) {
            Trigger(*static_cast<cQRTAudioMailMessage*>(message));
        }
        mhMailbox.SetMailAsReadAndDelete();
    }
}

void QRTAudioManagerImpl::Trigger(cQRTAudioMailMessage& message) {
    // Must come first: it rewrites m_CategoryId, which is attached to the emitter below.
    DoRemappings(message);
    QRTAudioEmitter* slot = GetFreeEmitter();
    if (slot == nullptr) {
        return;  // nothing is stolen
    }
    slot->mCharacterId = message.m_CharacterId;
    slot->mEventId = message.m_EventId;
    slot->mpEmitter->AttachResource(audio::ResourceId{message.m_CategoryId});
    const cVector& at = message.m_Position.wa;
    slot->mpEmitter->SetPos(cVector(at.x, at.y, at.z, 1.0f));
    slot->mpEmitter->PlayEvent(message.m_EventId);
}

void QRTAudioManagerImpl::DoRemappings(cQRTAudioMailMessage& message) {
    // A surface of 0 means none was reported, and the object type takes its place; any other
    // surface wins over the object type.
    const std::uint32_t key = message.m_SurfaceId != 0 ? message.m_SurfaceId : message.m_ObjectType;
    std::uint32_t category = message.m_CategoryId;
    if (mSurfaceRemapper.RemapCategory(category, static_cast<int>(key)) && !message.m_PlayerCharacter) {
        // The suffix is added only after a successful remap, so a category without one sounds the
        // same for every character. A non-player on surface 1 in kStone gets the hash of kWood
        // followed by "_npc".
        category = QRTContinueHash(category, "_npc");
    }
    message.m_CategoryId = category;
}

// Returns the first idle slot without reserving it; the slot counts as busy only once its emitter
// is playing. Null means that no slot is free.
QRTAudioEmitter* QRTAudioManagerImpl::GetFreeEmitter() {
    for (QRTAudioEmitter& slot : mEmitterPool) {
        if (slot.mpEmitter != nullptr && !slot.mpEmitter->IsPlaying()) {
            return &slot;
        }
    }
    return nullptr;
}
