/*
 * Watches the disc drive from a thread of its own and holds the game while the disc cannot be
 * used. ThreadMain repeats Pass, which reads the drive state, stops the game through
 * BeginErrorHandler, keeps a message up while the state lasts, and resumes the game on a later
 * pass that finds no error. m_inError spans all of that, so one error may turn into another
 * without the game running in between. Fatal errors and unreadable files are tested first and do
 * not lead back to the game.
 */
#include "assets/stream/error_handler.h"

#include <cstdio>
#include <cstring>

#include "foundation/core/service.h"
#include "framework/reset/reset_button.h"
#include "framework/reset/runtime_error_handler.h"
#include "framework/services/shader_core_services.h"
#include "framework/system/system_queries.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/pad/pad.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"

namespace SOV {

namespace error_handler {

ErrorHandler sErrorHandler;

// One y position per line: ShowLines takes one entry for each line it is given, so a table must be
// at least as long as its message.
constexpr int kTwoLineHeights[] = {266, 294};
constexpr int kThreeLineHeights[] = {256, 274, 292};
constexpr int kReadingHeights[] = {274};
constexpr int kDotsHeight = 230;
constexpr const char* kGameTitle = "Vantor";

// Language indices: 0 English, 2 French, 3 German, 4 Italian, 5 and 6 Spanish, 9 Swedish, 11 Dutch,
// 12 Japanese; the others repeat English. Texts beyond these examples are the English ones.
struct Texts {
    const char* fatal[3];
    const char* reading;
};

const Texts& TextsFor(int language) {
    static const Texts kEnglish = {
        {"An error has occurred. Press the EJECT Button,", "remove the disc, and turn off the power to the console.",
         "Please read the Wii Operations Manual for further instructions."},
        "Reading the Game Disc... "};
    static const Texts kFrench = {{"Une erreur est survenue.", kEnglish.fatal[1], kEnglish.fatal[2]},
                                  "Lecture du disque..."};
    static const Texts kGerman = {{"Ein Fehler ist aufgetreten.", kEnglish.fatal[1], kEnglish.fatal[2]},
                                  "Liest Disc ..."};
    static const Texts kItalian = {{"Si \xC3\xA8 verificato un errore.", kEnglish.fatal[1], kEnglish.fatal[2]},
                                   "Lettura del disco in corso..."};
    // Indices without a case here, such as 5 for Spanish or 12 for Japanese, get the English
    // texts.
    switch (language) {
        case 2:
            return kFrench;
        case 3:
            return kGerman;
        case 4:
            return kItalian;
        default:
            return kEnglish;
    }
}

struct LanguageCode {
    const char* code;
    int index;
};
constexpr LanguageCode kLanguageCodes[] = {{"EN-GB", 0}, {"FR-FR", 2}, {"DE-DE", 3},  {"IT-IT", 4}, {"ES-ES", 5},
                                           {"ES-MX", 6}, {"SV-SE", 9}, {"NL-NL", 11}, {"JA-JP", 12}};

// The console's language setting: 0 Japanese, 1 English, 2 German, 3 French, 4 Spanish, 5 Italian,
// 6 Dutch, 7 and 8 English, 9 Korean shown in English.
constexpr int kConsoleLanguages[] = {12, 0, 3, 2, 5, 4, 11, 0, 0, 0};

bool AmericanEdition() {
    const DVDDiskID* id = DVDGetCurrentDiskID();
    // The fourth character of the disc's game code decides: 'P' is not American, 'E' is. With
    // another letter, or no disc ID, the TV format decides, and NTSC counts as American.
    if (id != nullptr && id->gameName[3] == 'P') {
        return false;
    }
    if (id != nullptr && id->gameName[3] == 'E') {
        return true;
    }
    return VIGetTvFormat() == VI_NTSC;
}

void DefaultSleep(int milliseconds) {
    // The time base runs at a quarter of the bus clock, so dividing by 4 and then 1000 gives ticks
    // per millisecond, rounded down before the multiplication.
    OSSleepTicks(static_cast<OSTime>(OSGetBusClock() / 4 / 1000) * milliseconds);
}

}  // namespace error_handler

int ErrorHandler::GetLanguage(const char* code) {
    if (code == nullptr || code[0] == 0) {
        code = KRELL::System::GetLanguageCode();
    }
    if (code != nullptr) {
        for (const error_handler::LanguageCode& entry : error_handler::kLanguageCodes) {
            // The match is exact and case-sensitive. "FR-FR" gives 2, while a code not in the
            // table falls through to 0, English.
            if (std::strcmp(entry.code, code) == 0) {
                return entry.index;
            }
        }
    }
    return 0;
}

int ErrorHandler::GetConsoleLanguage(std::uint8_t setting) {
    // Setting 2 gives index 3, German; a setting of 10 or more is past the table and gives
    // English.
    return setting < std::size(error_handler::kConsoleLanguages) ? error_handler::kConsoleLanguages[setting] : 0;
}

void ErrorHandler::Init() {
    if (mStarted) {
        return;
    }
    mMainThread = OSGetCurrentThread();
    // The stack grows downwards, so the thread is given the address just past the array's end. On
    // failure mStarted stays false, and a later Init may try again.
    if (!OSCreateThread(&mErrorThread, &ErrorHandler::ThreadMain, this, mErrorThreadStack.data() + kStackSize,
                        kStackSize, kThreadPriority, 0)) {
        OSReport("SOV::ErrorHandler::Init - ERROR could not create the disc-error thread\n");
        return;
    }
    mStarted = true;
    (void)OSResumeThread(&mErrorThread);
}

void* ErrorHandler::ThreadMain(void* handler) {
    auto* self = static_cast<ErrorHandler*>(handler);
    for (;;) {
        self->Pass();
    }
}

std::int32_t ErrorHandler::ReadStatus() {
    // A hook replaces the real drive when set, so the states can be fed in without a disc.
    return mHooks.mReadDriveStatus != nullptr ? mHooks.mReadDriveStatus() : DVDGetDriveStatus();
}

void ErrorHandler::Sleep(int milliseconds) {
    (mHooks.mSleepMilliseconds != nullptr ? mHooks.mSleepMilliseconds : &error_handler::DefaultSleep)(milliseconds);
}

bool ErrorHandler::GameHeld() const {
    // With no main thread recorded there is nothing to hold, so the game counts as held and
    // PollButtons acts.
    return mMainThread == nullptr || Host::IsThreadHeld(mMainThread);
}

// While the game runs, its own loop polls the buttons on the thread that draws, and a power-off or reset
// then drains the GPU there; this thread acts on them only while it holds the game.
void ErrorHandler::PollButtons() {
    if (GameHeld()) {
        NGCResetButton::CheckResetStatus();
    }
}

void ErrorHandler::BeginErrorHandler() {
    // Later calls during the same error return here, so the game is stopped once however many
    // messages follow. Pass clears the flag after resuming.
    if (m_inError) {
        return;
    }
    m_inError = true;
    // The game is not stopped while a reset is inhibited; this waits until the inhibition ends.
    while (NGCResetButton::ms_bInhibitReset) {
        Sleep(10);
    }
    if (mHooks.mStopGame != nullptr) {
        mHooks.mStopGame();
    } else {
        StopGame();
    }
}

// Rendering switched off and drained, so that no frame is half drawn while the message owns the screen;
// then the pads' motors stop. The console's one GPU is never run by two threads at once: the main thread
// is held (at the next safe point of its loop, as a host thread cannot be stopped wherever it is) before
// this thread waits for the GPU.
void ErrorHandler::StopGame() {
    RunTimeErrorHandler_Begin();
    iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    // Remembered for the second half: the GPU is waited for only if rendering was switched off
    // here.
    const bool drawing = shader != nullptr && shader->SceneIsInitialised();
    if (drawing) {
        shader->SceneSetRenderingEnabled(false);
        Sleep(120);
    }
    if (mMainThread != nullptr) {
        (void)OSSuspendThread(mMainThread);
        // The suspend request does not take effect at once, so the wait goes on until the thread
        // is really held; only then may this thread touch the GPU.
        while (!GameHeld()) {
            Sleep(10);
        }
    }
    if (drawing) {
        shader->SceneWaitRender(true);
        shader->SceneWaitRender(true);
        Sleep(120);
    }
    Sleep(50);
    for (std::int32_t chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
        PADControlMotor(chan, PAD_MOTOR_STOP);
    }
}

void ErrorHandler::ResumeGame() {
    // Rendering is enabled before the main thread runs again, so its first frame is not drawn with
    // rendering off.
    RunTimeErrorHandler_End();
    if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        shader->SceneSetRenderingEnabled(true);
    }
    if (mMainThread != nullptr) {
        (void)OSResumeThread(mMainThread);
    }
}

