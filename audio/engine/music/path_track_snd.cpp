/*
 * Plays the path player's nodes on the sound engine, either as a single voice from a loaded sample
 * bank or as requests queued on one stream. Public setters check the range and skip repeats, then
 * call the kind's Apply method, which also keeps the value in mOpts. Status is lazy: a successful
 * Play, a Stop or UpdateStatus marks it dirty, and the next ReadyForNewRequest or GetPathStatus
 * has CheckStatus rebuild it from the engine. A sub-bank lives in a slot, through which it is
 * added, polled, cut down to its header and removed.
 */
#include "audio/engine/music/path_track_snd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_player.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/streams/snd_stream.h"
#include "foundation/image/image_view.h"

namespace path_track_snd {

// The playing node's meter in the current project; zeros when there is none.
struct Meter {
    int beatsPerBar = 0;
    int bars = 0;
    bool sliced = false;
};
// The zeros stand both for having no project and for a node that the project doesn't hold, so
// GetPathStatus tests them before it divides.
Meter MeterOf(int node) {
    Meter m;
    const WENDLOSTATE* const project = Path::Current();
    const std::uint8_t* const at = project != nullptr ? PATHI_nodeptr(*project, node) : nullptr;
    if (at != nullptr) {
        const PathNode n(at);
        m.beatsPerBar = n.BeatsPerBar();
        m.bars = n.Bars();
        m.sliced = n.BeatSliced();
    }
    return m;
}

void PlayerTimerService() {
    PATHI_servicetimer();
}

}  // namespace path_track_snd

