/*
 * Shows the details box for one board square and fills it in for either the classic or the
 * quick-play rules. The static calls only push or pop the package and append commands to a small
 * static queue. The live screen's Update takes commands from the head of that queue as the box's
 * state allows, and starts the show and hide scripts. Messages from those scripts move the state
 * on to visible or hidden, and the visible message is also what fills in the card, the rent and
 * value panel and the other deeds of the set. Create must come before Show, which ignores calls
 * while the box is disabled.
 */
#include "frontend/screens/hud/prop_info.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/message_box_record.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/format/locale.h"

namespace {

// Builds a name such as "VantCards2Img1" from prefix and number and hashes it. A name of 48
// characters or more would be cut short by snprintf and so hash to something else, so keep
// prefixes short.
std::uint32_t Numbered(const char* prefix, const std::int32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(n));
    return FEHashUpper(name);
}

// Gives null both for a square without a tile and for a tile that is not a property. The type
// check has to come before the cast, since only property tiles have the derived fields.
const cVNPropertyTile* PropertyAt(const long square) {
    const cVNTile* tile = Hud::TileAt(square);
    return tile != nullptr && tile->m_TileType == eTT_Property ? static_cast<const cVNPropertyTile*>(tile) : nullptr;
}

// Skips a missing group or script, so callers can pass the result of a failed lookup straight in.
// The const_cast is there because ShowOnly walks its groups through const pointers while SetScript
// needs a mutable object.
void Run(const FEObject* group, FEScript* script) {
    if (group != nullptr && script != nullptr) {
        const_cast<FEObject*>(group)->SetScript(script, false);
    }
}

void ShowObject(FEObject* object, const bool show) {
    if (show) {
        cFeMenuScreen::UnIgnoreAndUnHideObject(object);
    } else {
        cFeMenuScreen::IgnoreAndHideObject(object);
    }
}

// The set's value at that building level in the default currency format.
void SetSetValue(FEString* text, const cVNPropertyTile& property, const std::int32_t level) {
    // A property that belongs to no set gets the value 0 instead of a call through a null set
    // pointer.
    Hud::SetMoneyText(text, property.m_pVantor != nullptr ? property.m_pVantor->CalcValue(level) : 0, 64);
}

bool ReminderShowing() {
    return Vant::ShownMessageBox().m_ShowingReminder;
}

}  // namespace

cFePropInfo::cFePropInfo(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

// The instance pointer is cleared only when it still refers to this screen, so destroying an older
// screen does not detach a newer one that has already initialised. The two flags are cleared in
// either case.
cFePropInfo::~cFePropInfo() {
    m_sEnabled = false;
    m_sHackagePushed = false;
    if (m_spCurrentPropInfo == this) {
        m_spCurrentPropInfo = nullptr;
    }
}

// Puts the static state back to its start without popping any package. The queue entries
// themselves keep their old contents; a count of zero is what makes them ignored.
void cFePropInfo::Reset() {
    m_spCurrentPropInfo = nullptr;
    m_sNumQueueCmds = 0;
    m_sEnabled = false;
    m_spNextPackageString = nullptr;
    m_sHackagePushed = false;
}

// A second call does nothing until Destroy, Reset or the destructor clears the pushed flag.
// Enabling here, before an instance exists, lets a Show that follows at once wait in the static
// queue until the loaded screen's Update reaches it.
void cFePropInfo::Create() {
    if (m_sHackagePushed) {
        return;
    }
    m_sEnabled = true;
    m_sHackagePushed = true;
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &OnPropInfoLoaded, nullptr);
}

void cFePropInfo::Destroy() {
    if (m_spCurrentPropInfo == nullptr) {
        return;
    }
    m_sEnabled = false;
    m_sHackagePushed = false;
    // The package is reached through the instance pointer, so the pop has to come before the
    // pointer is cleared.
    VantorFEng::PopPackage(m_spCurrentPropInfo->GetPackage());
    m_spCurrentPropInfo = nullptr;
}

