// The package update: scripts advance and end (chain, once, loop, ping-pong), timed events fire as engine
// messages, key tracks apply to the data blocks, and the change flags tell the renderer what moved.
#include "frontend/engine/feng/fe_code_list_box.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/feng/fe_package.h"

namespace {

using namespace FEObjFlags;

// Any one of these flags is enough to make an object dirty.
constexpr std::uint32_t kChanged = kContentChanged | kColorAnimating | kTrackAnimating;
constexpr std::uint32_t kMsgSetButton = 0x1B3909AAu;

// Bits that are also in uHoldDirtyFlags survive, because the mask is the inverse of bits with the
// held ones added back. With bits 0x6 and a held mask of 0x2, just 0x4 is cleared.
void ClearHeld(FEObject* object, const std::uint32_t bits) {
    object->Flags &= ~bits | FEPackage::uHoldDirtyFlags;
}

void UpdateDirty(FEObject* object) {
    if ((object->Flags & kChanged) != 0) {
        object->Flags |= kDirty;
    }
}

// Evaluates one track into the object's block; a track whose value does not fit the block is left alone.
void Evaluate(FEObject* object, FEKeyTrack* track, const std::int32_t time, const bool fast) {
    // Offsets count units of 4 bytes, so a long offset of 3 writes at byte 12. A negative offset
    // gives no address, and the track is passed over like one that does not fit.
    const std::int32_t offset = track->GetLongOffset();
    std::uint8_t* out =
        offset >= 0 ? object->DataAt(static_cast<std::uint32_t>(offset) * 4, track->GetValueBytes()) : nullptr;
    if (out == nullptr) {
        return;
    }
    if (fast) {
        FEKeyInterpFast(track, time, out);
    } else {
        FEKeyInterp(track, time, out);
    }
}

bool Visible(const FEObject* object) {
    return object->GetColor().a != 0;
}

}  // namespace

void FEPackage::Update(FEngine* engine, const std::int32_t ticks) {
    // Both are stored before the walk because UpdateObject reads them: the engine to send script
    // messages, the increment to advance script time. The ticks argument itself serves the lists
    // and movies.
    pEnginePtr = engine;
    iTickIncrement = ticks;
    for (auto* o = static_cast<FEObject*>(Objects.GetHead()); o != nullptr; o = o->GetNext()) {
        UpdateObject(o, ticks);
    }
}

void FEPackage::UpdateGroup(FEGroup* group, const std::int32_t ticks) {
    for (FEObject* child = group->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        // Children take over the group's change flags before their own update. This relies on
        // UpdateObject clearing the group's kContentChanged after the group has been walked, not
        // before.
        child->Flags |= group->Flags & kChangeBits;
        UpdateObject(child, ticks);
    }
}

