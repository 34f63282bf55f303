/*
 * Runs one player's stocking, from the present in the player's hand to the drawn size of the
 * sections. Init binds the package's objects and sizes the fill. Each Update then checks whether
 * the held present is over the mouth, moves the fill down one step, redraws the sections from it
 * and turns the stocking to its swing angle. ReceivedPresent is where area enters m_Fill, and
 * RefreshStocking only reads it. PostUpdate has to follow Update, because shake detection compares
 * this frame's remote movement with the one saved there.
 */
#include "game/minigames/christmasfund/christmasfund_per_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/christmasfund/christmasfund_present.h"
#include "game/minigames/fe/minigame_fe_link.h"

namespace ChristmasFund {
namespace {

constexpr std::uint32_t kLandAreaHash = FEHashUpper("PresentLandArea");
constexpr std::uint32_t kMaxPresentSizeHash = FEHashUpper("MaxPresentSize");
constexpr std::uint32_t kDisappearHash = FEHashUpper("DisappearPresentsPos");
constexpr std::uint32_t kBeatPosHash = FEHashUpper("PresentBeatPos");
constexpr std::uint32_t kDownArrowHash = FEHashUpper("DownArrow");

// Builds an object name and hashes it: "Stocking", one colour digit, the part, then one section
// digit unless section is negative. Colour and section must be 0 to 9 to stay a single character.
// The array starts zeroed, so the name is terminated wherever it ends.
constexpr std::uint32_t StockingHash(const char* part, const std::uint32_t colour, const std::int32_t section) {
    char name[40] = {'S', 't', 'o', 'c', 'k', 'i', 'n', 'g', static_cast<char>('0' + colour)};
    std::uint32_t n = 9;
    for (std::uint32_t i = 0; part[i] != '\0'; ++i) {
        name[n++] = part[i];
    }
    if (section >= 0) {
        name[n++] = static_cast<char>('0' + section);
    }
    return FEHashUpper(name);
}
static_assert(StockingHash("Mid", 2, 4) == FEHashUpper("Stocking2Mid4"));

constexpr float kRumblePulse = 0.015f;
constexpr float kStockingZ = 70.0f;

// Subtracts while the times are still ticks and converts only the difference, so a long-running
// clock costs the result no float precision.
[[nodiscard]] float SecondsSince(const cTime& since) {
    return static_cast<float>((GetMiniGameFEngTime() - since).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace
}  // namespace ChristmasFund

void cMGComponentChristmasFundPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    m_PointerComponent.Create(kPointerPackage);
    m_ShakeComponent.Create();
    m_RumbleComponent.Create();
    m_ControlPromptsComponent.Create(eMiniGameControlPrompts_FillStocking);
    AddComponent(&m_PointerComponent);
    AddComponent(&m_ShakeComponent);
    AddComponent(&m_RumbleComponent);
    AddComponent(&m_ControlPromptsComponent);
    // Init resets the fill again but leaves the pointer, finish and success flags alone. Within
    // this class, Create is what makes m_PointerVisible true again after BeatingDownPresent.
    m_SwingAmount = 0.0f;
    m_SwingDirection = true;
    m_Fill = {};
    m_PointerVisible = true;
    m_ForcedToFinish = false;
    m_Succeeded = false;
    m_Rumbling = false;
}

void cMGComponentChristmasFundPerPlayer::Destroy() {
    m_PointerComponent.Destroy();
    m_ShakeComponent.Destroy();
    m_RumbleComponent.Destroy();
    m_ControlPromptsComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

// Binds the component to a player and to the shared array of presents. The icon is ignored. A null
// array is passed on with a count of zero, and a wealth outside the known range is treated as the
// poorest.
void cMGComponentChristmasFundPerPlayer::Init(const std::uint32_t playerIndex, const std::uint32_t /*icon*/,
                                              const std::int32_t wealth, Present* presents, const std::uint32_t count) {
    using namespace ChristmasFund;
    cMiniGameComponentFEPackage::Init();
    m_PlayerIndex = playerIndex;
    m_PointerComponent.Init(playerIndex, presents, sizeof(Present), presents != nullptr ? count : 0,
                            cMGComponentPointer::EST_NearestZ, nullptr);
    // The hand stays hidden until ActivatePointer shows it.
    m_PointerComponent.mRootGroupWrapper.Hide();
    m_ShakeComponent.Init(playerIndex, nullptr);
    m_RumbleComponent.Init(playerIndex);
    const FEVector3 root = RootPosition();
    m_ControlPromptsComponent.Init(FEVector3{root.x, root.y + 160.0f, 60.0f});

    m_uRank = WealthIndex(wealth);
    m_PresentLandArea.Init(GetFEngObject(kLandAreaHash));
    m_DisappearPresentsPos.Init(GetFEngObject(kDisappearHash));
    m_MaxPresentSize.Init(GetFEngObject(kMaxPresentSizeHash));
    m_PresentBeatPos.Init(GetFEngObject(kBeatPosHash));
    // The markers serve as positions and sizes to read, not as pictures, so they are hidden while
    // their objects stay bound. The down arrow is left out and keeps its visibility until
    // BeatingDownPresent.
    for (const cFEngObject* marker :
         {&m_PresentLandArea, &m_DisappearPresentsPos, &m_MaxPresentSize, &m_PresentBeatPos}) {
        marker->Hide();
    }
    m_DownArrow.Init(GetFEngObject(kDownArrowHash));

    // Without a game to ask, the player counts as a computer, so Update leaves the hand and the
    // held present alone.
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(playerIndex);
    m_AIState = human ? eAI_Human : eAI_Computer;

    // All four colours are bound, since RefreshStocking has to hide the three that are not this
    // player's. An empty part with section -1 names the group itself, such as "Stocking0".
    for (std::uint32_t c = 0; c < 4; ++c) {
        StockingInfo& stocking = m_Stockings[c];
        stocking.m_Group.Init(GetFEngObject(StockingHash("", c, -1)));
        stocking.m_FGTop.Init(GetFEngObject(StockingHash("FGTop", c, -1)));
        stocking.m_BGTop.Init(GetFEngObject(StockingHash("BGTop", c, -1)));
        stocking.m_Bottom.Init(GetFEngObject(StockingHash("Bottom", c, -1)));
        for (std::uint32_t k = 0; k < kMaxMidSections; ++k) {
            stocking.m_MidSections[k].Init(GetFEngObject(StockingHash("Mid", c, static_cast<std::int32_t>(k))));
        }
    }
    // The refresh below needs both the bound objects and the section count set here, so it comes
    // last.
    m_Fill.Reset(static_cast<std::int32_t>(m_uRank));
    m_BeatingDownPresent = false;
    RefreshStocking();
}

// Unbinds what Init bound, with the base class last because Init started with it.
void cMGComponentChristmasFundPerPlayer::Deinit() {
    m_PointerComponent.Deinit();
    m_ShakeComponent.Deinit();
    m_RumbleComponent.Deinit();
    m_ControlPromptsComponent.Deinit();
    for (cFEngObject* object :
         {&m_PresentLandArea, &m_MaxPresentSize, &m_DisappearPresentsPos, &m_PresentBeatPos, &m_DownArrow}) {
        object->Deinit();
    }
    for (StockingInfo& stocking : m_Stockings) {
        for (cFEngObject* object : {&stocking.m_Group, &stocking.m_FGTop, &stocking.m_BGTop, &stocking.m_Bottom}) {
            object->Deinit();
        }
        for (cFEngObject& section : stocking.m_MidSections) {
            section.Deinit();
        }
    }
    cMiniGameComponentFEPackage::Deinit();
}

// Falls back to the origin when the package has no root object.
FEVector3 cMGComponentChristmasFundPerPlayer::RootPosition() const {
    const FEObject* root = mRootGroupWrapper.GetObject();
    return root != nullptr ? root->GetPosition() : FEVector3{};
}

// The marker's position is relative to the root, so the two are added: a root at (100, 50) and a
// marker at (10, -20) give (110, 30). The marker must be bound, so call this between Init and
// Deinit.
FEVector3 cMGComponentChristmasFundPerPlayer::LandAreaCentre() const {
    const FEVector3 root = RootPosition();
    const FEVector3 area = m_PresentLandArea.GetObject()->GetPosition();
    return FEVector3{root.x + area.x, root.y + area.y, root.z + area.z};
}

FEVector3 cMGComponentChristmasFundPerPlayer::LandAreaSize() const {
    return m_PresentLandArea.GetObject()->GetSize();
}

float cMGComponentChristmasFundPerPlayer::MarkerY(const cFEngObject& marker) const {
    return RootPosition().y + marker.GetObject()->GetPosition().y;
}

void cMGComponentChristmasFundPerPlayer::ActivatePointer() {
    m_PointerComponent.mRootGroupWrapper.Show();
}

// Hands back the current movement in delta whatever the answer, and tests it against the one
// PostUpdate kept.
bool cMGComponentChristmasFundPerPlayer::IsShaking(cVector& delta) const {
    delta = m_ShakeComponent.mvDelta;
    return ChristmasFund::IsShake(delta, m_OldShakeDelta);
}

// Saved after Update on purpose: saved earlier, the movement would be compared with itself, the
// dot product could not be negative and no shake would register.
void cMGComponentChristmasFundPerPlayer::PostUpdate(const cTime* /*time*/) {
    m_OldShakeDelta = m_ShakeComponent.mvDelta;
}

// Drops the held present into the stocking once it is over the mouth. The frame that sees a new
// grab just starts the rumble and returns, so a present is not dropped in the frame it is picked
// up.
void cMGComponentChristmasFundPerPlayer::UpdateHeldPresent() {
    cMGComponentChristmasFundPointer& pointer = m_PointerComponent;
    if (pointer.m_GotBallot) {
        if (!m_RumbleComponent.mEnabled) {
            m_RumbleComponent.Enable(ChristmasFund::kRumblePulse);
        }
        m_RumbleTime = GetMiniGameFEngTime();
        m_Rumbling = true;
        return;
    }
    Present* held = pointer.m_pPresentGrabbed;
    m_Rumbling = held != nullptr;
    bool overMouth = false;
    if (held != nullptr) {
        const FEVector3 at = pointer.ImagePosition();
        const FEVector3 centre = LandAreaCentre();
        const FEVector3 area = LandAreaSize();
        const float presentBottom = at.y + 0.5f * std::fabs(held->Size().y);
        // Y grows downwards, so the present's lower edge must be at or above the area's lower edge
        // and the hand within its width. With a centre of (200, 100) and an area of 80 by 40, the
        // limits are y 120 and x 160 to 240. There is no upper limit on height.
        overMouth = presentBottom <= centre.y + 0.5f * area.y && std::fabs(at.x - centre.x) <= 0.5f * area.x;
    }
    // Also reached in the frame after a drop, when the hand is empty: that ends the rumble started
    // at the mouth.
    if (!overMouth) {
        m_RumbleComponent.Disable();
        pointer.m_SetPresentPos = true;
        if (held != nullptr) {
            held->SetDraggable(true);
        }
        return;
    }
    if (!m_RumbleComponent.mEnabled) {
        m_RumbleComponent.Enable(ChristmasFund::kRumblePulse);
    }
    const FEVector3 centre = LandAreaCentre();
    // Snaps to the middle of the mouth but keeps its own z, so its depth does not change.
    held->SetPosition(FEVector3{centre.x, centre.y, held->GetPosition().z});
    pointer.m_SetPresentPos = false;
    if (pointer.mpCurrentlySelectedObject != nullptr) {
        // The cast relies on Init having given the pointer an array of Present.
        static_cast<Present*>(pointer.mpCurrentlySelectedObject)->SetDraggable(false);
    }
    // Let go: the present drops into the stocking.
    pointer.ForceOpenHand();
}

void cMGComponentChristmasFundPerPlayer::Update(const cTime* /*time*/) {
    using namespace ChristmasFund;
    if (m_PointerVisible && m_AIState == eAI_Human) {
        UpdateHeldPresent();
        m_PointerComponent.HideCross();
    }
    // Settling comes before the redraw so that the section sizes show this frame's fill.
    m_Fill.Settle();
    RefreshStocking();
    cVector delta;
    m_SwingAmount = NextSwing(m_SwingAmount, IsShaking(delta));
    float angle = 0.0f;
    if (m_SwingAmount != 0.0f) {
        // One full swing takes a second: after 0.25 s the angle is at its peak, after 0.5 s back
        // at zero, after 0.75 s at the opposite peak.
        const float wave = std::sin(2.0f * std::numbers::pi_v<float> * SecondsSince(m_SwingTime));
        angle = m_SwingAmount * (m_SwingDirection ? 1.0f : -1.0f) * wave;
    }
    m_Stockings[m_PlayerIndex & 3].m_Group.SetRotation(angle, false);
}

// Restarts the sine at zero, so the stocking leaves its rest angle without a jump, towards a
// random side.
void cMGComponentChristmasFundPerPlayer::StartSwing(const float amount) {
    m_SwingTime = GetMiniGameFEngTime();
    m_SwingDirection = NextRand01() >= 0.5f;
    m_SwingAmount = amount;
}

// Books a present that has gone into this stocking. If the hand meanwhile holds another present,
// that one is put back to idle. If it holds this one, just the pointer is cleared and the
// present's state is left as it is.
void cMGComponentChristmasFundPerPlayer::ReceivedPresent(Present* present, const float area) {
    if (m_PointerComponent.m_pPresentGrabbed != nullptr && m_PointerComponent.m_pPresentGrabbed != present) {
        m_PointerComponent.ResetPresentGrabbed(true);
    } else {
        m_PointerComponent.ResetPresentGrabbed(false);
    }
    m_Fill.Receive(area);
    if (!m_Fill.HasReachedTarget()) {
        if (m_SwingAmount == 0.0f) {
            StartSwing(ChristmasFund::kPresentSwing);
        } else {
            // Already swinging: only the size of the swing changes, while its side and phase carry
            // on.
            m_SwingAmount = ChristmasFund::kPresentSwing;
        }
    }
    m_BeatingDownPresent = false;
    RefreshStocking();
}

// Switches the player from grabbing to shaking. Hiding the pointer also lets go of a held present,
// and the cleared flag stops Update from handling the hand. The swing starts at its maximum, from
// where NextSwing lets it decay until shaking lifts it again.
void cMGComponentChristmasFundPerPlayer::BeatingDownPresent() {
    m_PointerComponent.HidePointer();
    m_PointerVisible = false;
    m_DownArrow.Hide();
    m_ControlPromptsComponent.ShowPrompt();
    StartSwing(ChristmasFund::kMaxSwing);
    m_BeatingDownPresent = true;
}

void cMGComponentChristmasFundPerPlayer::Finish(const bool succeeded) {
    m_RumbleComponent.Disable();
    m_ControlPromptsComponent.HidePrompt();
    m_FinishTime = GetMiniGameFEngTime();
    m_Succeeded = succeeded;
}

// Lays the stocking out from m_Fill alone, so it can be called after any change to the fill.
void cMGComponentChristmasFundPerPlayer::RefreshStocking() {
    using namespace ChristmasFund;
    const std::uint32_t own = m_PlayerIndex & 3;
    for (std::uint32_t c = 0; c < 4; ++c) {
        SetFEngObjectVisible(m_Stockings[c].m_Group.GetObject(), c == own);
    }
    StockingInfo& stocking = m_Stockings[own];
    FEObject* group = stocking.m_Group.GetObject();
    const FEVector3 groupAt = group->GetPosition();
    group->SetPosition(FEVector3{groupAt.x, groupAt.y, kStockingZ}, false);
    const float x = own < 2 ? 0.0f : -24.0f;
    float lastY = 0.0f;
    for (std::uint32_t k = 0; k < kMaxMidSections; ++k) {
        FEObject* section = stocking.m_MidSections[k].GetObject();
        if (k >= m_Fill.midSections) {
            HideFEngObject(section);
            continue;
        }
        ShowFEngObject(section);
        // Sections overlap, 16 apart from 56 down: three of them stand at 56, 72 and 88, which
        // puts the bottom at 168. With none, lastY stays 0 and the bottom stands at 80.
        const float y = 16.0f * static_cast<float>(k) + 56.0f;
        section->SetPosition(FEVector3{x, y, 0.2f * static_cast<float>(k) + 1.0f}, false);
        const float ratio = m_Fill.max[k] > 0.0f ? m_Fill.current[k] / m_Fill.max[k] : 0.0f;
        // A full section is drawn 10 percent larger, 281.6 instead of 256. The clamp matters
        // because Receive can put more into the top section than its maximum.
        const float f = std::clamp(1.0f + 0.1f * ratio, 1.0f, 1.1f);
        section->SetSize(FEVector3{256.0f * f, 256.0f * f, 0.0f}, false);
        lastY = y;
    }
    FEObject* bottom = stocking.m_Bottom.GetObject();
    bottom->SetPosition(FEVector3{-12.0f, lastY + 80.0f, 5.0f}, false);
    const float bottomRatio =
        m_Fill.max[kBottomSection] > 0.0f ? m_Fill.current[kBottomSection] / m_Fill.max[kBottomSection] : 0.0f;
    // The bottom swells by up to 20 percent, to 307.2.
    const float g = std::clamp(1.0f + 0.2f * bottomRatio, 1.0f, 1.2f);
    bottom->SetSize(FEVector3{256.0f * g, 256.0f * g, 0.0f}, false);
}
