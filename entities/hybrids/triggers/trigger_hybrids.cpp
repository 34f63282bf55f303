/*
 * Turns the enter, exit and inside messages of a trigger box into sounds, effect switches and the
 * current location. On each update a trigger runs its plug-ins and then drains its mailbox, which
 * passes every trigger message to the concrete type. The audio type mails the hash of a line to
 * five mailboxes, and the effect type switches a target found by GUID. The location type also
 * keeps a static list ordered by string id, and its instances share which location is current and
 * which was entered last. The tables at the end describe the three types to the hybrid system.
 */
#include "entities/hybrids/triggers/trigger_hybrids.h"

#include <cstddef>
#include <cstring>

#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/audio/audio_mail_message.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/rfw/plugin_pyra.h"
#include "foundation/hash/elf_hash.h"
#include "framework/mail/post_office.h"

namespace {

// 0 stands for no line, and the OnThing handlers test for it before they send.
[[nodiscard]] std::uint32_t LineHash(const char* name) {
    return name != nullptr ? audio::helper::MakeHash(name) : 0u;
}

// Cut to size - 1 characters and always terminated.
void CopyName(char* out, std::size_t size, const char* in) {
    if (in == nullptr) {
        out[0] = '\0';
        return;
    }
    std::strncpy(out, in, size - 1);
    out[size - 1] = '\0';
}

}  // namespace

void cHybridMailboxTrigger::Create() {
    Hybrid::Create();
    m_MailBox.Create();
    m_MailBox.Init();
}

void cHybridMailboxTrigger::Destroy() {
    m_MailBox.Deinit();
    m_MailBox.Destroy();
}

// Empties the mailbox. The class id is tested first because the cast itself checks nothing, and
// mail of other classes is dropped. Each mail is deleted once its handler returns, so a handler
// must not keep the reference.
void cHybridMailboxTrigger::DrainMailbox() {
    while (const cMailMessage* mail = m_MailBox.GetMail()) {
        if (mail->muID == cTriggerMessage::suMailMessageClassID) {
            OnTriggerMessage(*static_cast<const cTriggerMessage*>(mail));
        }
        m_MailBox.SetMailAsReadAndDelete();
    }
}

bool cHybridAudioTrigger::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* audio = static_cast<const HybridSeedAudioTrigger*>(seed);
    m_AudioTriggerAttributes.m_LineOnEnterId = LineHash(audio->mLineOnEnter);
    m_AudioTriggerAttributes.m_LineOnExitId = LineHash(audio->mLineOnExit);
    m_AudioTriggerAttributes.m_LineOnInsideId = LineHash(audio->mLineOnInside);
    // Each mailbox is looked up once, at the first Init of an audio trigger, and the result is
    // shared by the later ones. The mailboxes therefore have to exist by then.
    static cMailbox* const sfx = cPostOffice::GetMailboxByName("AudioSFX");
    static cMailbox* const music = cPostOffice::GetMailboxByName("Music");
    static cMailbox* const reverb = cPostOffice::GetMailboxByName("AudioReverb");
    static cMailbox* const ambience = cPostOffice::GetMailboxByName("Ambience");
    static cMailbox* const mixer = cPostOffice::GetMailboxByName("AudioMixer");
    cMailbox* const mailboxes[kHandleCount] = {sfx, music, reverb, ambience, mixer};
    // Every handle is created, found mailbox or not, so that DeInit can treat them all alike.
    for (std::size_t i = 0; i < kHandleCount; ++i) {
        m_Handles[i].Create();
        if (mailboxes[i] != nullptr) {
            m_Handles[i].Init(mailboxes[i], false, true);
        }
    }
    return result;
}

int cHybridAudioTrigger::DeInit() {
    for (cMailboxHandle& handle : m_Handles) {
        handle.Deinit();
        handle.Destroy();
    }
    return Hybrid::DeInit();
}

void cHybridAudioTrigger::SimUpdate(const cTime& time) {
    // The plug-ins go first, so a message that they put in the mailbox is handled in this same
    // update.
    PluginsUpdate(time);
    DrainMailbox();
}