// The order matters: kDirty is settled from the flags left since the last update, then script time
// moves and messages go out, then tracks write the data block, then the children or the type's own
// update run. Flags are cleared last, so the earlier steps can still read them.
void FEPackage::UpdateObject(FEObject* object, const std::int32_t ticks) {
    // A content change becomes kDirty here and is itself cleared at the end, so kDirty stays
    // readable until the next update, which drops it if nothing has changed and nothing animates.
    if ((object->Flags & kChanged) != 0) {
        object->Flags |= kDirty;
    } else {
        ClearHeld(object, kDirty);
    }
    bool skipped = false;
    if (FEScript* s = object->pCurrentScript) {
        const std::int32_t old = s->CurTime;
        const std::int32_t length = s->Length;
        std::int32_t now = old + iTickIncrement;
        // A negative step cannot take a script before its start: time 10 with a step of -30 gives
        // 0.
        now = now < 0 ? 0 : now;
        s->CurTime = now;
        const bool events = s->Events.Count > 0;
        if (now >= length && bExecuting) {
            if (FEScript* next = s->pChainTo) {
                // CurTime is already at or past the length, so the ending script applies its last
                // values before the next one takes over. This must come before its time is reset
                // to 0.
                UpdateObjectTracks(object, s);
                s->CurTime = 0;
                if (events) {
                    IssueScriptMessages(pEnginePtr, object, s, old, length);
                }
                object->SetCurrentScript(next);
                // The time left over is carried on. With length 100, old time 95 and 20 ticks, now
                // is 115, so the next script starts at 15 and its events before 15 are sent at
                // once.
                next->CurTime = now - length;
                if (next->Events.Count > 0) {
                    IssueScriptMessages(pEnginePtr, object, next, 0, now - length);
                }
            } else {
                switch (s->Flags & 3) {
                    case 0:
                        if (events) {
                            IssueScriptMessages(pEnginePtr, object, s, old, length);
                        }
                        // On the next update old is length + 1, so the range handed to
                        // IssueScriptMessages ends before it starts and no event fires twice. The
                        // skipped test below looks for this same value.
                        s->CurTime = length + 1;  // parked: finished
                        break;
                    case 1:
                        // With length 100, old time 90 and 30 ticks, events from 90 through 100
                        // are sent, time wraps to 20, and events from 0 up to but not including 20
                        // follow. A length of 0 has to stay out of the modulo.
                        if (length > 0) {
                            if (events) {
                                IssueScriptMessages(pEnginePtr, object, s, old, length);
                            }
                            s->CurTime = now % length;
                            if (events) {
                                IssueScriptMessages(pEnginePtr, object, s, 0, s->CurTime);
                            }
                            object->SetupMoveToTracks();
                        } else {
                            s->CurTime = 0;
                        }
                        break;
                    case 2:
                        // A full cycle is twice the length: with length 100, a time of 130 stays
                        // 130 and 230 becomes 30.
                        s->CurTime = length > 0 ? now % (2 * length) : 0;
                        break;
                    default:
                        break;
                }
            }
        } else if (bExecuting && events) {
            switch (s->Flags & 3) {
                case 0:
                    IssueScriptMessages(pEnginePtr, object, s, old, now);
                    break;
                case 1:
                    if (now < old) {
                        IssueScriptMessages(pEnginePtr, object, s, old, length);
                        IssueScriptMessages(pEnginePtr, object, s, 0, now);
                    } else {
                        IssueScriptMessages(pEnginePtr, object, s, old, now);
                    }
                    break;
                case 2:
                    IssueScriptMessages(pEnginePtr, object, s, old < length ? old : 0, now);
                    break;
                default:
                    break;
            }
        }
        const FEScript* current = object->pCurrentScript;
        // True for a script that was parked before this update and still is. A content change
        // forces the tracks to run again even then, so that they overwrite what was changed.
        skipped = old == current->CurTime && old == current->Length + 1 && (object->Flags & kContentChanged) == 0;
        if (!(bExecuting && skipped)) {
            UpdateObjectTracks(object, current);
        }
    }
    switch (object->Type) {
        case FE_Group:
            UpdateGroup(static_cast<FEGroup*>(object), ticks);
            break;
        case FE_List:
            static_cast<FEListBox*>(object)->Update(static_cast<float>(ticks));
            break;
        case FE_CodeList:
            static_cast<FECodeListBox*>(object)->Update(static_cast<float>(ticks));
            break;
        case FE_Movie:
            if (bExecuting) {
                static_cast<FEMovie*>(object)->CurTime += static_cast<std::uint32_t>(ticks);
            }
            break;
        default:
            break;
    }
    if ((object->Flags & kTakesPointer) != 0 && (object->Flags & (kContentChanged | kTrackAnimating)) != 0 &&
        GetMouseObjectState(object) != nullptr) {
        UpdateMouseObjectOffsets(object);
    }
    // The track pass that normally settles these two flags was skipped, so they are dropped here,
    // after the pointer test above has read kTrackAnimating.
    if (bExecuting && skipped) {
        ClearHeld(object, kColorAnimating | kTrackAnimating);
    }
    ClearHeld(object, kContentChanged);
    UpdateDirty(object);
}

