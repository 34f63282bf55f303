/*
 * Runs the music path player's events, small programs of actions held as big-endian words.
 * PATH_event or a start action finds an event in a project's image, copies it into a pool, numbers
 * its nesting and queues the copy. PATHI_serviceeventqueue then drops events that are finished,
 * timed out or pre-empted and steps the others until an action has to wait. Progress is kept in
 * the copy (index, done bits, step time), so queues holding the same copy share it. Releasing an
 * event moves later ones in the pool, so pointers into it must be read again.
 */
#include "audio/engine/music/path_events.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "audio/engine/core/snd_util.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_route.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/music/path_track.h"
#include "audio/engine/music/path_util.h"

namespace path_events {

// Event words: +0 the time queued, +4 the lifetime, +8 the time of the last or next step, +12 the
// id in the upper 24 bits over the action count, +16 the index in the top byte and the priority in
// bits 16 to 19. The actions follow.
int Actions(const std::uint8_t* e) {
    return static_cast<int>(SNDI_be32(e + 12) & 0xFF);
}
int Size(const std::uint8_t* e) {
    return PATH_EVENT_BYTES + PATH_ACTION_BYTES * Actions(e);
}
int Index(const std::uint8_t* e) {
    return static_cast<int>(SNDI_be32(e + 16) >> 24);
}
void SetIndex(std::uint8_t* e, int index) {
    SNDI_putbe32(e + 16, (SNDI_be32(e + 16) & 0x00FFFFFFU) | (static_cast<std::uint32_t>(index) << 24));
}
// A four-bit two's complement number: 0xD is 13, read as -3.
int Priority(const std::uint8_t* e) {
    const int p = static_cast<int>((SNDI_be32(e + 16) >> 16) & 0xF);
    return p >= 8 ? p - 16 : p;
}
std::uint8_t* Action(std::uint8_t* e, int i) {
    return e + PATH_EVENT_BYTES + PATH_ACTION_BYTES * i;
}

// Operation word fields.
int Opcode(std::uint32_t op) {
    // Bits 17 to 23 hold the opcode, 16 the done mark, 14 to 15 and 12 to 13 the kinds of the two
    // operands, 9 to 11 the sub kind, 6 to 8 the comparison and 3 to 5 the nesting level.
    return static_cast<int>((op >> 17) & 0x7F);
}
bool Done(std::uint32_t op) {
    return (op & (1U << 16)) != 0;
}
// Under opcode 1: 0 is a while, 1 an if, 2 an else with a test of its own, 3 a plain else and 4
// the end.
int SubKind(std::uint32_t op) {
    return static_cast<int>((op >> 9) & 7);
}
int Level(std::uint32_t op) {
    return static_cast<int>((op >> 3) & 7);
}
void SetDone(std::uint8_t* a, bool done) {
    const std::uint32_t op = SNDI_be32(a + 4);
    SNDI_putbe32(a + 4, done ? op | (1U << 16) : op & ~(1U << 16));
}
std::int32_t Signed16(std::uint32_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}

// Gives a test, its elses and its end one level and their bodies the next, which is how
// ConditionDone and LoopBack find matching parts. The list while, wait, if, fade, end, end gets 0,
// 1, 1, 2, 1, 0. The field has three bits, so levels 0 to 7 are distinct.
void NumberLevels(std::uint8_t* e) {
    int depth = 0;
    for (int i = 0; i < Actions(e); ++i) {
        std::uint8_t* const a = Action(e, i);
        const std::uint32_t op = SNDI_be32(a + 4);
        int level = depth;
        if (Opcode(op) == 1) {
            const int sub = SubKind(op);
            if (sub == 0 || sub == 1) {
                level = depth++;
            } else if (sub == 2 || sub == 3) {
                level = depth - 1;
            } else if (sub == 4) {
                level = --depth;
            }
        }
        SNDI_putbe32(a + 4, (op & ~(7U << 3)) | ((static_cast<std::uint32_t>(level) & 7U) << 3));
    }
}

bool Compare(int how, std::int32_t a, std::int32_t b) {
    switch (how) {
        case 0:
            return true;
        case 1:
            return a == b;
        case 2:
            return a != b;
        case 3:
            return a > b;
        case 4:
            return a < b;
        case 5:
            return a >= b;
        case 6:
            return a <= b;
        default:
            return false;
    }
}

// After a test at `at`: true skips nothing up to the next action at its level, which is marked done with
// everything after it through the matching end; false marks the body done up to that action, which runs
// unless it is an end (marked done too).
void ConditionDone(std::uint8_t* e, int at, bool result) {
    // For if, A, else, B, end: a true test leaves A and marks else, B and end done; a false one
    // marks A done and leaves the else to run. ServiceEvent then steps over whatever is marked.
    const int level = Level(SNDI_be32(Action(e, at) + 4));
    int i = at + 1;
    // Body actions are numbered deeper, so the first one back at this level is the test's own else
    // or end.
    while (i < Actions(e) && Level(SNDI_be32(Action(e, i) + 4)) != level) {
        if (!result) {
            SetDone(Action(e, i), true);
        }
        ++i;
    }
    if (i >= Actions(e)) {
        return;
    }
    if (result) {
        for (; i < Actions(e); ++i) {
            const std::uint32_t op = SNDI_be32(Action(e, i) + 4);
            SetDone(Action(e, i), true);
            if (Opcode(op) == 1 && Level(op) == level && SubKind(op) == 4) {
                break;
            }
        }
    } else if (SubKind(SNDI_be32(Action(e, i) + 4)) == 4) {
        SetDone(Action(e, i), true);
    }
}

// The end of a while loop sends the event back to its while; false when it is an if's end.
bool LoopBack(std::uint8_t* e, int at) {
    const int level = Level(SNDI_be32(Action(e, at) + 4));
    // The nearest flow action before the end at its level is the while itself, or the if or else
    // of a chain, which does not loop.
    for (int i = at - 1; i >= 0; --i) {
        const std::uint32_t op = SNDI_be32(Action(e, i) + 4);
        if (Opcode(op) == 1 && Level(op) == level) {
            if (SubKind(op) != 0) {
                return false;
            }
            SetIndex(e, i);
            // The end is included, undoing the mark RunOn has just set on it, so the whole loop
            // can run again.
            for (int k = i; k <= at; ++k) {
                SetDone(Action(e, k), false);
            }
            // ServiceEvent does nothing before this time, so a loop with no wait in it cannot run
            // another pass within the same millisecond.
            if (SNDI_be32(e + 8) == Path::Milliseconds()) {
                SNDI_putbe32(e + 8, Path::Milliseconds() + 1);
            }
            return true;
        }
    }
    return false;
}

const std::uint8_t* FindEvent(const WENDLOSTATE& p, std::uint32_t id, std::uint32_t mask);

// A node of the project's map, or null for -1 or a node not in it.
const std::uint8_t* Node(const WENDLOSTATE* project, int node) {
    return project != nullptr ? PATHI_nodeptr(*project, node) : nullptr;
}

// A value of the track's implementation's status.
std::int32_t Status(PATHTRACK* track, std::int32_t PATHSTATUS::*field) {
    PATHSTATUS status;
    if (track->imp == nullptr) {
        return 0;
    }
    track->imp->GetPathStatus(&status);
    return status.*field;
}

// An event started by an action: found in the current project (all 24 bits when the id is the operand's
// literal, else the low 16), copied into its pool and queued in every project of its id.
void StartEvent(std::int32_t id, std::uint32_t literal) {
    const auto wanted = static_cast<std::uint32_t>(id) & 0xFFFFFF;
    // A literal operand comes back from PATHI_getvalue unchanged and so must match in full. An id
    // computed from a variable may differ above its low 16 bits: 0x050012 finds an event 0x070012.
    PATHI_startevent(wanted, wanted == (literal & 0xFFFFFF) ? 0xFFFFFFU : 0xFFFFU);
}

// Flipping the top bit and subtracting it: in 7 bits, 0x7F becomes 0x3F - 0x40 = -1, and 0x3F
// becomes 0x7F - 0x40 = 63.
int SignExtend(std::uint32_t v, int bits) {
    const auto top = 1U << (bits - 1);
    return static_cast<int>((v ^ top)) - static_cast<int>(top);
}

// The time since the action's event began its wait (the next-step time is set when the last action ended).
std::int64_t SinceWaitBegan(const std::uint8_t* e) {
    // In 64 bits, so a step time still ahead of the clock gives a negative number and not a huge
    // one.
    return static_cast<std::int64_t>(PATH_milliseconds()) - static_cast<std::int64_t>(SNDI_be32(e + 8));
}

// A wait for a time, or while a watched time left (in beat, bar or node) has not wrapped to a new one:
// true when it is over.
bool Wait(std::uint8_t* e, std::uint8_t* a, int kind, PATHTRACK* track) {
    const std::uint32_t c = SNDI_be32(a + 8);
    const int index = static_cast<int>(c >> 16);
    std::int64_t t = PATHI_getvalue(index, kind, track, e);
    int smallest = Signed16(c);
    // The low half of the operand remembers the smallest time left seen so far. With readings of
    // 400, 250, 80 and then 480, the last exceeds 80, so the boundary has passed and the wait
    // ends.
    if (smallest > 0 && smallest < t) {
        t = 0;  // the watched time wrapped past its boundary
    }
    // Only the times left in beat, bar and node are watched like this; for other operands t is a
    // plain duration in milliseconds, counted from the event's last step.
    if (kind == 1 && index >= 20 && index <= 22) {
        if (smallest == 0 || smallest > t) {
            smallest = static_cast<int>(t);
            SNDI_putbe32(a + 8, (c & 0xFFFF0000U) | (static_cast<std::uint32_t>(smallest) & 0xFFFFU));
        }
        if (t > 0) {
            t = static_cast<std::int64_t>(PATH_milliseconds()) + 3000;  // still time left: wait on
        }
    }
    return t <= SinceWaitBegan(e);
}

// A wait for the next beat position, reckoned once from the track's beat information.
bool BeatWait(std::uint8_t* e, std::uint8_t* a, PATHTRACK* track) {
    const std::uint32_t c = SNDI_be32(a + 8);
    int wait = Signed16(c >> 16);
    // An upper half of 0 means not reckoned yet. The result is stored there, so later calls
    // measure against the same wait although the music has moved on.
    if (wait == 0) {
        track->imp->UpdateStatus();
        PATHBEATINFO info;
        if (track->currentNode < 0 || track->section == nullptr || PATHI_beatinfo(track, &info) < 0) {
            return true;  // not playing
        }
        // The middle field is an exponent: 2 passes 4.
        wait = PATHI_calcwaitbeat(static_cast<int>((c >> 12) & 0xF), 1 << ((c >> 8) & 0xF),
                                  static_cast<int>((c >> 4) & 0xF), &info);
        if (wait <= 0) {
            return true;
        }
        // Capped so that it stays positive when read back as a signed 16-bit number.
        wait = std::min(wait, 0x7FFF);
        SNDI_putbe32(a + 8, (c & 0xFFFFU) | (static_cast<std::uint32_t>(wait) << 16));
    }
    return wait <= SinceWaitBegan(e);
}

// The N-th section node (counting from 1) labelled M, or -1.
int LabelledSection(const WENDLOSTATE& project, int n, int label) {
    for (int i = 0, seen = 0; i < project.counts.nodes; ++i) {
        const std::uint8_t* const at = PATHI_nodeptr(project, i);
        if (at == nullptr) {
            continue;  // a node the map does not hold is no section
        }
        const PathNode node(at);
        // The count rises only for a section with the right label. With label 7 on sections 3 and
        // 8, n = 2 gives 8; an n of 0 or less finds none.
        if (node.Type() == kPathNodeSection && node.Label() == label && ++seen == n) {
            return i;
        }
    }
    return -1;
}

// Sends the track to a node (or a labelled section); true when done, false while it waits to be ready.
bool GoToNode(std::uint8_t* e, std::uint8_t* a, int kindA, int kindB, PATHTRACK* track) {
    WENDLOSTATE* const project = Path::Current();
    const std::uint32_t c = SNDI_be32(a + 8);
    // The track and the queue length are kept so that a failed attempt can be undone and made
    // again at a later service.
    const PATHTRACK saved = *track;
    const int queued = project->queued;
    std::int32_t n = PATHI_getvalue(Signed16(c >> 16), kindA, track, e);
    const std::int32_t m = PATHI_getvalue(static_cast<std::int8_t>(c >> 8), kindB, track, e);
    if (n < -1 || n > project->counts.nodes) {
        n = -1;
    }
    int target = -1;
    if (n >= 0) {
        // A label of 0 or more turns n from a node number into a count of sections with that
        // label.
        target = m < 0 ? n : LabelledSection(*project, n, m);
        const std::uint8_t* const at = PATHI_nodeptr(*project, target);
        // A target outside the map or in another slot leaves the action undone, so the event stays
        // at it and tries again.
        if (at == nullptr || PathNode(at).Slot() != track->slot) {
            return false;
        }
    }
    if (track->hold) {
        return true;  // held: go-to actions leave it alone
    }
    if ((c & 0x80) != 0) {
        PATHI_stop(track);
    }
    if (track->imp->ReadyForNewRequest() != 0) {
        track->startBeat = -1;
        const int entered = PATHI_enternode(track->currentNode, target, track->control, true);
        track->currentNode = static_cast<std::int16_t>(entered < 0 ? -1 : entered);
        if (PATHI_queuenode(track) >= 0) {
            return true;
        }
    }
    *track = saved;
    // Events queued during the failed attempt go too, or each retry would queue them again.
    PATHI_dropeventsafter(queued);
    return false;
}

// What running an action on one track leaves: go on with the next slot, the event sent back to its
// while (not complete), or complete at once (a while or an else).
enum class Run { kNext, kLooped, kComplete };

// Runs one action for one track. Whether the action has finished is told by its done bit, not by
// kNext: a wait that is not over also returns kNext, and ServiceAction reads the bit after the
// last track.
Run RunOn(std::uint8_t* e, int at, PATHTRACK* track) {
    std::uint8_t* const a = Action(e, at);
    const std::uint32_t op = SNDI_be32(a + 4);
    const std::uint32_t c = SNDI_be32(a + 8);
    const int kindA = static_cast<int>((op >> 14) & 3);
    const int kindB = static_cast<int>((op >> 12) & 3);
    switch (Opcode(op)) {
        case 1: {
            const int sub = SubKind(op);
            if (sub == 3) {
                SetDone(a, true);
                return Run::kComplete;
            }
            if (sub == 4) {
                SetDone(a, true);
                return LoopBack(e, at) ? Run::kLooped : Run::kNext;
            }
            // The left operand is the upper half of the word and the right one the lower, both
            // signed.
            const bool result =
                Compare(static_cast<int>((op >> 6) & 7), PATHI_getvalue(Signed16(c >> 16), kindA, track, e),
                        PATHI_getvalue(Signed16(c), kindB, track, e));
            if (sub == 0) {  // a while: a false test skips its body and end; a true one runs the body
                if (!result) {
                    ConditionDone(e, at, false);
                }
                // A true while stays undone and is merely stepped past. kComplete ends the round
                // of tracks, so the first target track alone decides it.
                SetDone(a, !result);
                return Run::kComplete;
            }
            ConditionDone(e, at, result);
            SetDone(a, true);
            return Run::kNext;
        }
        case 8:
            PATHI_setvalue(static_cast<int>((c >> 8) & 0xFF), kindA, PATHI_getvalue(Signed16(c >> 16), kindB, track, e),
                           track, e);
            SetDone(a, true);
            return Run::kNext;
        case 14: {
            const int xi = static_cast<int>(c >> 24);
            // Worked out in 64 bits so that no operation overflows; the result is cut to its low
            // 32 bits when stored, so 0x7FFFFFFF + 1 becomes the least value. The top byte names
            // both the operand X and the place written.
            const std::int64_t x = PATHI_getvalue(xi, kindA, track, e);
            const std::int64_t y = PATHI_getvalue(Signed16(c), kindB, track, e);
            std::int64_t r = x;
            switch ((c >> 16) & 0xFF) {
                case 1:
                    r = x + y;
                    break;
                case 2:
                    r = x - y;
                    break;
                case 3:
                    r = x * y;
                    break;
                case 4:
                case 5:
                    // A divisor of 0, or the least value by -1, leaves X.
                    if (y != 0 && !(x == INT32_MIN && y == -1)) {
                        r = ((c >> 16) & 0xFF) == 4 ? x / y : x % y;
                    }
                    break;
                default:
                    break;
            }
            PATHI_setvalue(xi, kindA, static_cast<std::int32_t>(static_cast<std::uint32_t>(r)), track, e);
            SetDone(a, true);
            return Run::kNext;
        }
        case 9:
            StartEvent(PATHI_getvalue(static_cast<int>(c >> 8), kindA, track, e), c >> 8);
            SetDone(a, true);
            return Run::kNext;
        case 15: {
            const std::int32_t delay = PATHI_getvalue(static_cast<int>(c >> 16), kindB, track, e);
            const bool pause = (c & (1U << 15)) != 0;
            // Without a delay the pause or resume happens now; otherwise only its time is noted on
            // the track. Either way the action is done at once and the event does not wait for it.
            if (delay < 1) {
                track->paused = pause;
                track->imp->Pause(pause ? 1 : 0);
            } else {
                (pause ? track->pauseAt : track->resumeAt) = Path::Milliseconds() + static_cast<std::uint32_t>(delay);
            }
            SetDone(a, true);
            return Run::kNext;
        }
        case 0:
        case 10:
        case 11:
        case 12:
        case 13:
            SetDone(a, true);
            return Run::kNext;
        case 2:
            if (Wait(e, a, kindB, track)) {
                SNDI_putbe32(a + 8, SNDI_be32(a + 8) & 0xFFFF0000U);  // the remembered value goes
                SetDone(a, true);
            }
            return Run::kNext;
        case 3:
            if (BeatWait(e, a, track)) {
                SNDI_putbe32(a + 8, (SNDI_be32(a + 8) & 0xFFFFU) | 0xFFFF0000U);
                SetDone(a, true);
            }
            return Run::kNext;
        case 4:
            if (GoToNode(e, a, kindA, kindB, track)) {
                SetDone(a, true);
            }
            return Run::kNext;
        case 5:
        case 6:
        case 7: {
            // The operand word holds a signed target in the top byte, a signed curve in bits 17 to
            // 23 and the duration in the low 16. The event goes on as soon as the fade has
            // started.
            const int target = static_cast<std::int8_t>(c >> 24);
            const std::int32_t duration = PATHI_getvalue(static_cast<int>(c & 0xFFFF), kindB, track, e);
            const int curve = SignExtend((c >> 17) & 0x7F, 7);
            const int which = Opcode(op) == 5 ? kPathFadeVolume : Opcode(op) == 6 ? kPathFadeDry : kPathFadeSend;
            PATHI_startfade(track, which, target, duration, curve);
            SetDone(a, true);
            return Run::kNext;
        }
        case 16: {
            const std::int32_t n = PATHI_getvalue(static_cast<int>(c >> 24), kindB, track, e);
            static_cast<void>(((c >> 16) & 0xFF) == 0 ? PATHI_loadbank(track, n) : PATHI_unloadbank(track, n));
            SetDone(a, true);
            return Run::kNext;
        }
        case 17:
        case 18: {
            // Packed differently from the level fades: 14 unsigned bits of target (0 to 16383), 3
            // signed bits of curve (-4 to 3) and 14 bits of duration.
            const auto target = static_cast<int>(c >> 18);
            const std::int32_t duration = PATHI_getvalue(static_cast<int>(c & 0x3FFF), kindB, track, e);
            const int curve = SignExtend((c >> 15) & 7, 3);
            PATHI_startfade(track, Opcode(op) == 17 ? kPathFadePitch : kPathFadeStretch, target, duration, curve);
            SetDone(a, true);
            return Run::kNext;
        }
        default:
            SetDone(a, true);  // above 18: nothing to do
            return Run::kNext;
    }
}

// Whether a track passes the action's main-voice filter.
bool VoiceFilter(std::uint32_t target, const PATHTRACK& t) {
    // Bit 28 admits only the main voice, and wins over bits 29 to 31, which admit only the others.
    // With all four clear, both pass.
    if ((target & (1U << 28)) != 0) {
        return t.mainVoice;
    }
    return (target & 0xE0000000U) == 0 || !t.mainVoice;
}

// Runs the action on every target slot of the current project; true when it is complete.
bool ServiceAction(std::uint8_t* e, int at) {
    WENDLOSTATE* const project = Path::Current();
    std::uint8_t* const a = Action(e, at);
    const std::uint32_t target = SNDI_be32(a);
    for (int slot = 0; project != nullptr && slot < PATH_MAX_TRACKS; ++slot) {
        PATHTRACK* const t = project->tracks[slot];
        if ((target & (1U << slot)) == 0 || t == nullptr || t->imp == nullptr || !VoiceFilter(target, *t)) {
            continue;
        }
        const Run run = RunOn(e, at, t);
        // A while, an else or a loop-back acts on the event and not on a track, so the remaining
        // tracks must not run it again.
        if (run != Run::kNext) {
            return run == Run::kComplete;
        }
    }
    // One track is enough to set the bit. When no track passes the target test it stays clear, and
    // the event waits here.
    return Done(SNDI_be32(a + 4));
}

int ServiceEvent(std::uint8_t* e) {
    const std::uint32_t now = Path::Milliseconds();
    if (now < SNDI_be32(e + 8)) {
        return 0;
    }
    int steps = 0;
    while (Index(e) < Actions(e)) {
        const int at = Index(e);
        // Done actions are stepped over, which is how a test skips a body. A wait that is not
        // over, or an end that sent the event back, gives false and leaves the index alone.
        if (!Done(SNDI_be32(Action(e, at) + 4)) && !ServiceAction(e, at)) {
            break;
        }
        if (Index(e) != at) {
            break;  // the end of a while moved the event
        }
        SetIndex(e, at + 1);
        // The next action's wait counts from here, the end of this one.
        SNDI_putbe32(e + 8, now);
        ++steps;
    }
    return steps;
}

const std::uint8_t* FindEvent(const WENDLOSTATE& p, std::uint32_t id, std::uint32_t mask) {
    const std::uint32_t index = SNDI_be32(p.image + kPathMapEventIndex);
    // From the last entry down, so of two events with one id the later entry wins.
    for (int i = p.counts.events - 1; i >= 0; --i) {
        // The table holds big-endian 16-bit offsets in units of four bytes: 01 20 is 0x120, so the
        // event lies 0x480 into the image.
        const std::uint8_t* const at = p.image + 4 * ((p.image[index + 2 * i] << 8) | p.image[index + 2 * i + 1]);
        if (((SNDI_be32(at + 12) >> 8) & mask) == (id & mask)) {
            return at;
        }
    }
    return nullptr;
}

}  // namespace path_events