void cHybridAudioTrigger::OnTriggerMessage(const cTriggerMessage& message) {
    // A local reference is held while the handler runs. Each case has to reach the UnRegister at
    // the end, so none may return early.
    HybridRef ref;
    ref.Register(message.m_HybridRef);
    switch (message.m_MessageType) {
        case ENTER:
            OnThingEnter(ref);
            break;
        case EXIT:
            OnThingExit(ref);
            break;
        case INSIDE:
            OnThingInside(ref);
            break;
        default:
            break;
    }
    ref.UnRegister();
}

// Each mailbox gets a message of its own, as SendMail hands the body over. If no message can be
// had for one, the loop still goes on to the others.
void cHybridAudioTrigger::Send(std::uint32_t id) {
    for (cMailboxHandle& handle : m_Handles) {
        // A handle without a mailbox would drop the body unfreed, so none is made for it.
        if (handle.mpMailbox == nullptr) {
            continue;
        }
        if (cAudioMailMessage* message = cAudioMailMessage::CreateNewMessage()) {
            message->m_MessageId = id;
            handle.SendMail(message);
        }
    }
}

void cHybridAudioTrigger::OnThingEnter(const HybridRef& /*ref*/) {
    const std::uint32_t id = m_AudioTriggerAttributes.m_LineOnEnterId;
    if (id == 0) {
        return;
    }
    Send(id);
    if (gAudioManager.mpMusicConductor != nullptr) {
        gAudioManager.mpMusicConductor->ExitedTrigger(id);
    }
}

void cHybridAudioTrigger::OnThingExit(const HybridRef& /*ref*/) {
    const std::uint32_t id = m_AudioTriggerAttributes.m_LineOnExitId;
    // An unnamed line has id 0: nothing is mailed and the music conductor is not told.
    if (id == 0) {
        return;
    }
    Send(id);
    if (gAudioManager.mpMusicConductor != nullptr) {
        gAudioManager.mpMusicConductor->ExitedTrigger(id);
    }
}

// Sends again for every inside message, and leaves the music conductor out of it.
void cHybridAudioTrigger::OnThingInside(const HybridRef& /*ref*/) {
    if (m_AudioTriggerAttributes.m_LineOnInsideId != 0) {
        Send(m_AudioTriggerAttributes.m_LineOnInsideId);
    }
}

bool cHybridPyraEffectTrigger::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* effect = static_cast<const HybridSeedPyraEffectTrigger*>(seed);
    m_PyraEffectGuid = effect->mPyraEffect;
    m_TriggerState = effect->mTriggerState;
    m_Action = effect->mAction;
    return result;
}

void cHybridPyraEffectTrigger::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    DrainMailbox();
}

// m_TriggerState picks which messages count and m_Action which way to switch. With ENTER or EXIT
// only that one message acts. With INSIDE the effect lasts for the stay: for ON, entering turns it
// on and leaving turns it off, and for OFF the two are swapped. A message of type INSIDE never
// acts, and neither does a trigger state outside the three.
void cHybridPyraEffectTrigger::Action(std::uint32_t type) const {
    bool act = false;
    bool on = false;
    switch (m_TriggerState) {
        case ENTER:
            act = type == ENTER;
            on = m_Action == OnOff::ON;
            break;
        case EXIT:
            act = type == EXIT;
            on = m_Action == OnOff::ON;
            break;
        case INSIDE:
            act = type == ENTER || type == EXIT;
            on = type == ENTER ? m_Action == OnOff::ON : m_Action == OnOff::OFF;
            break;
        default:
            break;
    }
    if (!act) {
        return;
    }
    // Any target with an effect plug-in is switched; its sound plays from this trigger.
    Hybrid* target = gHybridManager.GetpHybridFromGUID(m_PyraEffectGuid.m_Data);
    auto* pyra = static_cast<PluginPyra*>(gHybridManager.GetpPlugin(target, PluginPyra::kEnum));
    if (pyra == nullptr) {
        return;
    }
    if (!on) {
        pyra->TurnOff();
        return;
    }
    pyra->TurnOn();
    if (auto* audio = static_cast<PluginAudio*>(gHybridManager.GetpPlugin(target, PluginAudio::kEnum))) {
        // The plug-in gets the address of this trigger's position, not a copy, and is given it
        // before Play.
        audio->mpPosition = &mPosition.wa;
        audio->Play();
    }
}

