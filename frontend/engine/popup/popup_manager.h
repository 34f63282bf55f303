// Tracks one popup message at a time: a text with two responses shown over a prompt screen, freezing
// the game while it is up when asked to. Activating a popup attaches no prompt screen, so a popup shows
// nothing and completes at the next running tick; a prompt attached on its own is labelled and answers
// through the manager. The game flow can also be paused and resumed by count.
#pragma once
#include <cstdint>

#include "foundation/containers/callback.h"
#include "framework/messages/event_handler.h"
#include "frontend/engine/popup/popup_prompt.h"

class cFePrompt;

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
    static constexpr std::uint32_t kIgnoreFlag = 0x04000000u;  // a response's text: its choice is not taken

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
    // Label the attached prompt's texts with the message's keys; set or clear the ignore flag of one
    // response's text. Nothing without a prompt.
    void UpdateMessage(PopupMessage& message);
    void IgnoreButton(int which, bool ignore);
    static void OnPromptChoice(PopupManager* manager, EPromptResponse response);
    // The prompt screen whose texts the manager labels; its responses come back through OnPromptChoice.
    // A prompt detaches itself when it goes.
    void AttachPrompt(iPopupPrompt* prompt);
    void DetachPrompt(const iPopupPrompt* prompt);
    [[nodiscard]] iPopupPrompt* Prompt() const { return m_MessageBox; }

    void SetHintsEnabled(bool on) { mHintsEnabled = on; }
    [[nodiscard]] const PopupMessage* CurrentMessage() const { return IsActive() ? mCurrentMessage : nullptr; }
    [[nodiscard]] std::uint32_t PauseCount() const { return mSimPaused; }

    static inline PopupMessage noMessage;

private:
    PopupManager() = default;
    void Complete();

    PopupMessage* mCurrentMessage = &noMessage;
    iPopupPrompt* m_MessageBox = nullptr;
    Callback1<long> mResultCallback;
    std::uint32_t mSimPaused = 0;
    bool mHintsEnabled = false;

    static inline PopupManager* mInstance = nullptr;
};