// Reads an operand by kind: 2 is a variable in the project's image, 1 a property of the track or
// event chosen by index, and anything else the index itself as a literal. Kind 1 without a track
// also gives the index.
std::int32_t PATHI_getvalue(int index, int kind, PATHTRACK* track, std::uint8_t* event) {
    const WENDLOSTATE* const project = Path::Current();
    if (kind == 2) {
        if (project == nullptr || index < 0) {
            return 0;
        }
        // Records are 20 bytes with the value in the last four: variable 3 starts 60 bytes into
        // the table and its value is at 76. The sum is in 64 bits so a large index fails the size
        // test instead of wrapping.
        const std::int64_t at = static_cast<std::int64_t>(SNDI_be32(project->image + kPathMapVariables)) + 20LL * index;
        return at + 20 <= project->size ? static_cast<std::int32_t>(SNDI_be32(project->image + at + 16)) : 0;
    }
    if (kind != 1 || track == nullptr) {
        return index;
    }
    switch (index) {
        case 1:
            return track->control;
        case 2:
            return track->currentNode;
        case 3:
        case 4: {
            const std::uint8_t* const node = path_events::Node(project, track->currentNode);
            if (node == nullptr) {
                return -1;
            }
            return index == 3 ? static_cast<std::int32_t>(SNDI_be32(node + 8) >> 16)
                              : static_cast<std::int32_t>((SNDI_be32(node) >> 5) & 0x3F);
        }
        case 5:
            return static_cast<std::int32_t>(SNDI_be32(event + 4));
        case 6:
            return path_events::Priority(event);
        case 7:
            return track->bus;
        case 8:
            return track->dry;
        case 9:
            return track->send;
        case 11: {
            const int next = PATHI_nextnode(track->currentNode, track->control, false);
            return next < 0 ? -1 : PATHI_enternode(track->currentNode, next, track->control, false);
        }
        case 13:
            return path_events::Status(track, &PATHSTATUS::nodeduration);
        case 15:
            return track->imp != nullptr ? track->imp->GetPitchMult() : 1;
        case 16:
            return path_events::Status(track, &PATHSTATUS::playingnode);
        case 20:
            return path_events::Status(track, &PATHSTATUS::timeleftinbeat);
        case 21:
            return path_events::Status(track, &PATHSTATUS::timeleftinbar);
        case 22:
            return path_events::Status(track, &PATHSTATUS::timeleftinnode);
        case 24:
            return track->imp != nullptr ? track->imp->GetStretchMult() : 1;
        case 25:
            return path_events::Status(track, &PATHSTATUS::barduration);
        case 26:
            return path_events::Status(track, &PATHSTATUS::beatduration);
        case 10:
            return track->mainVoice ? 1 : 0;
        case 12:
            return track->hold ? 1 : 0;
        case 14:
            return track->paused ? 1 : 0;
        case 17:
            return PATHI_trackstatus(track);
        case 18:
            return static_cast<std::int32_t>((PATHI_random() / 23) & 0xFFFF);
        case 19:
            return static_cast<std::int32_t>(Path::Milliseconds());
        case 23:
            // While a volume fade is set, the implementation's current level is given and not the
            // track's stored one.
            return track->fades[kPathFadeVolume].target != -1 && track->imp != nullptr ? track->imp->GetVolume()
                                                                                       : track->volume;
        default:
            return index;
    }
}