namespace Path {

PathTrackSnd::PathTrackSnd() {
    PathToSnd::GetDefaultPlayOptsOf(&mOpts);
    // The pointer leads into this same object, so whoever edits the options through GetPlayOpts
    // changes what the next bank voice starts with. A copied track would still point at the
    // original's options.
    mPlayOpts = &mOpts;
}

void PathTrackSnd::ClearStatus() {
    mStatus = PATHSTATUS{};
    mStatus.playingnode = -1;
    mStatus.currentnode = -1;
    mStatus.currentrequest = -1;
    mStatus.timeremaining = -1;
    mStatus.readyforrequest = 1;
}

int PathTrackSnd::SetVolume(int volume) {
    if (volume < 0 || volume > 127) {
        return -8;
    }
    // An unchanged value returns -1 without touching the engine, which callers must tell apart
    // from the -8 of a value out of range.
    if (volume == mVolume) {
        return -1;
    }
    return ApplyVolume(volume);
}

int PathTrackSnd::SetPitchMult(int mult) {
    // 4096 is normal speed, so the range runs from standstill, which Pause uses, to four times
    // normal. The upper bound also fits the 16-bit option field.
    if (mult < 0 || mult > 16384) {
        return -8;
    }
    if (mult == mOpts.pitchmult) {
        return -1;
    }
    return ApplyPitch(mult);
}

int PathTrackSnd::SetStretchMult(int mult) {
    // Stretch scales time, with 4096 as normal: 2048 halves the playing time and 8192 doubles it.
    if (mult < 2048 || mult > 8192) {
        return -8;
    }
    if (mult == mOpts.timemult) {
        return -1;
    }
    return ApplyStretch(mult);
}

int PathTrackSnd::ReadyForNewRequest() {
    if (mStatusDirty) {
        CheckStatus();
    }
    return mStatus.readyforrequest;
}

int PathTrackSnd::Pause(int pause) {
    // A pause is a pitch of zero. ApplyPitch writes its argument into mSavedPitch, so the old
    // pitch is held in a local and put back afterwards. With pitch 5000, pausing leaves 0 in force
    // and 5000 saved, and resuming applies 5000 again.
    if (pause != 0) {
        if (mSavedPitch < 0) {
            mSavedPitch = mOpts.pitchmult;
        }
        const int saved = mSavedPitch;
        ApplyPitch(0);
        mSavedPitch = saved;  // a second pause keeps the pitch from before the first
        return 0;
    }
    if (mSavedPitch >= 0) {
        const int saved = mSavedPitch;
        mSavedPitch = -1;
        ApplyPitch(saved);
    }
    return 0;
}

void PathTrackSnd::SetName(const char* name) {
    // A longer name is cut to 15 characters plus the terminator, and null becomes an empty name.
    std::snprintf(mName, sizeof(mName), "%s", name != nullptr ? name : "");
}

int PathTrackSnd::GetPathStatus(PATHSTATUS* out) {
    if (mStatusDirty) {
        CheckStatus();
    }
    // The meter is looked up after the refresh, because CheckStatus may have changed the playing
    // node. Take a node of 8000 ms with 4 bars of 4 beats and 2900 ms left: a bar is 2000 ms and a
    // beat 500 ms, the playing beat is 5100 / 500 + 1 = 11, with 900 ms left in the bar and 400 ms
    // in the beat. Beats count from 1 across the whole node, replacing the value CheckStatus
    // stored.
    const path_track_snd::Meter m = path_track_snd::MeterOf(mStatus.playingnode);
    const int node = mStatus.nodeduration;
    const int beats = m.beatsPerBar * m.bars;
    if (m.bars != 0) {
        mStatus.barduration = node / m.bars;
    }
    if (beats != 0) {
        mStatus.beatduration = node / beats;
    }
    mStatus.playingbeat = mStatus.beatduration != 0 ? (node - mStatus.timeleftinnode) / mStatus.beatduration + 1 : 0;
    mStatus.timeleftinbar = mStatus.barduration != 0 ? mStatus.timeleftinnode % mStatus.barduration : 0;
    mStatus.timeleftinbeat = mStatus.beatduration != 0 ? mStatus.timeleftinnode % mStatus.beatduration : 0;
    *out = mStatus;
    return 1;
}

// Bank tracks.

PathTrackSndBank::PathTrackSndBank(int slots) : mSlots(static_cast<std::size_t>(std::max(slots, 0))) {
    // A negative slot count has become zero. The vector keeps this size for the track's life, so
    // pointers from GetSubBankPtr stay valid.
    mMaxSubBanks = static_cast<int>(mSlots.size());
    ClearStatus();
}

PathTrackSndBank::~PathTrackSndBank() {
    // The voice must end before the banks it plays from are removed. RemoveSubBank resets a slot
    // in place and erases nothing, so the loop over mSlots stays valid.
    Stop();
    for (PATHSUBBANKSTATUS& s : mSlots) {
        if (s.subbanknum >= 0) {
            RemoveSubBank(s.subbanknum);
        }
    }
}

int PathTrackSndBank::Play(int node, std::uint32_t position, int beat, int, std::uint32_t durationMs) {
    // The position packs two numbers: the sub-bank in the high 16 bits and the entry of beat 1 in
    // the low 16. Position 0x00030010 with beat 2 picks sub-bank 3 and entry 2 + 16 - 1 = 17. The
    // shift can't give -1, so a free slot is never matched.
    PATHSUBBANKSTATUS* const slot = GetSubBankPtr(static_cast<int>(position >> 16));
    if (slot == nullptr || slot->bankhandle < 0) {
        return -1;
    }
    const int entry = beat + static_cast<int>(position & 0xFFFF) - 1;
    int voice = -1;
    {
        // One critical section covers the stop, the start and the send level, so the engine can't
        // run between the old voice and the finished setup of the new one. The send level is set
        // separately because SetFXSendLevel doesn't keep it in mOpts.
        const SNDSYSCRITICAL critical;
        if (mVoice >= 0) {
            SNDstop(mVoice);
        }
        voice = SNDBANK_play(slot->bankhandle, entry, &mOpts);
        if (voice >= 0) {
            SNDfxlevel(voice, mBus, mFxSendLevel);
        }
    }
    mHandle = slot->bankhandle;
    if (voice < 0) {
        mVoice = -1;
        return voice;
    }
    mEntry = entry;
    mNode = node;
    mBeat = beat - 1;
    mVoice = voice;
    mDuration = durationMs;
    slot->lastplaytime = static_cast<std::int32_t>(Path::Milliseconds());
    mStatusDirty = true;
    return voice;
}

void PathTrackSndBank::CheckStatus() {
    ClearStatus();
    // Cleared before the early returns, so an idle track isn't examined again until something
    // marks it dirty.
    mStatusDirty = false;
    if (mHandle < 0 || mEntry < 0 || mVoice < 0) {
        return;
    }
    const SNDSYSCRITICAL critical;
    SNDSAMPLEFORMAT format{};
    SNDSAMPLEATTR attr{};
    SNDSAMPLEDESC desc{};
    // A zero sample rate is treated like a failed lookup, since the length below divides by it.
    if (SNDBANK_patchinfo(mHandle, mEntry, &format, &attr, &desc) < 0 || format.samplerate == 0) {
        mNode = -1;
        mHandle = -1;
        mVoice = -1;
        return;
    }
    // A negative answer means there is no voice left to report on. Forgetting the handles leaves
    // the cleared status in place, which says idle and ready.
    const int remaining = SNDtimeremaining(mVoice);
    if (remaining < 0) {
        mHandle = -1;
        mVoice = -1;
        return;
    }
    const path_track_snd::Meter m = path_track_snd::MeterOf(mNode);
    // The 64-bit constant keeps the product from overflowing: 3,000,000 frames times 1000 passes
    // the 32-bit limit, yet at 48000 Hz the result is just 62500 ms.
    const int length = static_cast<int>(1000LL * desc.totalframes / format.samplerate);
    const int progVol = SNDCTRL_getprogvol(mVoice);
    if (progVol < 0) {
        mStatusCode = progVol;
    }
    mStatus.playingnode = mNode;
    mStatus.currentnode = mNode;
    mStatus.playingbeat = mBeat;
    mStatus.currentrequest = mVoice;
    // The engine's count is in hundredths of a second, the status in milliseconds.
    mStatus.timeremaining = remaining * 10;
    // In a sliced node each beat is a sample of its own, so the sample's length is scaled up to
    // the node. With 500 ms samples, 4 beats, the second beat playing (mBeat 1) and 300 ms left,
    // the node lasts 2000 ms and has 300 + 500 * 2 = 1300 ms to go.
    mStatus.nodeduration = m.sliced ? length * m.beatsPerBar : length;
    mStatus.timeleftinnode = mStatus.timeremaining + (m.sliced ? length * (m.beatsPerBar - (mBeat + 1)) : 0);
    mStatus.timebuffered = length;
}

void PathTrackSndBank::Stop() {
    {
        const SNDSYSCRITICAL critical;
        if (mVoice >= 0) {
            SNDstop(mVoice);
        }
    }
    // Dropping the handle doesn't unload the bank, which stays in its slot; the next Play sets the
    // handle again.
    mStatus.readyforrequest = 1;
    mVoice = -1;
    mHandle = -1;
    mStatusDirty = true;
}

// Without a voice the call succeeds with 0 and the value waits in mOpts for the next Play. With
// one, the engine's result is returned, but the value is kept even when that result is an error.
// The other bank setters below follow the same pattern.
int PathTrackSndBank::ApplyVolume(int volume) {
    const SNDSYSCRITICAL critical;
    const int result = mVoice >= 0 ? SNDvol(mVoice, volume) : 0;
    mVolume = volume;
    mOpts.vol = static_cast<std::int8_t>(volume);
    return result;
}

int PathTrackSndBank::SetDryLevel(int level) {
    const SNDSYSCRITICAL critical;
    const int result = mVoice >= 0 ? SNDCTRL_drylevel(mVoice, level) : 0;
    mDryLevel = level;
    mOpts.drylevel = static_cast<std::int8_t>(level);
    return result;
}

int PathTrackSndBank::SetFXSendLevel(int bus, int level) {
    const SNDSYSCRITICAL critical;
    const int result = mVoice >= 0 ? SNDfxlevel(mVoice, bus, level) : 0;
    // Just one level and bus are remembered, and Play applies that pair to the next voice.
    mFxSendLevel = level;
    mBus = bus;
    return result;
}

int PathTrackSndBank::ApplyPitch(int mult) {
    const SNDSYSCRITICAL critical;
    const int result = mVoice >= 0 ? SNDpitchmult(mVoice, mult) : 0;
    mSavedPitch = mult;
    mOpts.pitchmult = static_cast<std::uint16_t>(mult);
    return result;
}

int PathTrackSndBank::ApplyStretch(int mult) {
    const SNDSYSCRITICAL critical;
    const int result = mVoice >= 0 ? SNDCTRL_timemult(mVoice, mult) : 0;
    mOpts.timemult = static_cast<std::uint16_t>(mult);
    return result;
}

// Passing -1 finds the first free slot, which is how GetAvailSubBankPtr works.
PATHSUBBANKSTATUS* PathTrackSndBank::GetSubBankPtr(int n) {
    for (PATHSUBBANKSTATUS& s : mSlots) {
        if (s.subbanknum == n) {
            return &s;
        }
    }
    return nullptr;
}

// The slot must already carry number n and the file size, because this method fills in neither.
// The engine is handed the address of the slot's bankhandle, one more reason for mSlots never to
// be resized.
int PathTrackSndBank::AddSubBank(int n, void* data) {
    PATHSUBBANKSTATUS* const s = GetSubBankPtr(n);
    if (s == nullptr || data == nullptr) {
        return -8;
    }
    const int bytes = std::max(s->filesize, 0);
    // The longest text fits: 15 characters of name, 10 of fixed text and up to 11 for the number,
    // plus the terminator, make 37.
    char name[40];
    std::snprintf(name, sizeof(name), "%s sub-bank %d", mName, n);
    const SNDSYSCRITICAL critical;
    return SNDBANK_asyncloadmem(&s->bankhandle,
                                Image::ImageView::InConsoleMemory(name, data, static_cast<std::uint32_t>(bytes)));
}

// The engine's query takes no sub-bank number, so the answer isn't tied to a particular slot.
bool PathTrackSndBank::AddSubBankDone(int) {
    const SNDSYSCRITICAL critical;
    return SNDBANK_asyncloadmemdone() != 0;
}

int PathTrackSndBank::DetachSubBankHeader(int n, int status) {
    PATHSUBBANKSTATUS* const s = GetSubBankPtr(n);
    if (s == nullptr || s->bankhandle < 0 || status != 7) {
        return -8;  // the bank plays from the whole image: it stays
    }
    // The header is copied out before the file is freed, since it lies inside that file. If no
    // memory can be had, the slot keeps the whole image and nothing has changed.
    const SNDSYSCRITICAL critical;
    const int size = SNDbankheadersize(s->bankhandle);
    void* const header = size > 0 ? PATHI_memalloc(static_cast<std::size_t>(size)) : nullptr;
    if (header == nullptr) {
        return -8;
    }
    SNDbankheadercopy(header, s->bankhandle);
    PATHI_memfree(s->filedata);
    s->filedata = header;
    return 0;
}

int PathTrackSndBank::RemoveSubBank(int n) {
    PATHSUBBANKSTATUS* const s = GetSubBankPtr(n);
    if (s == nullptr) {
        return -8;
    }
    int result = 0;
    // An attached bank belongs to whoever loaded it, so its slot is just cleared and neither the
    // bank nor any memory is released.
    if (!s->external) {
        if (s->bankhandle >= 0) {
            if (mHandle == s->bankhandle) {
                Stop();  // its voice plays out of the image about to go
            }
            const SNDSYSCRITICAL critical;
            // The engine gives up the bank before the memory behind it is freed. The slot is
            // cleared afterwards whatever this returns.
            result = SNDbankremove(s->bankhandle);
        }
        PATHI_memfree(s->filedata);  // a bank refused when attached keeps its file until here
    }
    *s = PATHSUBBANKSTATUS{};
    return result;
}

int PathTrackSndBank::AttachSubBank(int n, int bank) {
    // A duplicate is refused before a free slot is looked for, which keeps sub-bank numbers unique
    // among attached banks.
    if (GetSubBankPtr(n) != nullptr) {
        return -188;
    }
    PATHSUBBANKSTATUS* const s = GetAvailSubBankPtr();
    if (s == nullptr) {
        return -13;
    }
    *s = PATHSUBBANKSTATUS{};
    s->subbanknum = n;
    s->ready = true;
    s->external = true;
    s->bankhandle = bank;
    s->info.priority = 100;
    return 0;
}

int PathTrackSndBank::DetachSubBank(int n) {
    PATHSUBBANKSTATUS* const s = GetSubBankPtr(n);
    if (s == nullptr) {
        return -8;
    }
    // Read before the reset, which puts the handle back to -1.
    const int bank = s->bankhandle;
    *s = PATHSUBBANKSTATUS{};
    return bank;
}

// Stream tracks.

PathTrackSndStream::PathTrackSndStream(int requests) : mRequests(static_cast<std::size_t>(std::max(requests, 1))) {
    // The constructor makes at least one record, so mRequests.front() is valid everywhere below.
    mMaxRequests = static_cast<int>(mRequests.size());
    ClearStatus();
}

PathTrackSndStream::~PathTrackSndStream() {
    // The stream works inside mBuffer, so it is destroyed before that memory is freed.
    if (mHandle >= 0) {
        const SNDSYSCRITICAL critical;
        SNDSTRM_destroy(mHandle);
    }
    PATHI_memfree(mBuffer);
}

int PathTrackSndStream::Play(int node, std::uint32_t position, int, int flags, std::uint32_t durationMs) {
    mStatusDirty = true;
    if (mHandle < 0) {
        return -1;
    }
    // Positions count in units of 128 bytes, and a large one passes 32 bits once multiplied, hence
    // the wider type.
    const std::uint64_t offset = static_cast<std::uint64_t>(position) * 128;
    int request = -1;
    {
        const SNDSYSCRITICAL critical;
        // The cache holds the start of the file. With 65536 cached bytes, position 500 is byte
        // 64000 and queues the last 1536 bytes from memory, while position 512 is byte 65536 and
        // goes to the file. An offset too big for an int queues nothing and leaves the request at
        // -1.
        if (mCache != nullptr && offset < static_cast<std::uint64_t>(mCacheSize)) {
            request = SNDSTRM_queuemem(mHandle, flags, mCache + offset, mCacheSize - static_cast<int>(offset));
        } else if (offset <= 0x7FFFFFFF) {
            request = SNDSTRM_queuefile(mHandle, flags, mPath, static_cast<int>(offset));
        }
    }
    if (request < 0) {
        return request;
    }
    // The newest record is the first, so that the records with a request lie together from record 0 and the
    // player's sum of TimeRemaining(0), (1), ... counts every request still queued; the oldest drops off.
    std::rotate(mRequests.rbegin(), mRequests.rbegin() + 1, mRequests.rend());
    // The rotation has brought the oldest record to the front, where it is overwritten: A, B, C
    // become C, A, B and then new, A, B.
    mRequests.front() = Request{durationMs, request, 0, node, -1};
    mActiveRequests = static_cast<int>(
        std::count_if(mRequests.begin(), mRequests.end(), [](const Request& r) { return r.request >= 0; }));
    mStatus.readyforrequest = 0;
    return request;
}

void PathTrackSndStream::CheckStatus() {
    ClearStatus();
    mStatusDirty = false;
    if (mHandle < 0) {
        return;
    }
    const SNDSYSCRITICAL critical;
    SNDSTREAMSTATUS stream{};
    SNDSTRM_status(mHandle, &stream);
    mStatus.readyforrequest = stream.outstandingrequests >= static_cast<int>(mRequests.size()) ? 0 : 1;
    mStatus.timeremaining = 0;
    mStatus.timebuffered = 0;
    // The walk goes from newest to oldest, so timeleftinnode ends up with the value of the oldest
    // request that sets it, while the remaining and buffered times add up over the queue.
    for (Request& r : mRequests) {
        if (r.request < 0) {
            continue;
        }
        SNDREQUESTSTATUS s{};
        const int result = SNDSTRM_requeststatus(r.request, &s);
        if (result >= 0 && (s.state == 0 || s.state == 2)) {
            // When both times are zero the request has no progress to report yet, so its full
            // duration counts as left.
            r.left = s.currenttime == 0 && s.timetoend == 0 ? static_cast<int>(r.duration) : s.timetoend;
            mStatus.timeleftinnode = r.left;
            mStatus.timeremaining += r.left;
            mStatus.timebuffered += s.timebuffered;
            // A new request is welcome once the queued ones are buffered to their ends; 1200 ms
            // buffered out of 3000 ms left holds it back.
            if (s.timebuffered < r.left) {
                mStatus.readyforrequest = 0;
            }
        } else if (result >= 0 && s.state == 1) {
            mStatus.timeremaining += static_cast<int>(r.duration);
            mStatus.timebuffered += s.timebuffered;
            mStatus.readyforrequest = 0;
        } else {
            // The engine no longer has this request in a live state, so the record is freed and
            // the count of remaining time skips it.
            r.request = -1;
            r.node = -1;
        }
    }
    for (auto r = mRequests.rbegin(); r != mRequests.rend(); ++r) {  // the oldest with a node is playing
        if (r->node >= 0) {
            mStatus.playingnode = r->node;
            mStatus.playingbeat = r->beat;
            break;
        }
    }
    const Request& newest = mRequests.front();
    mStatus.currentnode = newest.node;
    mStatus.currentrequest = newest.request;
    mStatus.nodeduration = static_cast<int>(newest.duration);
    // The volume is taken from the engine, so SetVolume compares a new value with what the stream
    // reports.
    mVolume = SNDSTRM_getprogvol(mHandle);
}

int PathTrackSndStream::GetPathStatus(PATHSTATUS* out) {
    PathTrackSnd::GetPathStatus(out);
    const int pitch = mOpts.pitchmult;
    const int stretch = mOpts.timemult;
    if (pitch == 4096 && stretch == 4096) {
        return 1;
    }
    std::int32_t* const times[] = {&out->nodeduration,  &out->barduration,    &out->beatduration, &out->timeleftinnode,
                                   &out->timeleftinbar, &out->timeleftinbeat, &out->timebuffered, &out->timeremaining};
    // Converts the times from the material's own speed to what is heard: at pitch 8192 and normal
    // stretch, 4000 ms become 2000 ms. A pitch of zero never reaches the end, so the largest value
    // is given. Only the caller's copy is scaled; mStatus stays as it was, so repeated calls don't
    // compound, and TimeRemaining and TimeBuffered return unscaled times.
    for (std::int32_t* t : times) {
        *t = pitch == 0 ? 0x7FFFFFFF
                        : static_cast<std::int32_t>(static_cast<double>(*t) * (4096.0 / pitch) * (stretch / 4096.0));
    }
    return 1;
}

// Answers from the last CheckStatus without refreshing. The -8 for an empty record ends the
// player's sum over the queue.
int PathTrackSndStream::TimeRemaining(int request) {
    if (request == -1) {
        return mStatus.timeremaining;
    }
    if (request >= 0 && request < static_cast<int>(mRequests.size()) &&
        mRequests[static_cast<std::size_t>(request)].request >= 0) {
        return mRequests[static_cast<std::size_t>(request)].left;
    }
    return -8;
}

void PathTrackSndStream::Stop() {
    if (mHandle >= 0) {
        const SNDSYSCRITICAL critical;
        // The records stay as they are here; the next CheckStatus asks the engine about each and
        // frees those that have ended.
        SNDSTRM_purge(mHandle);
    }
    mStatus.readyforrequest = 1;
    mStatusDirty = true;
}

int PathTrackSndStream::ApplyVolume(int volume) {
    const SNDSYSCRITICAL critical;
    // The stream takes a fraction where the track keeps 0 to 127, so 127 becomes 1.0.
    const int result = mHandle >= 0 ? SNDSTRM_setvol(mHandle, -1, static_cast<float>(volume) / 127.0f) : 0;
    mVolume = volume;
    mOpts.vol = static_cast<std::int8_t>(volume);
    return result;
}

int PathTrackSndStream::SetDryLevel(int level) {
    const SNDSYSCRITICAL critical;
    mDryLevel = level;
    return mHandle >= 0 ? SNDSTRM_drylevel(mHandle, level) : 0;
}

int PathTrackSndStream::SetFXSendLevel(int bus, int level) {
    const SNDSYSCRITICAL critical;
    mFxSendLevel = level;
    return mHandle >= 0 ? SNDSTRM_fxlevel(mHandle, bus, level) : 0;
}

int PathTrackSndStream::ApplyPitch(int mult) {
    const SNDSYSCRITICAL critical;
    const int result = mHandle >= 0 ? SNDSTRM_pitchmult(mHandle, mult) : 0;
    mOpts.pitchmult = static_cast<std::uint16_t>(mult);
    mSavedPitch = mult;
    return result;
}

int PathTrackSndStream::ApplyStretch(int mult) {
    const SNDSYSCRITICAL critical;
    const int result = mHandle >= 0 ? SNDSTRM_timemult(mHandle, mult) : 0;
    mOpts.timemult = static_cast<std::uint16_t>(mult);
    return result;
}

int PathTrackSndStream::ModifyHold(int hold) {
    const Request& newest = mRequests.front();
    // Only the newest request can have its hold changed, and it must not have ended.
    if (newest.request < 0) {
        return -8;
    }
    const SNDSYSCRITICAL critical;
    return SNDSTRM_modifyhold(newest.request, hold);
}

void PathTrackSndStream::StreamCache(std::uint8_t* memory, int size) {
    // The cache memory stays the caller's: the track never frees it, so it must outlast its use
    // here. Null sets the size to 0 and sends Play to the file.
    mCache = memory;
    mCacheSize = memory != nullptr ? std::max(size, 0) : 0;
}

void PathTrackSndStream::SetFilePath(const char* path) {
    std::snprintf(mPath, sizeof(mPath), "%s", path != nullptr ? path : "");
}

int PathTrackSndStream::AttachStreamInstance(int stream, void* buffer) {
    // On refusal the track takes nothing, and both the stream and the buffer remain the caller's.
    if (mHandle >= 0) {
        return -188;
    }
    mHandle = stream;
    mBuffer = buffer;
    mStatusDirty = true;
    return 0;
}

int PathTrackSndStream::DetachStreamInstance(void*& buffer) {
    if (mHandle < 0) {
        return -43;
    }
    // With the handle and buffer cleared, the destructor no longer destroys this stream, and both
    // are the caller's to release.
    buffer = mBuffer;
    mBuffer = nullptr;
    const int stream = mHandle;
    mHandle = -1;
    return stream;
}

// The sound adapter.

PathToSnd::PathToSnd() {
    SNDSYS_add100hzclient(&path_track_snd::PlayerTimerService);
}

PathToSnd::~PathToSnd() {
    SNDSYS_remove100hzclient(&path_track_snd::PlayerTimerService);
}

void PathToSnd::GetDefaultPlayOpts(SNDPLAYOPTS* opts) {
    GetDefaultPlayOptsOf(opts);
}

void PathToSnd::GetDefaultPlayOptsOf(SNDPLAYOPTS* opts) {
    *opts = SNDPLAYOPTS{};
    opts->vol = 127;
    opts->bend = 64;
    opts->keynum = 60;
    opts->velocity = 127;
    opts->drylevel = 127;
    opts->fxlevel0 = 0;
    // For the three multipliers 4096 means unchanged.
    opts->pitchmult = 4096;
    opts->timemult = 4096;
    opts->tempomult = 4096;
    opts->lowpasscutoff = 0xFFFF;
    opts->highpasscutoff = 0;
}

int PathToSnd::StreamBufferBytes(int requests, float seconds, int bytesPerMs) {
    if (bytesPerMs == 0) {
        bytesPerMs = 48;
    }
    // Two seconds at the default 48 bytes per millisecond need 96000 bytes. The cap is applied
    // before the cast, because converting a double too large for an int is undefined, and it
    // leaves room for the overhead added later. The file adapter's minimum then acts as a floor.
    const double bytes = 1000.0 * static_cast<double>(seconds) * bytesPerMs;
    int size = bytes >= 0x40000000 ? 0x40000000 : static_cast<int>(bytes);
    IPathToOrvik* const files = FileAdapter();
    return std::max(size, files != nullptr ? files->GetMinStreamBufferSize(requests) : 0);
}

int PathToSnd::CreateStreamTrack(IPathTrack*& out, int requests, float seconds, int bytesPerMs) {
    auto* track = new PathTrackSndStream(requests);
    // Written as a negation so that a NaN also lands here.
    if (!(seconds > 0.0f)) {
        out = track;  // no stream: it plays nothing
        return 0;
    }
    // Fifteen blocks a second plus one, so two seconds give 31; the limit of 4096 is applied
    // before the cast.
    const int blocks = static_cast<int>(std::min(15.0f * seconds, 4096.0f)) + 1;
    const int size = StreamBufferBytes(requests, seconds, bytesPerMs) + SNDSTRM_overhead(requests, blocks);
    void* const buffer = PATHI_memalloc(static_cast<std::size_t>(size));
    if (buffer == nullptr) {
        delete track;
        return -108;
    }
    int stream = -1;
    {
        const SNDSYSCRITICAL critical;
        stream = SNDSTRM_create(track->GetPlayOpts(), requests, blocks, buffer, size);
    }
    // The track doesn't own the buffer until AttachStreamInstance, so both are released by hand
    // here, and out is left untouched.
    if (stream < 0) {
        PATHI_memfree(buffer);
        delete track;
        return stream;
    }
    track->AttachStreamInstance(stream, buffer);
    out = track;
    return 0;
}

int PathToSnd::CreateBankTrack(IPathTrack*& out, int slots) {
    out = new PathTrackSndBank(slots);
    return 0;
}

}  // namespace Path

void PATH_vectortosnd() {
    Path::InstallSoundAdapter(new Path::PathToSnd);
}