// Both flags start at 1, so a location notifies and counts as a map location unless its seed is
// changed.
void HybridSeedLocationTrigger_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    auto* location = static_cast<HybridSeedLocationTrigger*>(seed);
    location->m_LocationStringId = "";
    location->m_ShowNotifier = 1;
    location->m_IsMapLocation = 1;
    location->m_MapPosition = cHybridLocationTrigger::DEFAULT_POSITION;
}

void cHybridLocationTrigger::CopyStringId(const char* id) {
    CopyName(m_LocationStringId, kStringIdSize, id);
}

bool cHybridLocationTrigger::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* location = static_cast<const HybridSeedLocationTrigger*>(seed);
    CopyStringId(location->m_LocationStringId);
    m_ShowNotifier = location->m_ShowNotifier != 0;
    m_IsMapLocation = location->m_IsMapLocation != 0;
    m_MapPosition = location->m_MapPosition;
    m_IsTweaked = 0;
    m_pNextLocationTrigger = m_pPrevLocationTrigger = nullptr;
    // Comes after the id, the map flag and the links are set, because the list is ordered by the
    // id, a clash of ids is settled by the flag, and registering writes the links.
    RegisterLocationTrigger();
    return result;
}

int cHybridLocationTrigger::DeInit() {
    // Leaves the list first, so that the static pointers and the neighbours no longer refer to
    // this trigger.
    UnregisterLocationTrigger();
    return Hybrid::DeInit();
}

// Walks from the head to the end, so the tail comes out right whichever entry was just changed. An
// empty list gives null.
void cHybridLocationTrigger::RecomputeLast() {
    ms_pLastLocationTrigger = ms_pFirstLocationTrigger;
    while (ms_pLastLocationTrigger != nullptr && ms_pLastLocationTrigger->m_pNextLocationTrigger != nullptr) {
        ms_pLastLocationTrigger = ms_pLastLocationTrigger->m_pNextLocationTrigger;
    }
}

// Inserts in strcmp order, one entry to an id. With Cave and Mill listed, Harbour passes Cave,
// stops at Mill and goes in before it. If a second Mill comes, the listed one stays, unless it is
// not a map location and the new one is; then the new one takes its place.
void cHybridLocationTrigger::RegisterLocationTrigger() {
    for (cHybridLocationTrigger* listed = ms_pFirstLocationTrigger; listed != nullptr;
         listed = listed->m_pNextLocationTrigger) {
        const int order = std::strcmp(listed->GetStringId(), GetStringId());
        if (order == 0) {
            if (!m_IsMapLocation || listed->m_IsMapLocation) {
                return;  // the listed one stays
            }
            m_pPrevLocationTrigger = listed->m_pPrevLocationTrigger;
            m_pNextLocationTrigger = listed->m_pNextLocationTrigger;
            (m_pPrevLocationTrigger != nullptr ? m_pPrevLocationTrigger->m_pNextLocationTrigger
                                               : ms_pFirstLocationTrigger) = this;
            if (m_pNextLocationTrigger != nullptr) {
                m_pNextLocationTrigger->m_pPrevLocationTrigger = this;
            }
            // The replaced trigger keeps no links into a list that it is no longer part of.
            listed->m_pNextLocationTrigger = listed->m_pPrevLocationTrigger = nullptr;
            RecomputeLast();
            return;
        }
        if (order > 0) {
            m_pNextLocationTrigger = listed;
            m_pPrevLocationTrigger = listed->m_pPrevLocationTrigger;
            (m_pPrevLocationTrigger != nullptr ? m_pPrevLocationTrigger->m_pNextLocationTrigger
                                               : ms_pFirstLocationTrigger) = this;
            listed->m_pPrevLocationTrigger = this;
            RecomputeLast();
            return;
        }
    }
    // No listed id is equal or greater, so it goes at the end. In an empty list it becomes the
    // head.
    m_pPrevLocationTrigger = ms_pLastLocationTrigger;
    m_pNextLocationTrigger = nullptr;
    (ms_pLastLocationTrigger != nullptr ? ms_pLastLocationTrigger->m_pNextLocationTrigger : ms_pFirstLocationTrigger) =
        this;
    RecomputeLast();
}

