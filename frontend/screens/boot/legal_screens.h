// The three screens the boot runs through before the opening splash: the two logo movies and the legal
// text, which waits for the splash's looping background movie to load.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/screens/fe_menu_screen.h"

class cFeQVLegalFMV : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "QVLegalFMV.fng";
    static constexpr const char* kMovie = "DunmoorLogo";
    enum EQVLEGAL_FMV_STATES : std::int32_t { EQFS_PLAYING_MOVIE = 0, EQFS_LEAVING_SCREEN = 1 };

    // The first construction of the run activates the front-end chapter; every one fades from black.
    explicit cFeQVLegalFMV(const ScreenConstructorData& data);
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}

    EQVLEGAL_FMV_STATES m_State = EQFS_PLAYING_MOVIE;
    bool m_ClosingForBootup = false;
    cTime m_StateActivatedTime{0};

    static inline bool sFirstConstruction = true;
};

class cFeBrimboLegalFMV : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "BrimboLegalFMV.fng";
    static constexpr const char* kMovie = "VantorLogo";
    enum EBRIMBOLEGAL_FMV_STATES : std::int32_t {
        EBFS_START_MOVIE = 0,
        EBFS_PLAYING_MOVIE = 1,
        EBFS_LEAVING_SCREEN = 2
    };

    explicit cFeBrimboLegalFMV(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}

    EBRIMBOLEGAL_FMV_STATES m_State = EBFS_START_MOVIE;
};

class cFeLegalText : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "LegalText.fng";
    // The title; before the boot's save check the autosave warning comes first, and the check opens the title.
    static constexpr const char* kNextPackage = "vant_KPW_splash.fng";
    static constexpr const char* kBackgroundMovie = "BG_loop";
    static constexpr std::uint32_t kMsgTick = 0x001D36CAu;
    static constexpr std::uint32_t kLegalTextObject = 0x353A0D89u;

    explicit cFeLegalText(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}
    // The legal line: the French-Canadian one on the North-American build in French.
    void initLanguage();

    std::int32_t m_TickCount = 0;
    bool m_SwitchQueued = false;  // the splash is asked for once; the package keeps ticking until it comes

private:
    void Tick();
};

[[nodiscard]] cFeMenuScreen* CreateQVLegalFMV(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateBrimboLegalFMV(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateLegalText(const ScreenConstructorData& data);
