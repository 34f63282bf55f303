// Disc-error handling: a thread polls the drive; on an error it stops the game, shows the platform's
// disc message in the game's language, waits for the drive to recover, shows a reading message while
// it spins up again and resumes the game where it stopped. A fatal error is never left.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/os_thread.h"

namespace SOV {

// What the handler has drawn: the lines of the message now on screen (headless stand-in for the ROM
// font display).
struct DiscMessageLine {
    std::string text;
    int y;
};

class ErrorHandler {
public:
    static constexpr std::uint32_t kStackSize = 16384;
    static constexpr std::int32_t kThreadPriority = 16;
    static constexpr int kLanguages = 13;

    // Drive states the handler acts on.
    enum : std::int32_t {
        kFatal = -1,
        kBusy = 1,
        kWaiting = 2,
        kNoDisc = 4,
        kCoverOpen = 5,
        kWrongDisc = 6,
        kRetry = 11,
    };

    // What stopping and resuming the game does besides the messages; the defaults act on the game.
    struct Hooks {
        std::int32_t (*mReadDriveStatus)() = nullptr;  // DVDGetDriveStatus
        void (*mSleepMilliseconds)(int) = nullptr;     // the thread sleeps
        void (*mStopGame)() = nullptr;                 // null: StopGame
        void (*mResumeGame)() = nullptr;               // null: ResumeGame
    };

    ErrorHandler() = default;
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;

    // Remembers the calling thread as the main thread and starts the error thread (once).
    void Init();
    void SetHooks(const Hooks& hooks) { mHooks = hooks; }
    // What draws over the error screen (the home-menu controller's ban icon).
    using DrawCallback = int (*)(long);
    void SetDrawCallback(DrawCallback callback) { GameCubeErrorFunction = callback; }
    [[nodiscard]] DrawCallback GetDrawCallback() const { return GameCubeErrorFunction; }

    // One pass of the error thread: handles an error until the drive has recovered, or resumes the
    // game after an error; after a fatal error every later pass only shows the fatal message.
    void Pass();
    void BeginErrorHandler();
    // Freezes the game: runtime hooks, rendering switched off and drained, the main thread held at its
    // next safe point, the pads' motors stopped. ResumeGame undoes it.
    void StopGame();
    void ResumeGame();
    void PrintDVDErrorMsg(std::int32_t kind);
    void PrintDVDReadingMessage();
    // A file the game cannot go on without did not read (missing, cut short or damaged): from the next
    // pass the game stops under the message of a disc that cannot be read, until the power or reset
    // button; a headless run, which nobody can answer, ends with status 1 naming the file. The first
    // report is kept. Any thread.
    void ReportUnreadableFile(const char* path);
    // Forgets the report, for a program that has not yet acted on it (a test's fixture between tests).
    void ForgetUnreadableFile();
    [[nodiscard]] bool HasUnreadableFile() const { return mUnreadable.load(std::memory_order_acquire); }
    [[nodiscard]] const char* UnreadableFile() const { return HasUnreadableFile() ? mUnreadableFile.data() : ""; }

    // The message language of a language code (null or empty: the system's code).
    [[nodiscard]] static int GetLanguage(const char* code);
    // The fatal message's language from the console's language setting.
    [[nodiscard]] static int GetConsoleLanguage(std::uint8_t setting);

    [[nodiscard]] bool InError() const { return m_inError; }
    [[nodiscard]] bool InFatalError() const { return mFatal; }
    [[nodiscard]] bool AudioMuted() const { return m_bAudioMuted; }
    [[nodiscard]] const std::vector<DiscMessageLine>& Screen() const { return mScreen; }

    static inline int m_flagAudioDisc = 0;
    static inline int m_flagAudioDiscRemote = 0;

private:
    static void* ThreadMain(void* handler);
    [[nodiscard]] std::int32_t ReadStatus();
    void Sleep(int milliseconds);
    void ShowLines(std::initializer_list<const char*> lines, const int* heights, int language);
    void HandleDiscMessageError(std::int32_t kind);
    void HandleUnreadableFile();
    [[nodiscard]] bool GameHeld() const;
    void PollButtons();

    alignas(32) std::array<std::byte, kStackSize> mErrorThreadStack{};
    OSThread mErrorThread{};
    OSThread* mMainThread = nullptr;
    bool mOldResetInhibitState = false;
    DrawCallback GameCubeErrorFunction = nullptr;  // set by the home-menu controller; not called here
    std::atomic<bool> m_bAudioMuted{false};
    std::atomic<bool> m_inError{false};  // read by other threads
    bool mStarted = false;
    std::atomic<bool> mFatal{false};
    std::atomic<bool> mUnreadableClaimed{false};
    std::atomic<bool> mUnreadable{false};  // set once mUnreadableFile is written
    std::array<char, 256> mUnreadableFile{};
    Hooks mHooks;
    std::vector<DiscMessageLine> mScreen;
    int mNumDots = 0;
    int mDottyCounter = 0;
};

}  // namespace SOV

[[nodiscard]] SOV::ErrorHandler* SOV_geterrorhandler();