void PATHI_setvalue(int index, int kind, std::int32_t value, PATHTRACK* track, std::uint8_t* event) {
    if (kind == 2) {
        const WENDLOSTATE* const current = Path::Current();
        // Written to every loaded project with the current one's id, so that they agree on their
        // variables.
        for (int k = 0; current != nullptr && index >= 0 && k < PATH_MAX_PROJECTS; ++k) {
            WENDLOSTATE* const p = Path::ProjectAt(k);
            if (p == nullptr || p->counts.projectId != current->counts.projectId) {
                continue;
            }
            const std::int64_t at = static_cast<std::int64_t>(SNDI_be32(p->image + kPathMapVariables)) + 20LL * index;
            if (at + 20 <= p->size) {  // a record past the image is not written
                SNDI_putbe32(p->image + at + 16, static_cast<std::uint32_t>(value));
            }
        }
        return;
    }
    if (kind != 1 || track == nullptr) {
        return;
    }
    switch (index) {
        case 1:
            track->control = static_cast<std::uint8_t>(value);
            break;
        case 5:
            SNDI_putbe32(event + 4, static_cast<std::uint32_t>(value));
            break;
        case 6: {
            // Kept within -7 to 7 and stored in four bits: -3 becomes 0xD, which Priority reads
            // back as -3.
            const auto p = static_cast<std::uint32_t>(std::clamp(value, -7, 7)) & 0xF;
            SNDI_putbe32(event + 16, (SNDI_be32(event + 16) & ~(0xFU << 16)) | (p << 16));
            break;
        }
        case 7:
            track->bus = static_cast<std::uint8_t>(value & 7);
            break;
        case 8:
            track->dry = static_cast<std::int16_t>(std::clamp(value, 0, 127));
            if (track->imp != nullptr) {
                track->imp->SetDryLevel(track->dry);
            }
            break;
        case 9:
            track->send = static_cast<std::int16_t>(std::clamp(value, 0, 127));
            if (track->imp != nullptr) {
                // The bus goes along with the level: setting the bus above only stores it, and it
                // is passed on here with the next send value.
                track->imp->SetFXSendLevel(track->bus, track->send);
            }
            break;
        case 15:
            if (track->imp != nullptr) {
                track->imp->SetPitchMult(value);
            }
            break;
        case 24:
            if (track->imp != nullptr) {
                track->imp->SetStretchMult(value);
            }
            break;
        case 10:
            PATHI_mainvoice(track, value != 0);
            break;
        case 12:
            track->hold = value != 0;
            break;
        case 14:
            track->paused = value != 0;
            if (track->imp != nullptr) {
                track->imp->Pause(track->paused ? 1 : 0);
            }
            break;
        case 23:
            PATHI_volume(track, std::clamp(value, 0, 127));
            break;
        default:
            break;
    }
}