void FEPackage::UpdateObjectTracks(FEObject* object, const FEScript* script) const {
    const std::int32_t t = script->CurTime;
    FEKeyTrack* tracks = script->pTracks;
    // A first track at offset 0 writes the colour, which lies at the start of the data block. It
    // is evaluated ahead of the others because Visible then reads the new alpha.
    const bool colourFirst = script->TrackCount > 0 && tracks[0].GetLongOffset() == 0;
    const std::uint32_t count = script->TrackCount % 256;
    if (bExecuting) {
        if (colourFirst) {
            if ((tracks[0].InterpAction & 0x80) != 0) {
                ClearHeld(object, kColorAnimating);
            } else {
                object->Flags |= kColorAnimating;
            }
            Evaluate(object, &tracks[0], t, true);
        } else {
            ClearHeld(object, kColorAnimating);
        }
        // Bit 0x80 in InterpAction marks a track that no longer counts as animating. The bits are
        // combined with AND, so one track without it is enough to set kTrackAnimating; the colour
        // track counts too.
        std::uint8_t all = 0x80;
        // At alpha 0 the remaining tracks are not evaluated, and since all keeps its starting
        // value, kTrackAnimating is cleared as well.
        if (Visible(object)) {
            for (std::uint32_t i = 0; i < count; ++i) {
                Evaluate(object, &tracks[i], t, true);
                all &= tracks[i].InterpAction;
            }
        }
        if ((all & 0x80) != 0) {
            ClearHeld(object, kTrackAnimating);
        } else {
            object->Flags |= kTrackAnimating;
        }
    } else {
        // While the package is not executing, values are still applied, but the animation flags
        // are left as they were.
        if (colourFirst) {
            Evaluate(object, &tracks[0], t, false);
        }
        if (Visible(object)) {
            for (std::uint32_t i = 0; i < count; ++i) {
                Evaluate(object, &tracks[i], t, false);
            }
        }
    }
    UpdateDirty(object);
}

// Sends the events from from up to but not including to, so back-to-back calls neither repeat nor
// lose one. Events must be sorted by time, because both loops stop at the first one that fails
// their test.
void FEPackage::IssueScriptMessages(FEngine* engine, FEObject* object, const FEScript* script, const std::int32_t from,
                                    const std::int32_t to) {
    if (engine == nullptr || to < from) {
        return;
    }
    const auto first = static_cast<std::uint32_t>(from);
    // The end of the script belongs to the range, as no later call would cover it. With length
    // 100, a call from 90 to 100 sends an event at 100, while a call from 0 to 20 leaves an event
    // at 20 to the next call.
    const std::uint32_t end = static_cast<std::uint32_t>(to) + (to == script->Length ? 1u : 0u);
    const FEEventList& events = script->Events;
    std::int32_t i = 0;
    while (i < events.Count && events.pEvent[i].tTime < first) {
        ++i;
    }
    for (; i < events.Count && events.pEvent[i].tTime < end; ++i) {
        const FEEvent& e = events.pEvent[i];
        const bool special = e.Target >= FEMsgTarget::kEngine;
        // Handled on the spot instead of being queued, so the current button has changed before
        // later events in the same range are looked at. Targets from kEngine upwards are markers,
        // not object GUIDs.
        if (e.EventID == kMsgSetButton && !special) {
            FEPackageSink sink(*engine, this);
            SetCurrentButton(FindObjectByGUID(e.Target), true, true, &sink);
        } else if (e.Target == 0) {
            engine->QueueMessage(e.EventID, object, this, nullptr, FEMsgTarget::kBroadcast, 0);
        } else if (e.Target == FEMsgTarget::kGame) {
            engine->SendMessageToGame(e.EventID, object, this, 0);
        } else if (e.Target == FEMsgTarget::kPackageObjects || e.Target == FEMsgTarget::kSound ||
                   e.Target == FEMsgTarget::kEngine) {
            engine->QueueMessage(e.EventID, object, this, nullptr, e.Target, 0);
        } else if (object != nullptr) {
            // Any target left over is looked up as the GUID of an object in this package.
            engine->QueueMessage(e.EventID, object, this, FindObjectByGUID(e.Target), FEMsgTarget::kBroadcast, 0);
        }
    }
}