// Queues a request; nothing appears until Update runs it. The request is dropped when the queue is
// full or when a single Show is already waiting: with Show(5) pending, Show(9) is ignored and
// square 5 stays. A Show behind a waiting Hide is accepted, so the box closes and opens again.
void cFePropInfo::Show(const long square, const long player, const bool showSetCards) {
    if (!m_sEnabled) {
        return;
    }
    if (m_sNumQueueCmds >= kQueueSize || (m_sNumQueueCmds == 1 && m_sQueue[0].m_Cmd == EQC_Show)) {
        return;
    }
    PropCmdQueue& cmd = m_sQueue[m_sNumQueueCmds++];
    cmd.m_Cmd = EQC_Show;
    // The rules mode is fixed when the request is queued and travels with it to the screen's
    // m_ClassicMode.
    cmd.m_ClassicMode = !Hud::IsQuickPlay();
    cmd.m_ShowVantCards = showSetCards;
    cmd.m_PlayerIdx = static_cast<std::int32_t>(player);
    cmd.m_PropIdx = static_cast<std::int32_t>(square);
    // The opening sound plays only when the box is not already up or on its way, and a screen that
    // does not exist yet counts as hidden.
    if (m_spCurrentPropInfo == nullptr || m_spCurrentPropInfo->m_CurrentState == ES_Hidden) {
        gAudioInterface.PlaySFX(&Sounds::SFX::PropInfo::g_InfoOpen, false);
    }
    if (ReminderShowing()) {
        Hud::SetSmallDialogHidden(true);
    }
}

// Mirrors Show, dropping the request when the queue is full or a single Hide is waiting, but it
// does not depend on the enabled flag. With the box already hidden, the command is still queued
// and Update discards it without a sound or a script.
void cFePropInfo::Hide() {
    if (m_sNumQueueCmds >= kQueueSize || (m_sNumQueueCmds == 1 && m_sQueue[0].m_Cmd == EQC_Hide)) {
        return;
    }
    PropCmdQueue& cmd = m_sQueue[m_sNumQueueCmds++];
    // Clears what an earlier Show left in this slot, because entries are reused and only the
    // command is set here.
    cmd = PropCmdQueue{};
    cmd.m_Cmd = EQC_Hide;
    if (m_spCurrentPropInfo != nullptr && m_spCurrentPropInfo->m_CurrentState != ES_Hidden) {
        gAudioInterface.PlaySFX(&Sounds::SFX::PropInfo::g_InfoClose, false);
        if (ReminderShowing()) {
            Hud::SetSmallDialogHidden(false);
        }
    }
}

// Changes the square without closing the box. With an empty queue the screen is refilled at once.
// If the newest entry is a Show, that entry is changed instead, because Update copies the entry's
// square over m_PropIdx and would undo a direct change. If the newest entry is a Hide, the call
// has no effect.
void cFePropInfo::SwitchProperty(const long square) {
    if (!m_sEnabled || m_spCurrentPropInfo == nullptr) {
        return;
    }
    if (m_sNumQueueCmds == 0) {
        m_spCurrentPropInfo->m_PropIdx = static_cast<std::int32_t>(square);
        m_spCurrentPropInfo->SetupInfo();
    } else if (m_sQueue[m_sNumQueueCmds - 1].m_Cmd == EQC_Show) {
        m_sQueue[m_sNumQueueCmds - 1].m_PropIdx = static_cast<std::int32_t>(square);
    }
}

void cFePropInfo::EnableExtraMessage() {
    if (m_spCurrentPropInfo != nullptr) {
        UnIgnoreAndUnHideObject(m_spCurrentPropInfo->m_ClassicData.m_pExtraMessage);
    }
}

void cFePropInfo::DisableExtraMessage() {
    if (m_spCurrentPropInfo != nullptr) {
        IgnoreAndHideObject(m_spCurrentPropInfo->m_ClassicData.m_pExtraMessage);
    }
}