void ErrorHandler::ShowLines(std::initializer_list<const char*> lines, const int* heights, int) {
    std::vector<DiscMessageLine> screen;
    int i = 0;
    for (const char* line : lines) {
        screen.push_back({line, heights[i++]});
    }
    // The sizes are compared first because std::equal reads as many old lines as there are new
    // ones. The text is logged only when it changes, not at each 10 ms repeat.
    if (screen.size() != mScreen.size() || !std::equal(screen.begin(), screen.end(), mScreen.begin(),
                                                       [](const DiscMessageLine& a, const DiscMessageLine& b) {
                                                           return a.text == b.text && a.y == b.y;
                                                       })) {
        for (const DiscMessageLine& line : screen) {
            OSReport("%s\n", line.text.c_str());
        }
    }
    mScreen = std::move(screen);
    VISetBlack(false);
    VIFlush();
}

void ErrorHandler::PrintDVDErrorMsg(std::int32_t kind) {
    using namespace error_handler;
    PollButtons();
    // Repeated with each message, so a motor started after StopGame is stopped as well.
    for (std::int32_t chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
        PADControlMotor(chan, PAD_MOTOR_STOP);
    }
    // The fatal message follows the console's language setting, the others the game's language
    // code.
    const int language = kind == kFatal ? GetConsoleLanguage(SCGetLanguage()) : GetLanguage(nullptr);
    switch (kind) {
        case kNoDisc:
        case kWrongDisc: {
            static std::string title;
            // With the American edition the registered mark (UTF-8 C2 AE) stands between the title
            // and " disc."; otherwise it is left out.
            title = std::string(kGameTitle) + (AmericanEdition() ? "\xC2\xAE" : "") + " disc.";
            ShowLines({"Please insert the ", title.c_str()}, kTwoLineHeights, language);
            break;
        }
        case kCoverOpen:
            ShowLines({"The Disc Cover is open.", "If you want to continue the game,", "please close the Disc Cover."},
                      kThreeLineHeights, language);
            break;
        case kRetry:
            ShowLines({"The disc could not be read.", "Refer to the Wii Operations ", "Manual for details."},
                      kThreeLineHeights, language);
            break;
        case kFatal: {
            const Texts& texts = TextsFor(language);
            ShowLines({texts.fatal[0], texts.fatal[1], texts.fatal[2]}, kThreeLineHeights, language);
            break;
        }
        default:
            break;
    }
}

