// The passport book: 55 pages, an opening page with the passport level and the stamp counts, then for
// each board a title page and five pages of six stamps. Every property shows a pale stamp; a collected
// one also shows a heavy stamp, set off and turned by a little chosen once per opening of the book.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

class FEGroup;
struct FEColor;

class cFePassportInfo : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PassportInfo.fng";
    static constexpr std::int32_t kLastPage = 54;
    static constexpr std::int32_t kStampsPerPage = 6;
    static constexpr std::int32_t kStampSlots = 30;  // five pages a board; slots 28 and 29 are never shown
    static constexpr float kStampTextHeight = 52.0f;

    static constexpr std::uint32_t kMsgBack = 0xB701D5CAu;
    static constexpr std::uint32_t kMsgPreviousPage = 0xB59233FCu;
    static constexpr std::uint32_t kMsgNextPage = 0xFC156574u;
    static constexpr std::uint32_t kInitialButton = 0x1B9525A3u;
    static constexpr std::uint32_t kPreviousButton = 0x98007527u;
    static constexpr std::uint32_t kNextButton = 0x5A05AE9Fu;
    static constexpr std::uint32_t kPreviousControls[3] = {0xE8823C59u, kPreviousButton, 0xF1697A99u};
    static constexpr std::uint32_t kNextControls[3] = {0xE9068C2Cu, kNextButton, 0xB41BFB3Bu};
    static constexpr std::uint32_t kOpeningGroup[2] = {0x76EA609Bu, 0xD863F510u};
    static constexpr std::uint32_t kCoverGroup = 0x3BF048C9u;  // the opening and title pages
    static constexpr std::uint32_t kTitleText = 0xB830C495u;
    static constexpr std::uint32_t kTitleGroup[3] = {kTitleText, 0x4015F704u, 0xA33CCDFBu};
    static constexpr std::uint32_t kBoardNameTexts[2] = {0xA3D71549u, 0x1F2885FCu};
    static constexpr std::uint32_t kStampPageGroup[4] = {kBoardNameTexts[0], kBoardNameTexts[1], 0xDDF56C94u,
                                                         0x9D11C6A7u};
    static constexpr std::uint32_t kTintedBackground[4] = {kCoverGroup, 0xBA68297Cu, 0xDDF56C94u, 0x9D11C6A7u};
    static constexpr std::uint32_t kLevelText = 0xF55A5E73u;
    static constexpr std::uint32_t kHeldText = 0x55419D67u;
    static constexpr std::uint32_t kNeededText = 0xFDE19072u;

    static constexpr const char* HEAVY_STAMP_GROUP_FMT = "HeavyStamp%dGroup";
    static constexpr const char* HEAVY_STAMP_BODY_FMT = "HeavyStamp%dBody";
    static constexpr const char* HEAVY_STAMP_TEXT_FMT = "HeavyStamp%dText";
    static constexpr const char* PALE_STAMP_GROUP_FMT = "PaleStamp%dGroup";
    static constexpr const char* PALE_STAMP_BODY_FMT = "PaleStamp%dBody";
    static constexpr const char* PALE_STAMP_TEXT_FMT = "PaleStamp%dText";
    static constexpr const char* ZONE_FMT = "zone%d";

    // Where a stamp of one property goes: the zone's centre for the pale stamp, and the heavy stamp's
    // offset within the zone and its turn (radians, within ±0.1).
    struct StampPosition {
        void Initialise(const FEObject* zone);
        float m_X = 0.0f;
        float m_Y = 0.0f;
        float m_RandomXOfs = 0.0f;
        float m_RandomYOfs = 0.0f;
        float m_RandomZRot = 0.0f;
    };

    explicit cFePassportInfo(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}

    // Turns by delta pages; false (nothing changed) when that leaves the book.
    bool SwitchPage(int delta);
    void ShowPassport();
    void ShowIntroStart();
    void ShowIntroTheme(long theme);
    void ShowPage(long theme, long page);
    void SetBackgroundTint(FEColor colour);
    void ShowThemePicture(long theme);
    void Show(std::uint32_t hash, bool show);
    [[nodiscard]] static std::uint32_t GetThemeTint(long theme);
    // The property's text on its stamp (properties 19 and 20 read each other's keys).
    [[nodiscard]] static const char16_t* GetPropertyName(const char* namesStream, long property);
    // The name hash of the format filled in.
    [[nodiscard]] static std::uint32_t FormatHash(const char* format, ...);
    void CloneStamps();
    void CloneStamp(long number, const char* groupFormat, const char* bodyFormat, const char* textFormat,
                    FEGroup* source, std::uint32_t bodyHash, std::uint32_t textHash);
    void LayoutStamps();

    std::int32_t m_Page = 0;
    StampPosition m_StampPositions[9][kStampSlots];

private:
    void ShowControls(const std::uint32_t (&controls)[3], std::uint32_t button, bool show);
    void HideStamps();
};

[[nodiscard]] cFeMenuScreen* CreatePassportInfoScreen(const ScreenConstructorData& data);