void cFePropInfo::SetExtraMessageLabel(const char* label) {
    if (m_spCurrentPropInfo == nullptr) {
        return;
    }
    FEString* text = m_spCurrentPropInfo->m_ClassicData.m_pExtraMessage;
    // The label goes in first, since the fit depends on the text being scaled. Setting it does not
    // reveal the message, which stays hidden from Initialize until EnableExtraMessage.
    SetStringLabel(text, label);
    ScaleFEStringToFit(text, 60.0f);
}

void cFePropInfo::OnPropInfoLoaded(FEPackage* package, void* user) {
    (void)user;
    // Places the box four levels below the player corners: a corner priority of 10 gives 6. Below
    // 4 the package keeps the priority it has, so the subtraction cannot go under zero.
    const std::int32_t priority = cPlayerCorners::GetPackagePriority();
    if (package != nullptr && priority >= 4) {
        package->Priority = priority - 4;
    }
    // A follow-up package is pushed only now, once this one has loaded. The name is not cleared
    // here, so a later load pushes it again unless it has been changed or Reset has run.
    if (m_spNextPackageString != nullptr) {
        VantorFEng::PushPackage(m_spNextPackageString, VantorFEng::DetermineControlMask(), nullptr, nullptr);
    }
}

// Looks up a panel's group and its three scripts. When the group is missing the script pointers
// are left untouched, which does no harm because Run checks the group as well.
void cFePropInfo::BindPanel(Panel& panel, const char* group) const {
    panel.m_pGroup = FindObject(FEHashUpper(group));
    if (panel.m_pGroup != nullptr) {
        panel.m_pScriptInit = panel.m_pGroup->FindScript(FEHashUpper("Init"));
        panel.m_pScriptShow = panel.m_pGroup->FindScript(FEHashUpper("Show"));
        panel.m_pScriptHide = panel.m_pGroup->FindScript(FEHashUpper("Hide"));
    }
}