// Places the copy after the furthest event of this pool found in the current project's queue.
// Nothing is reserved until the copy is queued, so it must be queued before the next copy is made,
// or that one is written over it. Gives null without a project or without room.
std::uint8_t* PATHI_copyevent(const std::uint8_t* event) {
    WENDLOSTATE* const p = Path::Current();
    if (p == nullptr) {
        return nullptr;
    }
    std::uint8_t* end = p->pool;
    for (int i = 0; i < p->queued; ++i) {
        std::uint8_t* const e = p->queue[i];
        if (e >= p->pool && e < p->pool + PATH_EVENT_POOL) {
            end = std::max(end, e + path_events::Size(e));
        }
    }
    const int size = path_events::Size(event);
    if (end + size >= p->pool + PATH_EVENT_POOL) {
        return nullptr;
    }
    std::memcpy(end, event, static_cast<std::size_t>(size));
    SNDI_putbe32(end + 16, SNDI_be32(end + 16) & ~(7U << 11));
    return end;
}

int PATHI_addevent(std::uint32_t sel, std::uint8_t* event) {
    // The tests and loops rely on these levels, so they are set before the event can be serviced.
    path_events::NumberLevels(event);
    int result = kPathBadParameter;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        // A project takes part only when all its selector bits are in sel.
        if (p == nullptr || (p->selector & sel) != p->selector) {
            continue;
        }
        // Returns at once; projects earlier in the round keep the event they were given.
        if (p->queued >= PATH_EVENT_QUEUE) {
            return kPathTooMany;
        }
        SNDI_putbe32(event, PATH_milliseconds());
        SNDI_putbe32(event + 8, PATH_milliseconds());
        // Each queue holds the same pointer, so a step taken through one project is seen by all of
        // them.
        p->queue[p->queued++] = event;
        result = 0;
    }
    return result;
}

