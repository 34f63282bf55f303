// Tracks one popup message at a time: a text with two responses shown over a prompt screen, freezing
// the game while it is up when asked to. No prompt screen is attached, so a popup shows nothing and
// completes at the next running tick. The game flow can also be paused and resumed by count.
#pragma once
#include <cstdint>

#include "foundation/containers/callback.h"
#include "framework/messages/event_handler.h"

class cFePrompt;

enum EPromptResponse : std::int32_t { PROMPT_RESPONSE0 = 0, PROMPT_RESPONSE1 = 1 };

template <class T>
struct PackageIdentifier {
    const char* name = nullptr;
};

struct PopupMessage {
    PopupMessage() = default;
    PopupMessage(const char* message, const char* response0, const char* response1, bool freeze, bool playOnce,
                 const char* package)
        : m_Message(message),
          m_ResponseStringId{response0, response1},
          m_Package{package},
          m_FreezeGame(freeze),
          m_PlayOnce(playOnce) {}

    const char* m_Message = nullptr;
    const char* m_ResponseStringId[2] = {};
    PackageIdentifier<cFePrompt> m_Package;
    bool m_FreezeGame = false;
    bool m_BeenPlayed = false;
    bool m_PlayOnce = false;  // a hint: at most once, and only while hints are enabled
};

enum EPopupMessage : std::int32_t { ePopupMessage_Count = 18 };

extern PopupMessage gTempHardcodedMessageStrings[ePopupMessage_Count];
extern PopupMessage gPopupTitleMessage;
extern PopupMessage gPopupMemoryCardMessage;

class PopupManager final : public ZTS::CEventHandler {
public:
    static constexpr std::uint16_t kPriority = 0x8000;

    // The instance, made and linked to the running tick and render messages on the first call.
    static PopupManager* Create();
    static void Destroy();
    [[nodiscard]] static PopupManager* Instance() { return mInstance; }

    ~PopupManager() override;
    void HandleEvents(ZTS::CMsg& msg) override;

    [[nodiscard]] bool IsActive() const { return mCurrentMessage != &noMessage; }
    void Activate(PopupMessage& message, const Callback1<long>& callback);
    void Activate(EPopupMessage which, const Callback1<long>& callback) { Activate(Get(which), callback); }
    void Deactivate();
    void SimUpdate();
    void RenderUpdate() {}
    // Counted: the game flow pauses on the first and resumes on the last.
    void PauseSim();
    void UnpauseSim();
    [[nodiscard]] static PopupMessage& Get(EPopupMessage which);
    void UpdateMessage(PopupMessage& message);
    void IgnoreButton(int which, bool ignore);
    static void OnPromptChoice(PopupManager* manager, EPromptResponse response);

    void SetHintsEnabled(bool on) { mHintsEnabled = on; }
    [[nodiscard]] const PopupMessage* CurrentMessage() const { return IsActive() ? mCurrentMessage : nullptr; }
    [[nodiscard]] std::uint32_t PauseCount() const { return mSimPaused; }

    static inline PopupMessage noMessage;

private:
    PopupManager() = default;
    void Complete();

    PopupMessage* mCurrentMessage = &noMessage;
    cFePrompt* m_MessageBox = nullptr;
    Callback1<long> mResultCallback;
    std::uint32_t mSimPaused = 0;
    bool mHintsEnabled = false;

    static inline PopupManager* mInstance = nullptr;
};