void ErrorHandler::PrintDVDReadingMessage() {
    using namespace error_handler;
    PollButtons();
    // The dot moves one place every tenth call. mNumDots runs from 0 to 9 and wraps, so it stays
    // within the ten spaces and never overwrites the terminator.
    if (++mDottyCounter % 10 == 0) {
        mNumDots = (mNumDots + 1) % 10;
    }
    char dots[11] = "          ";
    dots[mNumDots] = '.';
    const int language = GetLanguage(nullptr);
    const int heights[] = {kReadingHeights[0], kDotsHeight};
    ShowLines({TextsFor(language).reading, dots}, heights, language);
}

// No disc, wrong disc and retry: the message while the drive stays in that state (or waits), then the
// reading message while it spins up.
void ErrorHandler::HandleDiscMessageError(std::int32_t kind) {
    if (kind == kNoDisc) {
        m_flagAudioDisc = 1;
        m_flagAudioDiscRemote = 1;
    }
    BeginErrorHandler();
    // Starting from the kind itself shows the message at least once before the drive is read
    // again.
    std::int32_t state = kind;
    while (state == kind || state == kWaiting) {
        PrintDVDErrorMsg(kind);
        state = ReadStatus();
        m_bAudioMuted = true;
        Sleep(10);
    }
    // If the state changes to another error, such as from no disc to cover open, both loops end
    // and the next pass handles it with the game still stopped.
    while (state == kBusy) {
        state = ReadStatus();
        PrintDVDReadingMessage();
        Sleep(10);
    }
}