int PATH_event(int sel, unsigned ref) {
    const Path::PlayerLock lock;
    int result = kPathBadParameter;
    std::uint8_t* copy = nullptr;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        if (p == nullptr || !Path::Matches(*p, static_cast<std::uint32_t>(sel)) ||
            (ref & p->selector & 0x0F000000U) == 0) {
            continue;
        }
        const std::uint8_t* const event = path_events::FindEvent(*p, ref & 0xFFFFFF, 0xFFFFFF);
        // An event with bit 14 set cannot be started from here.
        if (event == nullptr || (SNDI_be32(event + 16) & (1U << 14)) != 0) {
            result = kPathBadParameter;
            continue;
        }
        // One copy serves all matching projects. It lives in the pool of the first that has room,
        // which also stays the current project; if a pool is full, the next match tries its own.
        if (copy == nullptr) {
            Path::SetCurrent(p);
            copy = PATHI_copyevent(event);
        }
        if (copy != nullptr) {
            result = PATHI_addevent(p->selector, copy);
        }
    }
    return result;
}

int PATH_eventsqueued(int sel) {
    const Path::PlayerLock lock;
    int count = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        const WENDLOSTATE* const p = Path::ProjectAt(k);
        if (p != nullptr && Path::Matches(*p, static_cast<std::uint32_t>(sel))) {
            // An event held in three matching queues counts three times.
            count += p->queued;
        }
    }
    return count;
}

