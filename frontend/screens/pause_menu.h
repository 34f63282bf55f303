// The pause menu: a scalable dialog titled with the pausing player's name, offering continue and, as the
// game allows, options, quit or resign. One global controller serves every pause; it keeps the pausing
// player's pointer usable while the menu is up and resumes or quits the game when the menu closes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "frontend/screens/dialog_wrapper.h"

class Pause final : public DialogWrapper {
public:
    static constexpr const char* kPackage = "PauseScalableDialog.fng";
    static constexpr std::size_t kTitleCapacity = 128;

    struct Data {
        enum Mode : std::int32_t { CONTINUE_OPTIONS_QUIT = 0, CONTINUE_RESIGN = 1, CONTINUE_QUIT = 2, CONTINUE = 3 };
        Mode mode = CONTINUE;
        std::int32_t playerIdx = 0;
    };

    static void AllocateAndPush(Data data);

    void OnUpdate(DialogBase* dialog) override;
    bool OnClosing(DialogBase* dialog, DialogResult::Enum result) override;
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;

    [[nodiscard]] const Data& GetData() const { return m_Data; }
    [[nodiscard]] static const char16_t* Title() { return sm_Title; }

private:
    Data m_Data;
    bool m_bBadPointerFound = false;
    bool m_bOldPointerState[4] = {};

    static inline char16_t sm_Title[kTitleCapacity] = {};
};

extern StartUpObject<Pause> gPauseStartUp;  // built by the program's start-up
extern Pause& gPause;

// What the game module asks of the pause menu: whether it is open, closing it, and opening it.
[[nodiscard]] bool IsPauseOpen();
void ClosePause();
void PushPause(std::int32_t mode, std::int32_t player);
