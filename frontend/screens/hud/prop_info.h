// The property information overlay: the title deed of one square with the facts a player weighs while
// choosing (Classic rents, building costs and mortgage value; the quick-play set values), and on request
// the other deeds of its colour set with their owners' tags. Game code drives it only through the
// class-level calls, which may come before the package has loaded and in any order: they queue at most
// two show or hide commands, and the screen carries them out in step with the box's scripts.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/card_helper_funcs.h"

class FEScript;
class cVNPropertyTile;

namespace Sounds::SFX::PropInfo {
// These references name the same objects as SFX::Properties, not copies, so a comparison by
// address agrees under either name.
inline constexpr const BrimboAudio::AudioEventDefinition& g_InfoOpen = SFX::Properties::g_InfoOpen;
inline constexpr const BrimboAudio::AudioEventDefinition& g_InfoClose = SFX::Properties::g_InfoClose;
}  // namespace Sounds::SFX::PropInfo

namespace PropInfoQueue {
// EQC_None is zero and the default of m_Cmd, so a default-made queue entry carries no command.
enum EQueueCmd : std::int32_t { EQC_None = 0, EQC_Show = 1, EQC_Hide = 2 };
// One queued command.
struct PropCmdQueue {
    EQueueCmd m_Cmd = EQC_None;
    bool m_ClassicMode = false;
    bool m_ShowVantCards = false;
    std::int32_t m_PlayerIdx = 0;
    std::int32_t m_PropIdx = 0;
};
}  // namespace PropInfoQueue

// The static members hold the queue and the switches and exist without a screen object, which lets
// the class-level calls run early. The other members belong to one screen object: its pointers
// start null and its state starts hidden.
class cFePropInfo : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PropInfo.fng";
    static constexpr std::uint32_t kMsgBoxVisible = FEHashUpper("BoxVisible");
    static constexpr std::uint32_t kMsgBoxInvisible = FEHashUpper("BoxInvisible");
    // Sizes m_sQueue, so the valid slots are 0 and 1 and m_sNumQueueCmds has to stay between 0 and
    // 2. With two commands waiting, a write at index 2 would land past the array.
    static constexpr std::int32_t kQueueSize = 2;

    using EQueueCmd = PropInfoQueue::EQueueCmd;
    // An alias for the enum type does not bring its enumerators along, so they are repeated here
    // to make names such as cFePropInfo::EQC_Show valid.
    static constexpr EQueueCmd EQC_None = PropInfoQueue::EQC_None;
    static constexpr EQueueCmd EQC_Show = PropInfoQueue::EQC_Show;
    static constexpr EQueueCmd EQC_Hide = PropInfoQueue::EQC_Hide;
    using PropCmdQueue = PropInfoQueue::PropCmdQueue;
    // Showing and Hiding lie between the two resting states. Visible is zero, so a zero-filled
    // state would read as visible; m_CurrentState needs its explicit ES_Hidden start.
    enum EState : std::int32_t { ES_Visible = 0, ES_Showing = 1, ES_Hiding = 2, ES_Hidden = 3 };

    // One group of a panel and its three scripts.
    struct Panel {
        FEObject* m_pGroup = nullptr;
        FEScript* m_pScriptInit = nullptr;
        FEScript* m_pScriptShow = nullptr;
        FEScript* m_pScriptHide = nullptr;
    };

    struct VantCardInfo {
        FEObject* mpGroup = nullptr;
        FEObject* mpImg = nullptr;
        FEObject* mpTag = nullptr;
    };

    // One, two and three cards each have their own objects, 1 + 2 + 3 = 6 slots in all. An index
    // must fit its own array: 2 is valid in m_Vant3Cards but not in m_Vant2Cards.
    struct PropCardInfo {
        FeCardHelperFuncs::CardInfo m_CardInfo;
        FEScript* m_pScriptInit = nullptr;
        VantCardInfo m_Vant1Card;
        VantCardInfo m_Vant2Cards[2];
        VantCardInfo m_Vant3Cards[3];
    };

    // Deriving from Panel, as ClassicData does, lets BindPanel take either one by Panel reference,
    // just as it can take m_InfoBox. Through that reference only the group and the three scripts
    // are reachable, so the pointers below are bound separately.
    struct RichestData : Panel {
        FEObject* m_pGroupHousesRentData = nullptr;
        FEObject* m_pGroupVantHousesData = nullptr;
        FEObject* m_pGroupRent1House = nullptr;
        FEObject* m_pGroupRent2Houses = nullptr;
        FEObject* m_pGroupVantValue1House = nullptr;
        FEObject* m_pGroupVantValue2Houses = nullptr;
        FEString* m_pVantRentAmntProps = nullptr;
        FEString* m_pVantRentAmntStations = nullptr;
        FEString* m_pVantRentAmntUtils = nullptr;
        FEString* m_pVantRentAmntTitle = nullptr;
        FEObject* m_pVantRentAmntCard = nullptr;
        FEString* m_pVantValuePropsOnly = nullptr;
        FEString* m_pVantValue1House = nullptr;
        FEString* m_pVantValue2Buildings = nullptr;
        FEString* m_pVantValueHotel = nullptr;
        FEString* m_pNonPropVantValue = nullptr;
    };

    struct ClassicData : Panel {
        // The empty braces null all six entries; without them a default-made object would hold
        // indeterminate pointers.
        FEString* m_pRentAmntBuildings[6] = {};
        FEString* m_pHouseCost = nullptr;
        FEString* m_pHotelCost = nullptr;
        FEString* m_pStationCost[4] = {};
        FEString* m_pUtilitiesCost[2] = {};
        FEString* m_pMortgageString = nullptr;
        FEString* m_pUnMortgageString = nullptr;
        FEString* m_pMortgageValue = nullptr;
        FEObject* m_pSiteGroup = nullptr;
        FEObject* m_pStationGroup = nullptr;
        FEObject* m_pUtilityGroup = nullptr;
        FEString* m_pExtraMessage = nullptr;
    };

    explicit cFePropInfo(const ScreenConstructorData& data);
    ~cFePropInfo() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;
    void UpdateStrings() override {}

    static void Reset();
    static void Create();
    static void Destroy();
    // Tells whether a screen object is registered, not whether the box can be seen; State()
    // answers that.
    [[nodiscard]] static bool Created() { return m_spCurrentPropInfo != nullptr; }
    // Square comes before player and both are long, so a call with the two swapped still compiles.
    static void Show(long square, long player, bool showSetCards);
    static void Hide();
    static void SwitchProperty(long square);
    static void EnableExtraMessage();
    static void DisableExtraMessage();
    static void SetExtraMessageLabel(const char* label);
    static void OnPropInfoLoaded(FEPackage* package, void* user);

    [[nodiscard]] EState State() const { return m_CurrentState; }
    [[nodiscard]] std::int32_t PropIdx() const { return m_PropIdx; }

    static inline cFePropInfo* m_spCurrentPropInfo = nullptr;
    static inline PropCmdQueue m_sQueue[kQueueSize] = {};
    static inline std::int32_t m_sNumQueueCmds = 0;
    static inline bool m_sEnabled = false;
    static inline bool m_sHackagePushed = false;
    // Just the pointer is kept, so the text has to stay alive until its last use, as a string
    // literal does.
    static inline const char* m_spNextPackageString = nullptr;  // not owned
    static inline bool m_sShowHouseVantData = true;
    static inline bool m_sShowHouseVantDataChanged = false;

