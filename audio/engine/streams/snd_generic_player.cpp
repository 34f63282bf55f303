/*
 * Plays one sound per player record by probing its data against a registry of format handlers and
 * then forwarding the control calls to the handler that accepted it. File data arrives through a
 * stream request: its parse callback finds the handler once enough bytes are there and feeds that
 * handler from then on, while a memory image is probed at once. Until a handler is set, the
 * request id and the stored status stand for the sound's state. A timer client runs beside the
 * file path and gives the handler a single first-tick call.
 */
#include "audio/engine/streams/snd_generic_player.h"

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/streams/snd_pktplay.h"

namespace Snd {

CListDStack fileFormatHandlers;
CListDStack memFormatHandlers;

namespace {

constexpr int kGenericInstanceExtra = 260;
constexpr int kGenericInstanceEntries = 12;

// The first entry of a registry that answers the least confidence, or null.
const GenericHandlerOps* Probe(const CListDStack& registry, const void* data, unsigned long key, std::int32_t& value) {
    // Registry order decides between formats: the walk ends at the first entry that reaches 95, so
    // a later entry that would answer 100 is not asked.
    for (CListDNode* node = registry.head; node != nullptr; node = node->next) {
        const GenericHandlerOps* ops = nullptr;
        std::int32_t found = -1;
        // The cast holds only while `node` is the first member of GenericFormatEntry.
        const auto* entry = reinterpret_cast<const GenericFormatEntry*>(node);
        if (entry->probe != nullptr && entry->probe(data, key, &ops, &found) >= kGenericConfidence && ops != nullptr) {
            value = found;
            return ops;
        }
    }
    return nullptr;
}

// The function pointer doubles as the "linked" flag, so the callers can run this in any order and
// the client is removed at most once.
void UnlinkFirstTick(GenericPlayer& player) {
    if (player.firstTick.function != nullptr) {
        Util::RemoveVariableTimerClient(&player.firstTick);
        player.firstTick.function = nullptr;
    }
}

// The block PlayFile gave a handler; nothing else frees it when no handler came.
void FreeInstanceBlock(GenericPlayer& player) {
    if (player.ops == nullptr && player.instance != nullptr) {
        SNDMEMI_free(player.instance);
    }
    player.instance = nullptr;
}

}  // namespace

int GenericPlayer::PlayFile(GenericPlayer* player, const char* name) {
    return PlayFile(player, name, 0, -1);
}

// Settles whatever the player did before, then allocates the instance block, queues the file and
// links the tick client. Only the name's pointer is kept, and the parser passes it on later, so
// the caller's string must live at least until a handler has been found.
int GenericPlayer::PlayFile(GenericPlayer* player, const char* name, const int queueArgument, const int fileParameter) {
    if (player == nullptr || player->formatContext == 0) {
        return kGenericNullPlayer;
    }
    if (player->ops != nullptr || player->requestId != 0) {
        Status status = player->status;
        GetPlayStatus(player, &status);
        // A request without a handler counts as busy whatever its stored status, except
        // STATUS_OVER, which the parser sets when no handler takes the data.
        if (player->requestId != 0 && player->ops == nullptr) {
            if (status != STATUS_OVER) {
                return kGenericBusy;
            }
            Stop(player);
        }
        if (status == STATUS_PLAYING || status == STATUS_PAUSED) {
            return kGenericBusy;
        }
        Stop(player);
    }
    FreeInstanceBlock(*player);
    player->fileName = name;
    player->fileParameter = fileParameter;
    // Zeroed room for a packet player with 12 ring entries plus 260 bytes. It must exist before
    // the file is queued, because the parser hands it to createFile.
    player->instance = SNDMEMI_allocz(SNDPKTPLAY_overhead(kGenericInstanceEntries) + kGenericInstanceExtra);
    if (player->instance == nullptr) {
        return kGenericRefused;  // the sound heap has no room
    }
    player->requestId = OrvikFile::Stream::QueueFile(player->stream, name, queueArgument, &gp_GenericParser, player);
    player->firstTick.function = &VariableTimerServerInitParser;
    player->firstTick.argument = player;
    AddVariableTimerClient(&player->firstTick);
    return 0;
}

OrvikFile::Stream::ParseReturnValue gp_GenericParser(const void* data, const unsigned long available,
                                                     const int requestId, void* user, std::uint32_t,
                                                     const std::uint32_t value2, unsigned long* consumed) {
    *consumed = 0;
    auto& player = *static_cast<GenericPlayer*>(user);
    if (player.ops != nullptr) {
        return static_cast<OrvikFile::Stream::ParseReturnValue>(
            player.ops->parse(data, available, requestId, player.instance, consumed, value2));
    }
    // With 20 bytes nothing is consumed and more is asked for; with 34 the probe runs.
    if (available < kGenericProbeBytes) {
        return OrvikFile::Stream::kParseNeedMore;
    }
    std::int32_t value = -1;
    const GenericHandlerOps* ops = Probe(fileFormatHandlers, data, player.formatContext, value);
    if (ops == nullptr) {
        player.status = STATUS_OVER;
        return OrvikFile::Stream::kParseLastChunk;
    }
    player.probeValue = value;
    unsigned long taken = 0;
    ops->createFile(&player.volume, data, available, player.fileName, player.stream, &taken, player.fileParameter,
                    player.instance);
    // Set only after createFile, because the tick client takes a non-null `ops` as leave to call
    // firstTick on the instance.
    player.ops = ops;
    ops->status(player.instance, &player.status, ops);
    *consumed = taken;
    return taken != 0 ? OrvikFile::Stream::kParseChunk : OrvikFile::Stream::kParseNeedMore;
}

int GenericPlayer::PlayMem(GenericPlayer* player, void* data, const int size) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    if (player->ops != nullptr) {
        player->ops->status(player->instance, &player->status, player->ops);
        if (player->status == STATUS_PLAYING || player->status == STATUS_PAUSED) {
            return kGenericBusy;
        }
        Stop(player);
    }
    UnlinkFirstTick(*player);
    if (size == 0) {
        player->status = STATUS_OVER;
        return 0;
    }
    std::int32_t value = -1;
    const GenericHandlerOps* ops = Probe(memFormatHandlers, data, static_cast<unsigned long>(size), value);
    if (ops == nullptr) {
        player->status = STATUS_OVER;
        return kGenericRefused;
    }
    // Must come before `ops` is set: the block is freed only while no handler is there, and would
    // otherwise just be dropped.
    FreeInstanceBlock(*player);
    player->ops = ops;
    player->probeValue = value;
    player->instance = ops->create(&player->volume, data, size, ops);
    ops->status(player->instance, &player->status, ops);
    return 0;
}

