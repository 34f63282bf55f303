// The event runtime's main-thread guard: a pair of flags that marks "inside an entry point", not a lock
// between threads. Allocations check it to catch calls from outside an entry point.
#pragma once

namespace audio::BriselRT {

class TbSoundSemaphore {
public:
    // False when the guard is already held further up; otherwise takes it.
    [[nodiscard]] bool EnterMain();
    void LeaveMain();
    [[nodiscard]] bool IsMainLocked() const { return mMainLock; }
    [[nodiscard]] bool IsLocked() const { return mLocked; }

private:
    bool mMainLock = false;
    bool mLocked = false;
};

extern TbSoundSemaphore TbAudioSemaphore;

// The scope of a guarded entry point: the work runs whether or not the guard was free, and only the scope
// that took the guard gives it back.
class CMTLockMain {
public:
    CMTLockMain(const char* file, int line);
    ~CMTLockMain();
    CMTLockMain(const CMTLockMain&) = delete;
    CMTLockMain& operator=(const CMTLockMain&) = delete;

    // A nested entry: nothing to do.
    static void ack(const char* /*file*/, int /*line*/) {}

private:
    bool mUnlock = false;
};

// The allocator's re-entrancy flag.
struct CMTCheckData {
    bool mMTCheck = false;
};

}  // namespace audio::BriselRT
