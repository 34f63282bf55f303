// The options screen: subtitles on or off (the autosave and rumble rows stay hidden), and from the game
// select also the credits. Accepting a change stores it in the profile, applies it and saves the
// profile; leaving with a change asks first.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

class cFeOptions : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Options.fng";
    static constexpr const char* kGameSelectPackage = "game_select_KPW_16_9.fng";
    static constexpr const char* kCreditsPackage = "Credits.fng";
    static constexpr std::uint32_t kMsgSubtitlesPlus = FEHashUpper("SUBTITLES_PLUS");
    static constexpr std::uint32_t kMsgSubtitlesMinus = FEHashUpper("SUBTITLES_MINUS");
    static constexpr std::uint32_t kMsgShowCredits = FEHashUpper("SHOWCREDITS");
    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    static constexpr std::uint32_t kSubtitlesOnOffText = FEHashUpper("SUBTITLES_ONOFF_TEXT");
    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTBUTTONBODY");
    static constexpr std::uint32_t kAutosaveBar = FEHashUpper("AUTOSAVE_BAR");
    static constexpr std::uint32_t kSubtitlesBar = FEHashUpper("SUBTITLES_BAR");
    static constexpr std::uint32_t kRumbleRow[2] = {FEHashUpper("RUMBLE_BAR"), FEHashUpper("RUMBLE_GROUP")};
    static constexpr std::uint32_t kAutosaveRow[6] = {kAutosaveBar,
                                                      FEHashUpper("AUTOSAVE_GROUP"),
                                                      FEHashUpper("AUTOSAVE_LEFT_BUTTON"),
                                                      FEHashUpper("AUTOSAVE_RIGHT_BUTTON"),
                                                      FEHashUpper("AUTOSAVE_PLUS"),
                                                      FEHashUpper("AUTOSAVE_MINUS")};
    static constexpr std::uint32_t kUnusedObjects[4] = {0xA5685CBAu, 0x71C41756u, 0x538C655Du, 0x9540B839u};
    static constexpr std::uint32_t kCreditsEntry[3] = {FEHashUpper("BTNBIGCREDITS"), FEHashUpper("TXTCREDITSBIG"),
                                                       FEHashUpper("TXTCREDITS")};
    static constexpr std::uint32_t kFittedTexts[3] = {FEHashUpper("RUMBLE_TEXT"), FEHashUpper("SUBTITLES_TEXT"),
                                                      FEHashUpper("AUTOSAVE_TEXT")};
    static constexpr std::uint32_t kGreyOutScript = FEHashUpper("GREYOUT");
    static constexpr std::uint32_t kBarFlag = 0x00002000u;  // no left-right navigation on the rows
    static constexpr float kTextHeight = 50.0f;

    static inline bool sIsDialog = false;  // opened over the pause menu rather than from the game select

    explicit cFeOptions(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFeOptions() override;
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}
    void SetupScreen();

    bool mAutoSave = false;
    bool mSubtitles = false;
    bool mRumbleEnabled = false;
    bool mSomethingChanged = false;

private:
    void Accept();
    void Back();
};

// The in-game save's completion: closes the screen's package.
void cFeOptionsExitSaveCallBack(cFeOptions* screen);
// Back from choosing a profile: everything usable again and the screen set up afresh.
void cFeOptionsChooseProfileCallBack(cFeOptions* screen);

[[nodiscard]] cFeMenuScreen* CreateOptionsScreen(const ScreenConstructorData& data);