int GenericPlayer::Stop(GenericPlayer* player) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    // The request goes first, since its parser uses the instance that is given up below.
    if (player->requestId != 0) {
        OrvikFile::Stream::CancelRequest(player->stream, player->requestId);
        player->requestId = 0;
    }
    UnlinkFirstTick(*player);
    int result = 0;
    if (player->ops != nullptr) {
        result = player->ops->stop(player->instance);
        player->ops = nullptr;
        player->instance = nullptr;
    } else {
        FreeInstanceBlock(*player);
    }
    player->status = STATUS_STOPPED;
    return result;
}

int GenericPlayer::GetPlayStatus(GenericPlayer* player, Status* status) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    if (player->ops != nullptr) {
        return player->ops->status(player->instance, status, player->ops);
    }
    if (player->requestId != 0) {
        const int state = OrvikFile::Stream::GetRequestState(player->stream, player->requestId);
        if (state == 3 || state == 0) {
            // Stop leaves STATUS_STOPPED, so the finished state has to be written after it.
            Stop(player);
            player->status = STATUS_OVER;
        }
    }
    *status = player->status;
    return 0;
}

int GenericPlayer::Pause(GenericPlayer* player) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    if (player->ops != nullptr) {
        const int result = player->ops->pause(player->instance);
        player->ops->status(player->instance, &player->status, player->ops);
        return result;
    }
    if (player->requestId != 0) {
        const int state = OrvikFile::Stream::GetRequestState(player->stream, player->requestId);
        if (state != 3 && state != 0) {
            player->status = STATUS_PAUSED;  // the stream reads on
        }
    }
    return 0;
}

int GenericPlayer::Resume(GenericPlayer* player) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    if (player->ops != nullptr) {
        const int result = player->ops->resume(&player->volume, player->instance);
        player->ops->status(player->instance, &player->status, player->ops);
        return result;
    }
    // Without a handler a pause is only a mark in the status; resuming takes it back to the value
    // a fresh player has.
    if (player->status == STATUS_PAUSED) {
        player->status = STATUS_STOPPED;
    }
    return 0;
}

int GenericPlayer::SetVolume(GenericPlayer* player, const float volume) {
    if (player == nullptr) {
        return kGenericNullPlayer;
    }
    // Stored before the handler is told, because handlers receive the field's address; a handler
    // found later starts from the same value.
    player->volume = volume;
    return player->ops != nullptr ? player->ops->setVolume(&player->volume, player->instance) : 0;
}

void VariableTimerServerInitParser(void* user) {
    auto& player = *static_cast<GenericPlayer*>(user);
    if (player.ops == nullptr) {
        return;  // asked again on the next tick
    }
    player.ops->firstTick(player.instance);
    UnlinkFirstTick(player);
}

}  // namespace Snd
