/*
 * Turns the named events of a hybrid's animations into audio mail, speech lines and particle
 * effects. HandleEvent hashes the event name, compares it with ids built once, checks the
 * parameters and passes their values to one handler. Init has to run first: it sets the hybrid the
 * handlers work for and binds the mailbox handle that audio events need, and DeInit undoes both.
 * The mailbox pointer and the footfall generator are shared by all handlers.
 */
#include "entities/plugins/animate/qrt_event_handler.h"

#include <array>
#include <bit>
#include <cstring>

#include "animation/qrt_audio_mail_message.h"
#include "animation/qrt_runtime/chr_data.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/animate/plugin_animate.h"
#include "entities/plugins/information/character_names.h"
#include "entities/plugins/information/plugin_information.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "foundation/core/service.h"
#include "foundation/hash/elf_hash.h"
#include "framework/mail/post_office.h"
#include "framework/services/game_audio_services.h"

namespace {

constexpr const char* kAudioEventName = "brisel:audio";
constexpr const char* kInterruptEventName = "anim:interrupt";
constexpr const char* kSpeechEventName = "vorble";
constexpr const char* kEffectEventName = "particle_trigger";
constexpr const char* kAudioMailboxName = "qrtaudio";
constexpr std::string_view kFootfallPrefix = "EL_FF";

// Footfall effect suffixes by surface number; surface 10 has none.
constexpr std::array<const char*, QRTEventHandler::kSurfaces> kSurfaceSuffixes = {
    "OLD_SYSTEM", "DUSTLIGHT", "DUSTLIGHT", "DUSTLIGHT", "DUSTLIGHT", "GRASS",     "GRASS",     "SWAMP",
    "DUSTLIGHT",  "DUSTLIGHT", nullptr,     "DUSTLIGHT", "DUSTHEAVY", "DUSTLIGHT", "DUSTLIGHT", "DUSTHEAVY",
    "DUSTLIGHT",  "DUSTLIGHT", "GRASS",     "DUSTLIGHT", "DUSTLIGHT", "SYSTEM"};

cMailbox* gAudioMailbox = nullptr;
// Kept apart from the pointer so that a failed lookup is remembered too: the mailbox has to exist
// before the first handler's Init.
bool gAudioMailboxLookedUp = false;
std::uint32_t gFootfallDraw = 0;

struct EventIds {
    std::uint32_t audio = ELFHASH::BuildHash(kAudioEventName);
    std::uint32_t interrupt = ELFHASH::BuildHash(kInterruptEventName);
    std::uint32_t speech = ELFHASH::BuildHash(kSpeechEventName);
    std::uint32_t effect = ELFHASH::BuildHash(kEffectEventName);
};

const EventIds& Ids() {
    static const EventIds ids;
    return ids;
}

// Parameter i, when the block holds it with one of the types.
const ChrCntl_EventParam* Param(const ChrCntl_EventParamBlock& block, std::uint8_t i, bool text) {
    // The caller may use stringVal without a null check when it asked for text. Otherwise integers
    // and enums both count as numbers, and the caller reads intVal.
    if (block.params == nullptr || i >= block.numParams) {
        return nullptr;
    }
    const ChrCntl_EventParam& param = block.params[i];
    if (text) {
        return param.type == CHRCNTL_EVENT_PARAM_STRING && param.stringVal != nullptr ? &param : nullptr;
    }
    return param.type == CHRCNTL_EVENT_PARAM_INT || param.type == CHRCNTL_EVENT_PARAM_ENUM ? &param : nullptr;
}

}  // namespace

void QRTEventHandler::Init(Hybrid& hybrid) {
    // Releases an earlier binding first, so a handler can be initialised again for another hybrid.
    DeInit();
    mpHybrid = &hybrid;
    // Builds the ids now, so the first event doesn't have to.
    static_cast<void>(Ids());
    if (!gAudioMailboxLookedUp) {
        gAudioMailboxLookedUp = true;
        gAudioMailbox = cPostOffice::GetMailboxByName(kAudioMailboxName);
    }
    // Without the mailbox the handler still serves speech and effects; HandleAudioEvent sees
    // mAudioBound false and drops its events.
    if (gAudioMailbox != nullptr) {
        mAudioMailboxHandle.Create();
        mAudioBound = mAudioMailboxHandle.Init(gAudioMailbox, false, true);
    }
}

void QRTEventHandler::DeInit() {
    // The flag makes a second call harmless, which matters because Init and the destructor both
    // call DeInit.
    if (mAudioBound) {
        static_cast<void>(mAudioMailboxHandle.Deinit());
        mAudioMailboxHandle.Destroy();
        mAudioBound = false;
    }
    mpHybrid = nullptr;
}

void QRTEventHandler::HandleEvent(const char* eventName, const ChrCntl_EventParamBlock* params) {
    if (params == nullptr || eventName == nullptr) {
        return;
    }
    const std::uint32_t hash = ELFHASH::BuildHash(eventName);
    const EventIds& ids = Ids();
    if (hash == 0) {
        return;
    }
    if (hash == ids.audio) {
        const ChrCntl_EventParam* category = Param(*params, 0, true);
        const ChrCntl_EventParam* event = Param(*params, 1, true);
        if (category != nullptr && event != nullptr) {
            HandleAudioEvent(category->stringVal, event->stringVal);
        }
    } else if (hash == ids.interrupt) {
        HandleInterruptEvent();
    } else if (hash == ids.speech) {
        if (const ChrCntl_EventParam* line = Param(*params, 0, true); line != nullptr) {
            HandleSpeechEvent(line->stringVal);
        }
    } else if (hash == ids.effect) {
        // The order in the block is effect name, kind, bone name, attach flag. The kinds are those
        // of ReceivePyraEvent.
        const ChrCntl_EventParam* name = Param(*params, 0, true);
        const ChrCntl_EventParam* kind = Param(*params, 1, false);
        const ChrCntl_EventParam* bone = Param(*params, 2, true);
        const ChrCntl_EventParam* attached = Param(*params, 3, false);
        if (name != nullptr && kind != nullptr && bone != nullptr && attached != nullptr) {
            HandlePyraEvent(name->stringVal, kind->intVal, bone->stringVal, attached->intVal);
        }
    }
}

