// Stand-ins for the music path player's tests: an allocator over malloc and a track implementation whose
// answers the test sets and which records what the player asks of it.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/engine/music/path_player.h"
#include "audio/engine/music/path_track.h"
#include "foundation/memory/allocator.h"

namespace path_fakes {

// Counts blocks without tracking them: `live` rises with an Alloc and falls with a Free, so 0
// after PATH_shutdown means as many blocks came back as went out. A count of 1 after a failed
// sub-bank load means the track itself is all that is left.
class MallocAllocator : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        lastTag = tags != nullptr ? tags->mTag : 0;
        ++live;
        return std::malloc(size);
    }
    void Free(void* block, std::size_t) override {
        --live;
        std::free(block);
    }
    // The fixture owns the allocator as a member, so the count is constant and Release deletes
    // nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int live = 0;
    std::uint32_t lastTag = 0;
};

// An implementation whose answers the test sets, recording what the player asks of it.
class FakeTrack : public Path::IPathTrack {
public:
    // The log is borrowed and has to outlive the fake, since the destructor still appends to it.
    explicit FakeTrack(std::vector<std::string>* log) : mLog(log) {}
    ~FakeTrack() override {
        // Sub-banks still loaded go back through PATHI_memfree, so the allocator their data came
        // from must still be set when the track is destroyed.
        for (PATHSUBBANKSTATUS& s : banks) {
            PATHI_memfree(s.filedata);
        }
        mLog->push_back("deleted");
    }
    void Stop() override { mLog->push_back("stop"); }
    int Pause(int pause) override {
        mLog->push_back("pause " + std::to_string(pause));
        return 0;
    }
    int ReadyForNewRequest() override { return ready; }
    // -1 asks for the total; other values index `left`. With left = {500, 200}, request 1 gives
    // 200 and request 2, past the end, gives -1.
    int TimeRemaining(int request) override {
        if (request == -1) {
            return total;
        }
        return request >= 0 && request < static_cast<int>(left.size()) ? left[static_cast<std::size_t>(request)] : -1;
    }
    int TimeBuffered() override { return buffered; }
    int GetPathStatus(PATHSTATUS* out) override {
        *out = status;
        return 1;
    }
    int Play(int node, std::uint32_t offset, int beat, int, std::uint32_t duration) override {
        mLog->push_back("play " + std::to_string(node) + " at " + std::to_string(offset) + " beat " +
                        std::to_string(beat) + " for " + std::to_string(duration));
        return playResult;
    }
    int GetVolume() override { return volume; }
    // Stores and logs the value exactly as it arrives, so a limit seen in the log was applied by
    // the player: setting 200 through PATHI_setvalue logs "volume 127".
    int SetVolume(int v) override {
        volume = v;
        mLog->push_back("volume " + std::to_string(v));
        return 0;
    }
    int SetDryLevel(int v) override {
        mDryLevel = v;
        mLog->push_back("dry " + std::to_string(v));
        return 0;
    }
    // One level is kept for all buses, the last one set; only the log tells the buses apart.
    int SetFXSendLevel(int bus, int v) override {
        mFxSendLevel = v;
        mLog->push_back("send " + std::to_string(bus) + " " + std::to_string(v));
        return 0;
    }
    int GetPitchMult() override { return pitch; }
    int SetPitchMult(int v) override {
        pitch = v;
        mLog->push_back("pitch " + std::to_string(v));
        return 0;
    }
    int GetStretchMult() override { return stretch; }
    int SetStretchMult(int v) override {
        stretch = v;
        mLog->push_back("stretch " + std::to_string(v));
        return 0;
    }
    // Sub-bank slots of a bank track; a slot's data is freed through the player's hooks when it goes.
    PATHSUBBANKSTATUS* GetSubBankPtr(int n) override {
        // The pointer returned points into `banks`, so the vector must have its final size before
        // the player asks for slots.
        for (PATHSUBBANKSTATUS& s : banks) {
            if (s.subbanknum == n) {
                return &s;
            }
        }
        return nullptr;
    }
    // A free slot is one whose number is -1, which relies on a default PATHSUBBANKSTATUS carrying
    // that number.
    PATHSUBBANKSTATUS* GetAvailSubBankPtr() override { return GetSubBankPtr(-1); }
    int AddSubBank(int n, void*) override {
        mLog->push_back("attach " + std::to_string(n));
        // Takes the size from the slot, not from the bank data, so the slot must be filled in
        // before the attach; -1 records an attach without a slot.
        attachedSizes.push_back(GetSubBankPtr(n) != nullptr ? GetSubBankPtr(n)->filesize : -1);
        return attachResult;
    }
    bool AddSubBankDone(int) override { return attached; }
    int DetachSubBankHeader(int n, int status) override {
        mLog->push_back("header " + std::to_string(n) + " " + std::to_string(status));
        return 0;
    }
    int RemoveSubBank(int n) override {
        PATHSUBBANKSTATUS* const s = GetSubBankPtr(n);
        mLog->push_back("remove " + std::to_string(n));
        // The data is freed before the reset, which would otherwise drop the only pointer the slot
        // has to it. The reset also makes the slot available again.
        PATHI_memfree(s->filedata);
        *s = PATHSUBBANKSTATUS{};
        return 0;
    }
    int ready = 0;
    bool attached = true;
    // What AddSubBank answers; a test sets a negative value such as -5 to have the bank refused.
    int attachResult = 7;
    std::vector<int> attachedSizes;  // each attached sub-bank's bytes
    std::vector<PATHSUBBANKSTATUS> banks;
    std::vector<int> left;
    int total = 0;
    int buffered = 0;
    int volume = 127;
    int pitch = 4096;
    int stretch = 4096;
    int playResult = 1;
    PATHSTATUS status;

private:
    std::vector<std::string>* mLog;
};

}  // namespace path_fakes