void cFePropInfo::Initialize() {
    cFeMenuScreen::Initialize();
    // From here on the static calls act on this screen. The queue is deliberately not emptied, so
    // that requests made while the package was loading still run.
    m_spCurrentPropInfo = this;
    // House values are shown by default; the changed flag keeps a choice made before this screen
    // came up.
    if (!m_sShowHouseVantDataChanged) {
        m_sShowHouseVantData = true;
    }

    BindPanel(m_InfoBox, "InfoBox");

    FeCardHelperFuncs::CardInfo& card = m_CardInfo.m_CardInfo;
    card.m_pGroup = FindObject(FEHashUpper("CardInfo"));
    card.m_pImg = FindObject(FEHashUpper("CardImg"));
    card.m_pTag = FindObject(FEHashUpper("CardTabImg"));
    card.m_pName = FindString(FEHashUpper("CardName"));
    card.m_pValue = FindString(FEHashUpper("CardValue"));
    card.m_pMortgageStrip = FindObject(FEHashUpper("MortgageStrip"));
    m_CardInfo.m_pScriptInit = card.m_pGroup != nullptr ? card.m_pGroup->FindScript(FEHashUpper("Init")) : nullptr;
    m_CardInfo.m_Vant1Card = {FindObject(FEHashUpper("VantCard1Group")), FindObject(FEHashUpper("VantCard1Img")),
                              FindObject(FEHashUpper("VantCard1Tag"))};
    // Both entries hold the same group and differ only in image and tag, so showing or hiding the
    // first entry's group covers the pair. The three-card entries below work the same way. Object
    // names count from 1 while the array counts from 0.
    for (std::int32_t i = 0; i < 2; ++i) {
        m_CardInfo.m_Vant2Cards[i] = {FindObject(FEHashUpper("VantCards2Group")),
                                      FindObject(Numbered("VantCards2Img", i + 1)),
                                      FindObject(Numbered("VantCards2Tag", i + 1))};
    }
    for (std::int32_t i = 0; i < 3; ++i) {
        m_CardInfo.m_Vant3Cards[i] = {FindObject(FEHashUpper("VantCards3Group")),
                                      FindObject(Numbered("VantCards3Img", i + 1)),
                                      FindObject(Numbered("VantCards3Tag", i + 1))};
    }

    RichestData& q = m_RichestData;
    BindPanel(q, "RichestData");
    q.m_pGroupHousesRentData = FindObject(FEHashUpper("RichestHousesRent"));
    q.m_pGroupVantHousesData = FindObject(FEHashUpper("RichestVantHouses"));
    q.m_pGroupRent1House = FindObject(FEHashUpper("Richest1House"));
    q.m_pGroupRent2Houses = FindObject(FEHashUpper("Richest2Houses"));
    q.m_pGroupVantValue1House = FindObject(FEHashUpper("VantValue1HouseGroup"));
    q.m_pGroupVantValue2Houses = FindObject(FEHashUpper("VantValue2HousesGroup"));
    q.m_pVantRentAmntProps = FindString(FEHashUpper("VantRentAmntProps"));
    q.m_pVantRentAmntStations = FindString(FEHashUpper("VantRentAmntStations"));
    q.m_pVantRentAmntUtils = FindString(FEHashUpper("VantRentAmntUtils"));
    q.m_pVantRentAmntTitle = FindString(FEHashUpper("VantRentAmntTitle"));
    q.m_pVantRentAmntCard = FindObject(FEHashUpper("VantRentAmntCard"));
    q.m_pVantValuePropsOnly = FindString(FEHashUpper("VantValuePropsOnly"));
    q.m_pVantValue1House = FindString(FEHashUpper("VantValue1House"));
    q.m_pVantValue2Buildings = FindString(FEHashUpper("VantValue2Buildings"));
    q.m_pVantValueHotel = FindString(FEHashUpper("VantValueHotel"));
    q.m_pNonPropVantValue = FindString(FEHashUpper("NonPropVantValue"));

    ClassicData& c = m_ClassicData;
    BindPanel(c, "ClassicData");
    // These names count from 0, so RentAmnt0 to RentAmnt5 match the index passed to
    // GetRentFromHouses. The station names below count from 1: index 0 is Station_1_Value.
    for (std::int32_t k = 0; k < 6; ++k) {
        c.m_pRentAmntBuildings[k] = FindString(Numbered("RentAmnt", k));
    }
    c.m_pHouseCost = FindString(FEHashUpper("HouseCost"));
    c.m_pHotelCost = FindString(FEHashUpper("HotelCost"));
    for (std::int32_t k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Station_%d_Value", static_cast<int>(k + 1));
        c.m_pStationCost[k] = FindString(FEHashUpper(name));
    }
    c.m_pUtilitiesCost[0] = FindString(FEHashUpper("Utility_1_Value"));
    c.m_pUtilitiesCost[1] = FindString(FEHashUpper("Utility_2_Value"));
    c.m_pMortgageString = FindString(FEHashUpper("MortgageString"));
    c.m_pUnMortgageString = FindString(FEHashUpper("UnMortgageString"));
    c.m_pMortgageValue = FindString(FEHashUpper("MortgageValue"));
    c.m_pSiteGroup = FindObject(FEHashUpper("RentGroup"));
    c.m_pStationGroup = FindObject(FEHashUpper("StationRentGroup"));
    c.m_pUtilityGroup = FindObject(FEHashUpper("UtilityRentGroup"));
    c.m_pExtraMessage = FindString(FEHashUpper("ClassicExtraMessage"));

    const FEPackage* package = GetPackage();
    m_CardImgs.Init(package);
    m_PlayerTagImgs.Init(package);
    m_StripImgs.Init(package);
    m_NamePosInfo.Init(package);

    // The state must start as hidden, as that is the state in which Update starts the show script.
    m_CurrentState = ES_Hidden;
    IgnoreAndHideObject(c.m_pExtraMessage);
    ScaleFEStringToFit(FEHashUpper("Title"), 30.0f);
}

