// The in-game head-up display: one corner per player with the token icon, name and money, the lit
// corner of the player in focus, money counted towards the rules' values, and the bank notes and deeds
// that fly between corners. Game code reaches it only through the class-level calls, which do nothing
// (or only change the class-level flags) while the corners package is not loaded.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/player_highlight_manager.h"
#include "game/rules/services/screens_services.h"

class FEGroup;
class FEImage;
class FEScript;
class cVNPropertyTile;

namespace Sounds::SFX::Corners {
// These names are references, not copies, so taking the address of one gives the same definition
// as the SFX::PlayerCorners or SFX::Passport name behind it. Code that starts and stops a sound by
// pointer can use either name.
inline constexpr const BrimboAudio::AudioEventDefinition& g_CornerOut = SFX::PlayerCorners::g_CornerOut;
inline constexpr const BrimboAudio::AudioEventDefinition& g_CornerIn = SFX::PlayerCorners::g_CornerIn;
inline constexpr const BrimboAudio::AudioEventDefinition& g_CornerWobble = SFX::PlayerCorners::g_CornerWobble;
inline constexpr const BrimboAudio::AudioEventDefinition& g_MoneyOn = SFX::PlayerCorners::g_MoneyOn;
inline constexpr const BrimboAudio::AudioEventDefinition& g_MoneyOff = SFX::PlayerCorners::g_MoneyOff;
inline constexpr const BrimboAudio::AudioEventDefinition& g_PropertyOn = SFX::PlayerCorners::g_PropertyOn;
inline constexpr const BrimboAudio::AudioEventDefinition& g_ScoreUp = SFX::PlayerCorners::g_ScoreUp;
inline constexpr const BrimboAudio::AudioEventDefinition& g_ScoreDown = SFX::PlayerCorners::g_ScoreDown;
inline constexpr const BrimboAudio::AudioEventDefinition& g_PassportOpen = SFX::Passport::g_PassportOpen;
inline constexpr const BrimboAudio::AudioEventDefinition& g_PassportClose = SFX::Passport::g_PassportClose;
inline constexpr const BrimboAudio::AudioEventDefinition& g_PassportStamp = SFX::Passport::g_PassportStamp;
}  // namespace Sounds::SFX::Corners

// Static functions have no screen of their own, so they can reach one only through a static
// pointer such as m_pPlayerCorners. The counters, corner objects and highlight manager are
// ordinary members and end with the screen. Anything that must survive unloading and reloading the
// package therefore has to stay static.
class cPlayerCorners : public cFeMenuScreen, public cPlayerCornersRecords {
public:
    static constexpr const char* kPackage = "PlayerCorners.fng";
    // Sizes both per-player arrays below and bounds IsPlayer. FEngPlayerHighlightManager has its
    // own kPlayers, also 4, and the two must change together, since player numbers are meant for
    // both.
    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::int32_t kTokens = 30;
    // Capacity of m_PropertyMoveInfo. Valid indexes are 0 to 27, so any running count of entries
    // has to be brought into that range before it is used as an index.
    static constexpr std::int32_t kPropertyMoves = 28;
    static constexpr std::uint32_t kNoName = 0xFFFFFFFFu;  // -1: names no object or script

    // Messages the package's own scripts send.
    static constexpr std::uint32_t kMsgMoneyMoveDone = FEHashUpper("MoneyMoveDone");
    // The hash is a compile-time constant, so an incoming message number can be compared with it
    // directly and no text is handled at run time. The spelling must match the name used in the
    // package.
    static constexpr std::uint32_t kMsgMoneyOff = FEHashUpper("MoneyOff");
    static constexpr std::uint32_t kMsgCornerWobbleA = FEHashUpper("CornerWobbleA");
    static constexpr std::uint32_t kMsgCornerWobbleB = FEHashUpper("CornerWobbleB");
    static constexpr std::uint32_t kMsgPassportOpen = FEHashUpper("Passport_Open");
    static constexpr std::uint32_t kMsgPassportClose = FEHashUpper("Passport_Close");
    static constexpr std::uint32_t kMsgPassportStamp = FEHashUpper("Passport_Stamp");

    // eC_Start is zero and is also the default in sCounterInfo, so a fresh counter begins outside
    // the counting state.
    enum eCounterState : std::int32_t { eC_Start = 0, eC_Counting = 1 };

    struct sCounterInfo {
        std::int32_t m_iMoneyDisplayValue = 0;
        eCounterState m_eCounterState = eC_Start;
        const BrimboAudio::AudioEventDefinition* m_pAudio = nullptr;  // not owned
    };

    // A default corner has no objects and counts as not showing, so its pointers need a null test
    // until the screen has looked them up.
    struct CornerInfo {
        FEObject* mpGroup = nullptr;
        FEScript* mpScriptOverheadOn = nullptr;
        FEScript* mpScriptOverheadOff = nullptr;
        FEObject* mpImgIcon = nullptr;
        FEObject* mpImgCoins = nullptr;
        bool mShowing = false;
    };

    // The fields have no default values, unlike those of the two structs above. A local
    // sPropertyMoveInfo holds indeterminate numbers until all three are assigned.
    struct sPropertyMoveInfo {
        std::int32_t m_PlayerIdx;       // the position the deed leaves
        std::int32_t m_OtherPlayerIdx;  // the position it goes to
        std::uint32_t m_TileId;         // board index of the square
    };