// Judges an event against those queued after it, by the size of their priorities. A positive 5
// gives r = 6 and releases later ones up to 5; a positive 4 gives r = 4, releases up to 3 and runs
// beside another 4. A negative priority releases nothing and can only yield: -5 returns false for
// a later -5, but not for a later 5.
bool PATHI_eventtakespriority(int index) {
    WENDLOSTATE* const project = Path::Current();
    const int p = path_events::Priority(project->queue[index]);
    const int magnitude = std::abs(p);
    const int r = magnitude + p % 2;
    // Earlier events need no look here: they made this comparison at their own turn. Priority 0
    // stands outside the contest.
    for (int j = index + 1; j < project->queued;) {
        const int q = path_events::Priority(project->queue[j]);
        if (q == 0) {
            ++j;
            continue;
        }
        if (p > 0 && std::abs(q) < r) {
            PATHI_releaseevent(j, kPathEventPreempted);  // the next moves into slot j
            continue;
        }
        if ((q >= 0 && std::abs(q) <= magnitude) || std::abs(q) + std::abs(q) % 2 <= magnitude) {
            ++j;
            continue;
        }
        return false;
    }
    return true;
}

void PATHI_releaseevent(int index, int /*result*/) {
    WENDLOSTATE* const current = Path::Current();
    std::uint8_t* const e = current->queue[index];
    // Read first, because the move below overwrites the event.
    const int size = path_events::Size(e);
    // Out of every queue first, while its address still names it alone.
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        for (int i = 0; p != nullptr && i < p->queued;) {
            if (p->queue[i] == e) {
                std::copy(p->queue + i + 1, p->queue + p->queued, p->queue + i);
                p->queue[--p->queued] = nullptr;
            } else {
                ++i;
            }
        }
    }
    // An event outside the current pool only leaves the queues; no memory is closed up.
    if (e < current->pool || e >= current->pool + PATH_EVENT_POOL) {
        return;
    }
    // Closes the gap by moving the rest of the pool down. With events at 0, 60 and 100, releasing
    // the 40 bytes at 60 brings the last one to 60.
    std::memmove(e, e + size, static_cast<std::size_t>(current->pool + PATH_EVENT_POOL - (e + size)));
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        for (int i = 0; p != nullptr && i < p->queued; ++i) {
            // Pointers past the gap follow the move in every project, since other queues may hold
            // events of this pool.
            if (p->queue[i] > e && p->queue[i] < current->pool + PATH_EVENT_POOL) {
                p->queue[i] -= size;
            }
        }
    }
}