private:
    void SetupInfo();
    void SetupClassic(const cVNPropertyTile* property);
    void SetupQuickPlay(const cVNPropertyTile* property);
    void SetupSetCards(const cVNPropertyTile* property);
    // The detail functions take a reference where SetupClassic takes a pointer, so a null property
    // must be ruled out before the pointer is dereferenced for them.
    void SetupSiteInfo(const cVNPropertyTile& tile);
    void SetupStationInfo(const cVNPropertyTile& tile);
    void SetupUtilityInfo(const cVNPropertyTile& tile);
    void SetupMortgageInfo(const cVNPropertyTile& tile);
    void ShowOnly(const FEObject* group);
    void BindPanel(Panel& panel, const char* group) const;
    void KeepReminderOutOfTheWay() const;

    Panel m_InfoBox;
    PropCardInfo m_CardInfo;
    // These four repeat the payload of PropCmdQueue with the same defaults but in storage of their
    // own, so writing a queue entry does not by itself alter them.
    bool m_ClassicMode = false;
    bool m_ShowVantCards = false;
    std::int32_t m_PlayerIdx = 0;
    std::int32_t m_PropIdx = 0;
    RichestData m_RichestData;
    EState m_CurrentState = ES_Hidden;
    ClassicData m_ClassicData;
    FeCardHelperFuncs::CardImages m_CardImgs;
    FeCardHelperFuncs::PlayerTagImages m_PlayerTagImgs;
    FeCardHelperFuncs::MortgageStripImages m_StripImgs;
    FeCardHelperFuncs::NamePosInfo m_NamePosInfo;
};

[[nodiscard]] cFeMenuScreen* CreatePropInfoScreen(const ScreenConstructorData& data);