// Drops requests still waiting, so they do not carry over to the next screen, and clears the
// changed flag, so the next Initialize goes back to showing house values.
void cFePropInfo::Uninitialize() {
    cFeMenuScreen::Uninitialize();
    m_spCurrentPropInfo = nullptr;
    m_sNumQueueCmds = 0;
    m_sShowHouseVantDataChanged = false;
    m_sEnabled = true;
}

// Handles at most one queued command a frame and leaves it at the head while the box is in the
// middle of a conflicting animation. For example, a Show queued during hiding waits for the
// invisible message, and starts the show script in the first Update after it.
void cFePropInfo::Update() {
    cFeMenuScreen::Update();
    if (m_sNumQueueCmds > 0) {
        const PropCmdQueue& cmd = m_sQueue[0];
        bool consumed = false;
        if (cmd.m_Cmd == EQC_Show) {
            m_ClassicMode = cmd.m_ClassicMode;
            m_PlayerIdx = cmd.m_PlayerIdx;
            m_PropIdx = cmd.m_PropIdx;
            m_ShowVantCards = cmd.m_ShowVantCards;
            if (m_CurrentState == ES_Hidden) {
                Run(m_InfoBox.m_pGroup, m_InfoBox.m_pScriptShow);
                m_CurrentState = ES_Showing;
                // With the box already opening, the new square and player have been copied above
                // and no script need restart: SetupInfo reads them when the visible message
                // arrives.
                consumed = true;
            } else if (m_CurrentState == ES_Showing) {
                consumed = true;
            }
        } else if (cmd.m_Cmd == EQC_Hide) {
            // A Hide that arrives while the box is still opening is not consumed; it waits for the
            // visible message, so the show script is never cut short. One that arrives during
            // hiding waits too and is then discarded once the box is hidden.
            if (m_CurrentState == ES_Visible) {
                Run(m_InfoBox.m_pGroup, m_InfoBox.m_pScriptHide);
                // Only the panel of the current mode was shown by SetupInfo, so only that one is
                // closed along with the box.
                const Panel& panel = m_ClassicMode ? static_cast<const Panel&>(m_ClassicData) : m_RichestData;
                Run(panel.m_pGroup, panel.m_pScriptHide);
                m_CurrentState = ES_Hiding;
                consumed = true;
            } else if (m_CurrentState == ES_Hidden) {
                consumed = true;
            }
        } else {
            consumed = true;  // an empty entry holds nothing up
        }
        if (consumed) {
            // Moves the second entry to the front and blanks its old slot. This shift handles
            // exactly two entries, so a larger queue would need a loop here.
            m_sQueue[0] = m_sQueue[1];
            m_sQueue[1] = PropCmdQueue{};
            --m_sNumQueueCmds;
        }
    }
    // Runs after the queue step on purpose. Hide brings the reminder back at once; when a visible
    // box consumes that Hide above, the state is already hiding here, so the reminder is not
    // hidden again.
    KeepReminderOutOfTheWay();
}

// Checked every frame because a reminder can come up while the box is already open, when Show's
// own check is long past.
void cFePropInfo::KeepReminderOutOfTheWay() const {
    if ((m_CurrentState == ES_Visible || m_CurrentState == ES_Showing) && ReminderShowing()) {
        Hud::SetSmallDialogHidden(true);
    }
}