    explicit cPlayerCorners(const ScreenConstructorData& data);
    ~cPlayerCorners() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;
    // The empty override means that a call through the base class changes nothing on this screen.
    void UpdateStrings() override {}

    // Highlight and corners.
    static void SetCurrentPlayerHighlightIndex(long player);
    static void OverrideCurrentPlayerHighlightIndex(long player);
    static void EnableText();
    static void DisableText();
    static void ShowCorner(long player);
    static void HideCorner(long player);
    static void ShowOnlyCorner(long player);
    static void ShowCornerUpToPlayer(long player);
    static void ShowAllCorners();
    static void HideAllCorners();
    static void RemoveCorner(long player);
    static void DisablePlayerCorner(long player) { (void)player; }
    [[nodiscard]] static std::int32_t GetPackagePriority();

    // Animations.
    static void EnableUpcount() { sm_bAllowUpcount = true; }
    static void DisableUpcount() { sm_bAllowUpcount = false; }
    static void EnableDowncount() { sm_bAllowDowncount = true; }
    static void DisableDowncount() { sm_bAllowDowncount = false; }
    static void MoveMoney(long from, long to, long amount);
    static void PushMoveProperty(long from, long to, std::uint32_t tileId);
    // Only the square is passed. The two positions of the move are not known from this call; they
    // are kept in the sPropertyMoveInfo record carrying the same tile number.
    static void PlayMoveProperty(std::uint32_t tileId);
    static void NewStampCollected();
    static void PlayPassportAnim();
    static void EnableOverhead();
    static void DisableOverhead();

    void UpdateCounter(long player, FEString* text, long value);
    [[nodiscard]] static std::uint32_t GetMoveMoneyEventId(long from, long to);
    [[nodiscard]] static std::uint32_t GetMoveMoneyDirectionEventId(long from);
    [[nodiscard]] static std::uint32_t GetNoteImageIdentifier(std::uint32_t column, std::uint32_t row);
    [[nodiscard]] static FEObject* GetNoteImage(const FEPackage* package, std::uint32_t column, std::uint32_t row);
    void PlayMoveAnimation(FEPackage* package, long from, long to, std::uint32_t frames) const;

    // The index is not checked here or in Corner, so the caller must pass 0 to 3.
    [[nodiscard]] const sCounterInfo& Counter(std::int32_t player) const { return m_CounterInfo[player]; }
    [[nodiscard]] const CornerInfo& Corner(std::int32_t player) const { return m_aCorners[player]; }
    [[nodiscard]] static std::int32_t QueuedPropertyMoves() { return m_PropertyMoveInfoCount; }
    [[nodiscard]] static std::int32_t WrittenPropertyMoves() { return m_PropertyMoveWrite; }

    // Null until a screen is set here, so static code has to test it before each use.
    static inline cPlayerCorners* m_pPlayerCorners = nullptr;
    static inline FEngPlayerHighlightManager* m_pHighlightManager = nullptr;
    // Both directions start allowed: until a Disable call is made, money may count up as well as
    // down.
    static inline bool sm_bAllowUpcount = true;
    static inline bool sm_bAllowDowncount = true;
    static inline bool sm_bTextEnabled = false;
    static inline bool sm_bTextEnabledChanged = false;
    static inline bool sm_bOverheadEnabled = false;
    static inline bool sm_bQueuedOverheadEnable = false;
    static inline sPropertyMoveInfo m_PropertyMoveInfo[kPropertyMoves];  // zeroed: static storage
    static inline std::int32_t m_PropertyMoveWrite = 0;                  // entries written since the queue started
    static inline std::int32_t m_PropertyMoveInfoCount = 0;

    // Held by value, so each screen has its own lit corner and starts with current, override and
    // highlighted player all at -1, which lights nobody.
    FEngPlayerHighlightManager m_PlayerHighlightManager;
    bool m_bAnimateText = false;
    // One entry per player, indexed 0 to 3. The braces give every entry its defaults: a displayed
    // value of 0, the start state and no sound.
    sCounterInfo m_CounterInfo[kPlayers] = {};
    CornerInfo m_aCorners[kPlayers] = {};

private:
    void SetupPlayerIcons() const;
    void SetupCorners();
    void RunCornerScript(std::int32_t player, const char* script) const;
    // Queues a message to the corners package (to one of its objects, or package-wide when null).
    void Queue(std::uint32_t message, FEObject* object) const;
    void ShowNotes(std::int32_t notes) const;
    void MoneyMoveDone();
    void StartPropertyMove(const sPropertyMoveInfo& move);
    void StartTransfer(long from, long to, std::int32_t length) const;
    // Takes a long so that the range is tested before any narrowing to 32 bits. For example -1 and
    // 4 are both refused, while 0 and 3 pass.
    [[nodiscard]] static bool IsPlayer(long player) { return player >= 0 && player < kPlayers; }
};

// Hash of the deed picture "Tile01".."Tile39" of a property square; -1 for any other square.
[[nodiscard]] std::uint32_t GetPropertyImageIdentifier(const cVNPropertyTile* tile);

// Has the same signature as CreatePodiumScreen, the form in which a screen's creator is handed to
// Hud::RegisterScreen.
[[nodiscard]] cFeMenuScreen* CreatePlayerCornersScreen(const ScreenConstructorData& data);