void QRTEventHandler::HandleAudioEvent(const char* category, const char* event) {
    if (mpHybrid == nullptr || KRELL::Framework::gAudioMain == nullptr || !mAudioBound) {
        return;
    }
    // Made only after the other checks have passed, so that a message once created is also sent.
    cQRTAudioMailMessage* message = cQRTAudioMailMessage::CreateNewMessage();
    if (message == nullptr) {
        return;
    }
    const auto* information =
        static_cast<const PluginInformation*>(gHybridManager.GetpPlugin(mpHybrid, PluginInformation::kEnum));
    message->m_MessageId = Ids().audio;
    message->m_CategoryId = audio::helper::MakeHash(category);
    message->m_EventId = audio::helper::MakeHash(event);
    message->m_Position = mpHybrid->mPosition;
    // A hybrid without the information plug-in still makes its sound, under character id 0.
    message->m_CharacterId = information != nullptr ? information->m_CharId : 0;
    message->m_PlayerCharacter = false;
    message->m_SurfaceId = 0;
    mAudioMailboxHandle.SendMail(message);
}

void QRTEventHandler::HandleSpeechEvent(const char* line) {
    const auto* information =
        mpHybrid != nullptr
            ? static_cast<const PluginInformation*>(gHybridManager.GetpPlugin(mpHybrid, PluginInformation::kEnum))
            : nullptr;
    iGameAudioServices* audio = Service<iGameAudioServices>::Get();
    // Unlike audio events, speech can't do without the information plug-in, because the line's
    // name starts with the character's.
    if (information == nullptr || KRELL::Framework::gAudioMain == nullptr || audio == nullptr) {
        return;
    }
    std::string name;
    if (!SpeechLineName(information->m_CharId, line, name)) {
        return;
    }
    audio->PlaySpeechLine(audio::helper::MakeHash(name.c_str()));
}

bool QRTEventHandler::SpeechLineName(std::uint32_t charId, const char* line, std::string& out) {
    const char* character = character_names::NameOf(charId);
    if (character == nullptr) {
        return false;
    }
    // For a character named "mira" and the line "hello" this gives "mira-hello". A result of 127
    // characters passes and one of 128 fails, but out is filled either way, so callers must check
    // the return value.
    out = std::string(character) + "-" + line;
    return out.size() <= kMaxSpeechLineName;
}

void QRTEventHandler::HandlePyraEvent(const char* effectName, std::int32_t kind, const char* boneName,
                                      std::int32_t attached) {
    auto* animate = mpHybrid != nullptr
                        ? static_cast<PluginAnimate*>(gHybridManager.GetpPlugin(mpHybrid, PluginAnimate::kEnum))
                        : nullptr;
    if (animate == nullptr) {
        return;
    }
    float fraction = 0.0f;
    // Declared out here because effectName may point into it until ReceivePyraEvent returns.
    std::string footfall;
    if (std::string_view(effectName).starts_with(kFootfallPrefix)) {
        // Drawn before the surface is checked, so a footfall that is then dropped still advances
        // the shared generator.
        fraction = DrawFootfallFraction();
        // A body on the ground names its surface; without one the name goes out as the motion gives it.
        if (const auto* physics =
                static_cast<const PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum))) {
            if (!FootfallEffectName(effectName, physics->m_SurfaceNumber, footfall)) {
                return;
            }
            effectName = footfall.c_str();
        }
    }
    // The event's flag is inverted: 0 asks for an attached effect, any other number for a loose
    // one. The fraction goes in as the scale and is 0 for effects that aren't footfalls.
    animate->GetPyraModule().ReceivePyraEvent(mpHybrid, effectName, kind, boneName, attached == 0, fraction);
}

bool QRTEventHandler::FootfallEffectName(const char* name, std::int32_t surface, std::string& out) {
    // "EL_FF_walk" on surface 5 becomes "EL_FF_walk_GRASS". Surfaces -1 and 22 are outside the
    // table and take entry 0, "OLD_SYSTEM".
    const char* suffix = kSurfaceSuffixes[surface >= 0 && surface < kSurfaces ? static_cast<std::size_t>(surface) : 0];
    if (suffix == nullptr) {
        return false;
    }
    out = std::string(name) + "_" + suffix;
    return out.size() <= kMaxEffectName;
}

float QRTEventHandler::DrawFootfallFraction() {
    // Two steps per draw, wrapping modulo 2^32. From the initial 0 they give 41 and then 2831870,
    // and as the start is fixed, each run draws the same sequence.
    gFootfallDraw = gFootfallDraw * 69069u + 41u;
    gFootfallDraw = gFootfallDraw * 69069u + 41u;
    // The low 23 bits become the mantissa of a float from 1 up to but not including 2, and
    // subtracting 1 moves it to the promised range. The first draw is 2831870 / 8388608, about
    // 0.3376.
    return std::bit_cast<float>(0x3F800000u | (gFootfallDraw & 0x007FFFFFu)) - 1.0f;
}