// Looks for the trigger in the list before unlinking it. One that lost to a listed duplicate has
// null links, and unlinking it as if it were listed would set the head to null and drop every
// entry. For such a trigger only its own links are cleared.
void cHybridLocationTrigger::UnregisterLocationTrigger() {
    bool listed = false;
    for (const cHybridLocationTrigger* t = ms_pFirstLocationTrigger; t != nullptr; t = t->m_pNextLocationTrigger) {
        listed = listed || t == this;
    }
    if (listed) {
        (m_pPrevLocationTrigger != nullptr ? m_pPrevLocationTrigger->m_pNextLocationTrigger
                                           : ms_pFirstLocationTrigger) = m_pNextLocationTrigger;
        if (m_pNextLocationTrigger != nullptr) {
            m_pNextLocationTrigger->m_pPrevLocationTrigger = m_pPrevLocationTrigger;
        }
    }
    m_pNextLocationTrigger = m_pPrevLocationTrigger = nullptr;
    RecomputeLast();
}

void cHybridLocationTrigger::Tweak(std::uint32_t attribute, const void* value) {
    if (value != nullptr) {
        switch (attribute) {
            case 0:
                // The value is the address of a string pointer, not of the text itself.
                CopyStringId(*static_cast<const char* const*>(value));
                break;
            case 1:
                m_ShowNotifier = *static_cast<const std::uint32_t*>(value) != 0;
                break;
            case 2:
                // Taken off before the flag changes, since registering while still listed could
                // meet this same trigger and stop there. A cleared flag leaves it off the list.
                UnregisterLocationTrigger();
                m_IsMapLocation = *static_cast<const std::uint32_t*>(value) != 0;
                if (m_IsMapLocation) {
                    RegisterLocationTrigger();
                }
                break;
            case 3:
                std::memcpy(&m_MapPosition, value, sizeof m_MapPosition);
                break;
            default:
                break;
        }
    }
    // Set by every call, even with a null value or an unknown number. SimUpdate takes one off each
    // time, so the mark reads 1 during the next update and 0 from the second.
    m_IsTweaked = 2;
}

void cHybridLocationTrigger::SimUpdate(const cTime& time) {
    if (m_IsTweaked > 0) {
        --m_IsTweaked;
    }
    PluginsUpdate(time);
    DrainMailbox();
}

// Locations can overlap, and they share one current reference. Say A is current and B is entered:
// B takes over, and a later exit from A changes nothing because the reference is B's. If B is left
// first, its exit frees the reference and A's next inside message claims it.
void cHybridLocationTrigger::OnTriggerMessage(const cTriggerMessage& message) {
    HybridRef ref;
    ref.Register(message.m_HybridRef);
    switch (message.m_MessageType) {
        case ENTER:
            OnThingEnter(ref);
            ms_CurrentLocationTrigger.UnRegister();
            ms_CurrentLocationTrigger.Register(this);
            break;
        case EXIT:
            if (ms_CurrentLocationTrigger.GetHybrid() == this) {
                ms_CurrentLocationTrigger.UnRegister();
            }
            break;
        case INSIDE:
            if (!ms_CurrentLocationTrigger.IsBound()) {
                ms_CurrentLocationTrigger.Register(this);
            }
            break;
        default:
            break;
    }
    ref.UnRegister();
}