void cFePropInfo::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                      FEPackage* package) {
    // The package's scripts report when the box has finished opening or closing, and these
    // messages complete the state changes that Update begins. Filling in on arrival uses the
    // latest square, including one changed while the box was opening. The base class still
    // receives each message.
    if (msg == kMsgBoxVisible) {
        SetupInfo();
        m_CurrentState = ES_Visible;
    } else if (msg == kMsgBoxInvisible) {
        m_CurrentState = ES_Hidden;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

// Fills everything from m_PlayerIdx, m_PropIdx and m_ClassicMode. For a square that is not a
// property the pointer is null, and each of the setup calls below copes with that.
void cFePropInfo::SetupInfo() {
    FeCardHelperFuncs::SetCardData(m_CardInfo.m_CardInfo, m_CardImgs, m_PlayerTagImgs, m_StripImgs, m_NamePosInfo,
                                   m_PlayerIdx, m_PropIdx);
    const cVNPropertyTile* property = PropertyAt(m_PropIdx);
    if (m_ClassicMode) {
        SetupClassic(property);
    } else {
        SetupQuickPlay(property);
    }
    SetupSetCards(property);
}

void cFePropInfo::SetupClassic(const cVNPropertyTile* property) {
    ClassicData& c = m_ClassicData;
    Run(c.m_pGroup, c.m_pScriptShow);
    if (property == nullptr) {
        // A square that is not a property has no mortgage, so its three texts are hidden and the
        // rent groups are left as they are.
        IgnoreAndHideObject(c.m_pMortgageString);
        IgnoreAndHideObject(c.m_pUnMortgageString);
        IgnoreAndHideObject(c.m_pMortgageValue);
        return;
    }
    // Undoes the hiding that an earlier square without a property may have left behind. The two
    // mortgage labels are restored by SetupMortgageInfo.
    UnIgnoreAndUnHideObject(c.m_pMortgageValue);
    switch (property->m_PropertyType) {
        case ePT_Site:
            SetupSiteInfo(*property);
            break;
        case ePT_Station:
            SetupStationInfo(*property);
            break;
        case ePT_Utility:
            SetupUtilityInfo(*property);
            break;
        default:
            break;
    }
    SetupMortgageInfo(*property);
}

void cFePropInfo::SetupQuickPlay(const cVNPropertyTile* property) {
    RichestData& q = m_RichestData;
    Run(q.m_pGroup, q.m_pScriptShow);
    if (property == nullptr) {
        return;
    }
    // The panel is reused from one square to the next, so each refill starts from a known state:
    // all three rent texts off, title and card on. Without this, a station opened after a utility
    // would lack the title and card that the utility case hides.
    IgnoreAndHideObject(q.m_pVantRentAmntProps);
    IgnoreAndHideObject(q.m_pVantRentAmntStations);
    IgnoreAndHideObject(q.m_pVantRentAmntUtils);
    UnIgnoreAndUnHideObject(q.m_pVantRentAmntTitle);
    UnIgnoreAndUnHideObject(q.m_pVantRentAmntCard);

    // The game's hotel lock level, which the quick-play game state gives every property.
    const bool oneHouseLock = property->m_LockLevel == 2;
    // Stays true when a single set value is enough: for stations, utilities and sites with house
    // values switched off. Only the detailed site branch clears it.
    bool plainValue = true;
    switch (property->m_PropertyType) {
        case ePT_Site:
            UnIgnoreAndUnHideObject(q.m_pGroupHousesRentData);
            UnIgnoreAndUnHideObject(q.m_pGroupVantHousesData);
            UnIgnoreAndUnHideObject(q.m_pVantRentAmntProps);
            IgnoreAndHideObject(q.m_pNonPropVantValue);
            ShowObject(q.m_pGroupRent1House, oneHouseLock);
            ShowObject(q.m_pGroupRent2Houses, !oneHouseLock);
            if (m_sShowHouseVantData) {
                plainValue = false;
                // The second argument is the building level. With a lock level of 2 the values for
                // levels 0, 1 and 2 are filled in; with any other lock level, level 3 is added as
                // the hotel value and the two-house groups replace the one-house groups.
                SetSetValue(q.m_pVantValuePropsOnly, *property, 0);
                SetSetValue(q.m_pVantValue1House, *property, 1);
                SetSetValue(q.m_pVantValue2Buildings, *property, 2);
                ShowObject(q.m_pGroupVantValue1House, oneHouseLock);
                ShowObject(q.m_pGroupVantValue2Houses, !oneHouseLock);
                if (!oneHouseLock) {
                    SetSetValue(q.m_pVantValueHotel, *property, 3);
                }
            }
            break;
        case ePT_Station:
            UnIgnoreAndUnHideObject(q.m_pVantRentAmntStations);
            break;
        case ePT_Utility:
            UnIgnoreAndUnHideObject(q.m_pVantRentAmntUtils);
            IgnoreAndHideObject(q.m_pVantRentAmntTitle);
            IgnoreAndHideObject(q.m_pVantRentAmntCard);
            break;
        default:
            break;
    }
    if (plainValue) {
        // A site with house values switched off still shows its rent group, so that group is
        // hidden only for the other types.
        if (property->m_PropertyType != ePT_Site) {
            IgnoreAndHideObject(q.m_pGroupHousesRentData);
        }
        IgnoreAndHideObject(q.m_pGroupVantHousesData);
        UnIgnoreAndUnHideObject(q.m_pNonPropVantValue);
        SetSetValue(q.m_pNonPropVantValue, *property, 0);
    }
}

// Shows the other deeds of the property's set beside the card. The layout is chosen by set size
// less one: a set of two uses the single card, three the pair and four the triple. Other sizes
// show nothing.
void cFePropInfo::SetupSetCards(const cVNPropertyTile* property) {
    VantCardInfo* all[] = {&m_CardInfo.m_Vant1Card,     &m_CardInfo.m_Vant2Cards[0], &m_CardInfo.m_Vant2Cards[1],
                           &m_CardInfo.m_Vant3Cards[0], &m_CardInfo.m_Vant3Cards[1], &m_CardInfo.m_Vant3Cards[2]};
    // All layouts are hidden first, since the previous square may have used a different one.
    for (VantCardInfo* deed : all) {
        IgnoreAndHideObject(deed->mpGroup);
    }
    if (!m_ShowVantCards || property == nullptr || property->m_pVantor == nullptr) {
        return;
    }
    const cVNVantor& set = *property->m_pVantor;
    VantCardInfo* deeds = nullptr;
    switch (set.m_NumProperties) {
        case 2:
            deeds = &m_CardInfo.m_Vant1Card;
            break;
        case 3:
            deeds = m_CardInfo.m_Vant2Cards;
            break;
        case 4:
            deeds = m_CardInfo.m_Vant3Cards;
            break;
        default:
            return;
    }
    UnIgnoreAndUnHideObject(deeds[0].mpGroup);
    std::int32_t shown = 0;
    for (std::int32_t i = 0; i < set.m_NumProperties && i < cVNVantor::kMaxProperties; ++i) {
        const cVNPropertyTile* other = set.m_ppaProperties[i];
        // In a set of three with the opened property at index 1, index 0 fills the first card,
        // index 1 is skipped and index 2 fills the second.
        if (other == nullptr || other == property) {
            continue;
        }
        // Each layout has one card fewer than the set has properties. If the opened tile were not
        // found in its own set, nothing would be skipped and, without this check, the last
        // property would be written past the layout's cards.
        if (shown >= set.m_NumProperties - 1) {
            break;
        }
        const long square = static_cast<long>(other->m_TileID);
        FeCardHelperFuncs::SetCardImg(deeds[shown].mpImg, m_CardImgs, square);
        FeCardHelperFuncs::SetCardTag(deeds[shown].mpTag, m_PlayerTagImgs, square);
        ++shown;
    }
}

// Runs "Show" on the given group and "Hide" on the other two, comparing by pointer. Groups the
// package lacks are passed over, and Run ignores a script that was not found.
void cFePropInfo::ShowOnly(const FEObject* group) {
    const ClassicData& c = m_ClassicData;
    for (const FEObject* g : {c.m_pSiteGroup, c.m_pStationGroup, c.m_pUtilityGroup}) {
        if (g != nullptr) {
            Run(g, g->FindScript(FEHashUpper(g == group ? "Show" : "Hide")));
        }
    }
}

void cFePropInfo::SetupSiteInfo(const cVNPropertyTile& tile) {
    ShowOnly(m_ClassicData.m_pSiteGroup);
    for (std::int32_t k = 0; k < 6; ++k) {
        Hud::SetMoneyText(m_ClassicData.m_pRentAmntBuildings[k], tile.GetRentFromHouses(k), 64);
    }
    Hud::SetMoneyText(m_ClassicData.m_pHouseCost, tile.GetHouseCost(), 64);
    Hud::SetMoneyText(m_ClassicData.m_pHotelCost, tile.GetHotelCost(), 64);
}

void cFePropInfo::SetupStationInfo(const cVNPropertyTile& tile) {
    ShowOnly(m_ClassicData.m_pStationGroup);
    // Index 0 is the rent written to Station_1_Value and index 3 the one written to
    // Station_4_Value.
    for (std::int32_t k = 0; k < 4; ++k) {
        Hud::SetMoneyText(m_ClassicData.m_pStationCost[k], tile.GetRentFromHouses(k), 64);
    }
}

void cFePropInfo::SetupUtilityInfo(const cVNPropertyTile& tile) {
    ShowOnly(m_ClassicData.m_pUtilityGroup);
    using namespace Vant::Locale;
    static constexpr const char* kKeys[2] = {"RENT_UTILITY_1", "RENT_UTILITY_2"};
    for (std::int32_t k = 0; k < 2; ++k) {
        const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(kKeys[k]));
        if (format == nullptr) {
            // A missing translation, or a format that fails below, leaves that line's previous
            // text in place and does not stop the other line.
            continue;
        }
        // The utility figure is a multiplier put into a localised sentence, so it uses the number
        // format and not the money format. The parameter is held by pointer and must outlive the
        // FormatParams call.
        const IntParam multiplier(tile.GetRentFromUtilities(k), g_pDefaultNumberFormat);
        const Param* params[] = {&multiplier};
        char16_t text[128] = {};
        if (FormatParams(text, 128, format, 1, params)) {
            SetObjectString(m_ClassicData.m_pUtilitiesCost[k], text);
        }
    }
}

// One value field serves both cases. A mortgaged tile shows the cost of lifting the mortgage,
// worked out with the classic rules' rate; otherwise the plain mortgage value is shown. Exactly
// one of the two labels is left visible.
void cFePropInfo::SetupMortgageInfo(const cVNPropertyTile& tile) {
    ClassicData& c = m_ClassicData;
    std::int32_t value = tile.m_MortgageValue;
    if (tile.m_Mortgaged) {
        UnIgnoreAndUnHideObject(c.m_pUnMortgageString);
        IgnoreAndHideObject(c.m_pMortgageString);
        value = tile.GetUnMortgageValue(Vant::GetClassicRules().mMortgageRate);
    } else {
        UnIgnoreAndUnHideObject(c.m_pMortgageString);
        IgnoreAndHideObject(c.m_pUnMortgageString);
    }
    Hud::SetMoneyText(c.m_pMortgageValue, value, 16);
}

cFeMenuScreen* CreatePropInfoScreen(const ScreenConstructorData& data) {
    return new cFePropInfo(data);
}

namespace {

// Registers the factory under the package name while static objects are being constructed, before
// main runs. Hud::RegisterScreen must therefore not depend on globals of other source files having
// been constructed already.
struct RegisterPropInfo {
    RegisterPropInfo() {
        Hud::RegisterScreen(cFePropInfo::kPackage, &CreatePropInfoScreen);
    }
};
const RegisterPropInfo gRegisterPropInfo;

}  // namespace