int PATHI_serviceeventqueue() {
    WENDLOSTATE* const project = Path::Current();
    if (project == nullptr) {
        return 0;
    }
    int steps = 0;
    for (int i = 0; i < PATH_EVENT_QUEUE; ++i) {
        if (i >= project->queued) {
            project->queue[i] = nullptr;
            continue;
        }
        int result = 0;
        const std::uint8_t* e = project->queue[i];
        // The checks run in turn and a later one replaces the result; any result other than 0
        // releases the event.
        if (path_events::Index(e) >= path_events::Actions(e)) {
            result = kPathEventFinished;
        }
        const std::uint32_t lifetime = SNDI_be32(e + 4);
        // Queued at 1000 with a lifetime of 500, an event is dropped once the clock passes 1500. A
        // lifetime of 0 has no limit.
        if (lifetime != 0 && SNDI_be32(e) + lifetime < Path::Milliseconds()) {
            result = kPathEventTimedOut;
        }
        // Asked even when the event is finished or timed out, so it can still push out later ones
        // on its last turn. That can move the pool, which leaves e out of date.
        if (path_events::Priority(e) != 0 && !PATHI_eventtakespriority(i)) {
            result = kPathEventPreempted;
        }
        if (result == 0) {
            steps += path_events::ServiceEvent(project->queue[i]);  // where pre-emptions left it
        } else {
            PATHI_releaseevent(i, result);
            --i;  // the queue closed up: look at this slot again
        }
    }
    return steps;
}

void PATHI_startevent(std::uint32_t id, std::uint32_t mask) {
    WENDLOSTATE* const project = Path::Current();
    const std::uint8_t* const event = project != nullptr ? path_events::FindEvent(*project, id, mask) : nullptr;
    std::uint8_t* const copy = event != nullptr ? PATHI_copyevent(event) : nullptr;
    if (copy != nullptr) {
        // The top four bits are all set, so bits 24 to 27 of the current project decide which
        // projects match. The result is dropped: a start that finds no room goes unreported.
        static_cast<void>(PATHI_addevent((project->selector & 0x0F000000U) | 0xF0000000U, copy));
    }
}

void PATHI_dropeventsafter(int count) {
    WENDLOSTATE* const project = Path::Current();
    // New events join at the end, so a queue length noted earlier marks off what has been added
    // since. Taking the last one each time leaves the older events in place.
    while (project != nullptr && project->queued > count) {
        PATHI_releaseevent(project->queued - 1, kPathEventPreempted);
    }
}