void ErrorHandler::ReportUnreadableFile(const char* path) {
    // The exchange lets one reporter through, so two threads cannot write the name together. Names
    // longer than 255 characters are cut.
    if (mUnreadableClaimed.exchange(true)) {
        return;
    }
    std::snprintf(mUnreadableFile.data(), mUnreadableFile.size(), "%s", path != nullptr ? path : "");
    // Published last: the release store pairs with the acquire load in HasUnreadableFile, so a
    // thread that sees the flag also sees the whole name.
    mUnreadable.store(true, std::memory_order_release);
}

void ErrorHandler::ForgetUnreadableFile() {
    // The reverse order of reporting: the flag goes first and the claim last, so a new report
    // cannot start writing while the name is being cleared.
    mUnreadable.store(false, std::memory_order_release);
    mUnreadableFile.fill('\0');
    mUnreadableClaimed.store(false);
}

// The drive cannot fix a damaged file, so the game never resumes: the message stays until the power
// button, or the reset button, which starts the program again and so reads the disc afresh.
// Headless, nobody can press a button: the run ends at once, naming the file.
void ErrorHandler::HandleUnreadableFile() {
    if (!Host::LaunchReplacesProgram()) {
        char message[320];
        std::snprintf(message, sizeof message, "the disc could not be read: %s is missing or damaged",
                      mUnreadableFile.data());
        Host::EndRunFailed(message);
    }
    // Tested before BeginErrorHandler sets the flag, so the line is logged on the first pass and
    // not on each repeat.
    if (!m_inError) {
        OSReport("SOV::ErrorHandler - %s could not be read\n", mUnreadableFile.data());
    }
    BeginErrorHandler();
    m_bAudioMuted = true;
    PrintDVDErrorMsg(kRetry);
    Sleep(10);
}

void ErrorHandler::Pass() {
    // Comes before the drive state is considered, so a drive that recovers cannot end a fatal
    // error.
    if (mFatal) {
        PrintDVDErrorMsg(kFatal);
        (void)ReadStatus();
        Sleep(10);
        return;
    }
    if (HasUnreadableFile()) {
        HandleUnreadableFile();
        return;
    }
    PollButtons();
    while (NGCResetButton::ms_bInhibitReset) {
        Sleep(10);
    }
    // Polled again because a button may have been pressed during the wait above.
    PollButtons();
    std::int32_t state = ReadStatus();
    switch (state) {
        case kFatal:
            BeginErrorHandler();
            NGCResetButton::InhibitReset(true);
            mFatal = true;
            m_bAudioMuted = true;
            PrintDVDErrorMsg(kFatal);
            return;
        case kNoDisc:
        case kWrongDisc:
        case kRetry:
            HandleDiscMessageError(state);
            return;
        case kCoverOpen:
            BeginErrorHandler();
            // A waiting drive counts as still open here, so the message does not vanish between
            // two states. The cover status is withdrawn once the loop ends.
            while (state == kCoverOpen || state == kWaiting) {
                NGCResetButton::SetResetDVDCoverStatus(true);
                PrintDVDErrorMsg(kCoverOpen);
                state = ReadStatus();
                m_bAudioMuted = true;
                Sleep(10);
            }
            NGCResetButton::SetResetDVDCoverStatus(false);
            return;
        default:
            break;
    }
    // Reached in states without an error case, busy and waiting included. If an error was being
    // shown, the message is cleared and the game resumed before m_inError drops.
    m_flagAudioDisc = 0;
    m_bAudioMuted = false;
    if (m_inError) {
        mScreen.clear();
        if (mHooks.mResumeGame != nullptr) {
            mHooks.mResumeGame();
        } else {
            ResumeGame();
        }
        m_inError = false;
    }
    Sleep(10);
}

}  // namespace SOV

SOV::ErrorHandler* SOV_geterrorhandler() {
    return &SOV::error_handler::sErrorHandler;
}