// Entering a different id records it with its hash and clears the shown flag; the first entry that
// wants a notifier then sets the flag. Entering Town, Town and Mill, all with notifiers, sets it
// once for Town and once for Mill.
void cHybridLocationTrigger::OnThingEnter(const HybridRef& /*ref*/) {
    if (std::strcmp(ms_LastLocationStringId, m_LocationStringId) != 0) {
        std::memcpy(ms_LastLocationStringId, m_LocationStringId, kStringIdSize);
        ms_LastLocationStringIdHash = ELFHASH::BuildHash(ms_LastLocationStringId);
        ms_NotifierShown = 0;
    }
    if (m_ShowNotifier && ms_NotifierShown == 0) {
        ms_NotifierShown = 1;
    }
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each of the three types holds one trigger box plug-in, described by its kind and its offset in
// the class.
HybridPluginOffset gHybridAudioTriggerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridAudioTrigger, mTriggerBox), PluginTrigger::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gHybridPyraEffectTriggerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffectTrigger, mTriggerBox), PluginTrigger::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gHybridLocationTriggerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridLocationTrigger, mTriggerBox), PluginTrigger::kEnum),
    HybridPluginOffset::End()};
#pragma GCC diagnostic pop

HybridAttributeEntry gHybridAudioTriggerMetaTags[] = {
    AttrString(0, "LineOnEnter", SeedOffset(&HybridSeedAudioTrigger::mLineOnEnter)),
    AttrString(1, "LineOnExit", SeedOffset(&HybridSeedAudioTrigger::mLineOnExit)),
    AttrString(2, "LineOnInside", SeedOffset(&HybridSeedAudioTrigger::mLineOnInside)),
    AttrEnd(),
};
// Stands after its entries because globals in one file that need run-time initialisation get it in
// the order they are written.
HybridAttributeTable gHybridAudioTriggerAttributeTable(gHybridAudioTriggerMetaTags);
// The audio and effect types take the plain HybridSeed_Init and have no seed defaults of their
// own.
HybridInfo gHybridAudioTriggerInfo("HybridAudioTrigger", &ConstructHybrid<cHybridAudioTrigger>,
                                   gHybridAudioTriggerOffsets, &cHybridAudioTrigger::mBaseID,
                                   sizeof(cHybridAudioTrigger), sizeof(HybridSeedAudioTrigger),
                                   &gHybridAudioTriggerAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gHybridPyraEffectTriggerMetaTags[] = {
    AttrU32(0, "TriggerState", SeedOffset(&HybridSeedPyraEffectTrigger::mTriggerState)),
    AttrU32(1, "Action", SeedOffset(&HybridSeedPyraEffectTrigger::mAction)),
    Attr16(2, "PyraEffect", SeedOffset(&HybridSeedPyraEffectTrigger::mPyraEffect)),
    AttrEnd(),
};
HybridAttributeTable gHybridPyraEffectTriggerAttributeTable(gHybridPyraEffectTriggerMetaTags);
HybridInfo gHybridPyraEffectTriggerInfo("HybridPyraEffectTrigger", &ConstructHybrid<cHybridPyraEffectTrigger>,
                                        gHybridPyraEffectTriggerOffsets, &cHybridPyraEffectTrigger::mBaseID,
                                        sizeof(cHybridPyraEffectTrigger), sizeof(HybridSeedPyraEffectTrigger),
                                        &gHybridPyraEffectTriggerAttributeTable, &HybridSeed_Init);

// The numbers match the cases in Tweak, so the two have to change together.
HybridAttributeEntry gHybridLocationTriggerMetaTags[] = {
    AttrString(0, "StringId", SeedOffset(&HybridSeedLocationTrigger::m_LocationStringId)),
    AttrU32(1, "ShowNotifier", SeedOffset(&HybridSeedLocationTrigger::m_ShowNotifier)),
    AttrU32(2, "IsMapLocation", SeedOffset(&HybridSeedLocationTrigger::m_IsMapLocation)),
    Attr16(3, "MapPosition", SeedOffset(&HybridSeedLocationTrigger::m_MapPosition)),
    AttrEnd(),
};
HybridAttributeTable gHybridLocationTriggerAttributeTable(gHybridLocationTriggerMetaTags);
HybridInfo gHybridLocationTriggerInfo("HybridLocationTrigger", &ConstructHybrid<cHybridLocationTrigger>,
                                      gHybridLocationTriggerOffsets, &cHybridLocationTrigger::mBaseID,
                                      sizeof(cHybridLocationTrigger), sizeof(HybridSeedLocationTrigger),
                                      &gHybridLocationTriggerAttributeTable, &HybridSeedLocationTrigger_Init);

}  // namespace
