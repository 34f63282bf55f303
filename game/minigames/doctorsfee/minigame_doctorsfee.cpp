/*
 * Runs a match for up to four seats, from drawing the organ lists to ranking the finishers. Init
 * draws a list for each occupied seat and lays out its markers. Update then reads the progress
 * fields of the per-player components each frame and reacts by handing out the next target,
 * stopping a lone remaining player or showing a result. An empty seat is a null component pointer,
 * which the loops test for. Create must precede Init, which reads those pointers, and Deinit must
 * precede Destroy, since it still calls into the components.
 */
#include "game/minigames/doctorsfee/minigame_doctorsfee.h"

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/doctorsfee/doctorsfee_sounds.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_instance.h"

namespace DoctorsFee {
namespace {

// The player digit sits at index 10 and the marker digits at 12 and 13, so player 0 with marker 7
// gives "OrganIconP1_07". One digit is written for the player and two for the marker, so player
// must stay below 9 and marker below 100.
constexpr std::uint32_t MarkerHash(const std::uint32_t player, const std::uint32_t marker) {
    char name[] = "OrganIconP1_00";
    name[10] = static_cast<char>('1' + player);
    name[12] = static_cast<char>('0' + marker / 10);
    name[13] = static_cast<char>('0' + marker % 10);
    return FEHashUpper(name);
}
static_assert(MarkerHash(3, 11) == FEHashUpper("OrganIconP4_11"));

constexpr std::uint32_t kauTargetTextHashes[4] = {FEHashUpper("TargetOrganP1"), FEHashUpper("TargetOrganP2"),
                                                  FEHashUpper("TargetOrganP3"), FEHashUpper("TargetOrganP4")};
constexpr std::uint32_t kauTargetIconHashes[4] = {FEHashUpper("TargetIconP1"), FEHashUpper("TargetIconP2"),
                                                  FEHashUpper("TargetIconP3"), FEHashUpper("TargetIconP4")};
constexpr std::uint32_t kFlashScript = FEHashUpper("Flash");
constexpr std::uint32_t kGrowScript = FEHashUpper("Grow");

FEVector3 Plus(const FEVector3& a, const FEVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
FEVector3 Minus(const FEVector3& a, const FEVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The script is looked up first, so an object without it is left as it is. A null object is
// accepted too.
void StartScript(FEObject* object, const std::uint32_t script) {
    if (object != nullptr && object->FindScript(script) != nullptr) {
        object->SetScript(script, true);
    }
}

}  // namespace
}  // namespace DoctorsFee

bool cMiniGameDoctorsFee::IsWide() {
    return cMGComponentDoctorsFeeInput::IsWideDisplay();
}

void cMiniGameDoctorsFee::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(IsWide() ? kWidePackage : kStandardPackage, VantorFEng::DetermineControlMask(),
                            &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    mInputUpdateFrequency = EIUF_Render;
    // Zeroed first, so a seat that CreatePerPlayer leaves out stays null in maPlayers and is
    // skipped from then on.
    cMGComponentDoctorsFeePerPlayer* players[4] = {};
    MiniGameComponents::CreatePerPlayer(*this, players);
    for (std::uint32_t p = 0; p < 4; ++p) {
        maPlayers[p].mpPlayer = players[p];
    }
    mRegisteredMaterialWithBackground = false;
    mbHeartMonitorPlaying = false;
    // Stays in force until Destroy switches it back, so the two calls must remain paired.
    cModelInstanceManager::mSingleton.SetDisabled(true);
}

void cMiniGameDoctorsFee::Destroy() {
    for (PerPlayerInfo& info : maPlayers) {
        MiniGameComponents::Delete(info.mpPlayer);
    }
    cMiniGameFramework::Destroy();
    cModelInstanceManager::mSingleton.SetDisabled(false);
}

void cMiniGameDoctorsFee::Init() {
    using namespace DoctorsFee;
    cMiniGameFramework::Init();
    const FEObject* rootObject = GetFEngObject(::kRootGroupHash);
    // Without a root group this falls back to the origin, and the positions in InitPlayer are then
    // stored unshifted.
    const FEVector3 root = rootObject != nullptr ? rootObject->GetPosition() : FEVector3{};
    for (std::uint32_t i = 0; i < kNumOrgans; ++i) {
        cFEngSelectableImage& organ = maOrgans[i];
        // The organ has both an image side and a selectable side, each with its own Init, so the
        // two are called by qualified name. Deinit does the same.
        organ.cFEngImage::Init(GetFEngObject(FEHashUpper(kaOrgans[i].object)));
        organ.cSelectableObject::Init(0);
        organ.m_Type = eST_CIRCLE;
        organ.mrRadius = kaOrgans[i].radius;
        organ.Hide();  // only the X-ray shows them
    }
    for (std::uint32_t k = 0; k < kNumTargets; ++k) {
        const FEObject* icon = GetFEngObject(FEHashUpper(kaTargetOrgans[k].icon));
        // The handles are gathered once because ShowTarget swaps them into each player's single
        // target icon. An icon that is missing or is no image leaves 0.
        m_OrganIconHandles[k] = icon != nullptr && icon->Type == FE_Image ? icon->Handle : 0;
    }
    // One variable for the four InitPlayer calls, passed by reference, so that a draw can take
    // account of the seat before it.
    std::uint32_t lastOrgan = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        mabPlayerIsFinished[p] = false;
        if (maPlayers[p].mpPlayer != nullptr) {
            InitPlayer(p, root, lastOrgan);
        }
    }
    RegisterXRay();
}

void cMiniGameDoctorsFee::InitPlayer(const std::uint32_t p, const FEVector3& root, std::uint32_t& lastOrgan) {
    using namespace DoctorsFee;
    PerPlayerInfo& info = maPlayers[p];
    const eMiniGameWealth wealth = maeWealthForPlayer[p];
    const std::uint32_t n = NumOrgansForWealth(wealth);
    info.muNumAssignedOrgans = n;
    info.muNumOrgansFixed = 0;
    DrawOrganList(n, lastOrgan, &NextRand01, info.mauAssignedOrgans);
    for (std::uint32_t i = 0; i < kMaxAssigned; ++i) {
        // Copied before the list is registered with the tracker below, so this remains the list as
        // drawn, whatever later happens to mauAssignedOrgans.
        info.mauGeneratedOrgans[i] = info.mauAssignedOrgans[i];
    }
    const FEVector3 base = CornerBase(p, IsWide());
    for (std::uint32_t c = 0; c < kNumMarkers; ++c) {
        cFEngImage& marker = info.maOrganIcons[c];
        marker.Init(GetFEngObject(MarkerHash(p, c)));
        // With n = 3, markers 0 to 2 are shown and the others hidden.
        SetFEngObjectVisible(marker.GetObject(), c < n);
        // The layout is worked out in screen coordinates, but the object lies in the root group,
        // so the root's position is taken off. A sum of 100 with the root at 20 is stored as 80.
        marker.GetObject()->SetPosition(Minus(Plus(base, MarkerOffset(p, c)), root), false);
    }
    info.mTargetText.Init(GetFEngObject(kauTargetTextHashes[p]));
    if (FEObject* text = info.mTargetText.GetObject(); text != nullptr && text->Type == FE_String) {
        static_cast<FEString*>(text)->string = "";
        text->Flags |= FEObjFlags::kContentChanged;
        text->SetPosition(Minus(Plus(base, TargetTextOffset(p)), root), false);
    }
    info.mTargetIcon.Init(GetFEngObject(kauTargetIconHashes[p]));
    if (FEObject* icon = info.mTargetIcon.GetObject()) {
        HideFEngObject(icon);
        icon->SetPosition(Minus(Plus(base, TargetIconOffset(p)), root), false);
        icon->SetSize(kIconGrowth, true);
    }
    // The component gets the address of the first organ with the element size and the count, so
    // maOrgans must stay one contiguous array.
    info.mpPlayer->Init(p, wealth, base, &maOrgans[0], sizeof(cFEngSelectableImage), kNumOrgans, n);
    gVariableTracker.AddHeaderVariable(info.mauAssignedOrgans, sizeof(info.mauAssignedOrgans), "AssignedOrgans",
                                       info.mpPlayer->GetVariableTrackerStreamName(), 4);
}

void cMiniGameDoctorsFee::Deinit() {
    if (mpBackground != nullptr) {
        // Cut first, so that the background no longer calls back into the game while its images
        // are released below.
        mpBackground->mCallBack = FECallback0{};
    }
    for (PerPlayerInfo& info : maPlayers) {
        if (info.mpPlayer == nullptr) {
            continue;
        }
        info.mpPlayer->Deinit();
        for (cFEngImage& marker : info.maOrganIcons) {
            marker.Deinit();
        }
        info.mTargetIcon.Deinit();
        info.mTargetText.Deinit();
    }
    for (cFEngSelectableImage& organ : maOrgans) {
        organ.cFEngImage::Deinit();
        organ.cSelectableObject::Deinit();
    }
    cMiniGameFramework::Deinit();
    UnregisterXRay();
    for (PerPlayerInfo& info : maPlayers) {
        if (info.mpPlayer != nullptr) {
            gVariableTracker.FreeStream(info.mpPlayer->GetVariableTrackerStreamName());
        }
    }
}

void cMiniGameDoctorsFee::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    // Checked at the start and not in Init, because the lists may have been replaced since they
    // were registered with the tracker.
    CheckRecordedOrgans();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_DoctorsFee);
}

void cMiniGameDoctorsFee::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_DoctorsFeeEnd);
    gAudioInterface.StopSFX(&Sounds::SFX::Minigame::DoctorsFee::g_HeartMonitor);
    mbHeartMonitorPlaying = false;
}

void cMiniGameDoctorsFee::CheckRecordedOrgans() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        PerPlayerInfo& info = maPlayers[p];
        if (info.mpPlayer == nullptr ||
            DoctorsFee::IsValidOrganList(info.mauAssignedOrgans, info.muNumAssignedOrgans)) {
            continue;
        }
        OSReport("DoctorsFee: the organs of recording \"%s\" cannot be fixed; player %u gets generated ones\n",
                 info.mpPlayer->GetVariableTrackerStreamName(), p);
        // The list is restored but muNumAssignedOrgans is kept: the generated list was drawn for
        // that length, and the markers on screen already show it.
        for (std::uint32_t i = 0; i < DoctorsFee::kMaxAssigned; ++i) {
            info.mauAssignedOrgans[i] = info.mauGeneratedOrgans[i];
        }
    }
}

// Seats are handled in order, so a later seat sees what an earlier one did in the same frame. The
// exit state is set in the first frame in which no unfinished player still has organs to fix,
// which can be the frame that shows the last result.
void cMiniGameDoctorsFee::Update(const cTime* /*time*/) {
    std::uint32_t searching = 0;  // the running count, kept over the whole frame
    bool allFinished = true;
    for (std::uint32_t p = 0; p < 4; ++p) {
        PerPlayerInfo& info = maPlayers[p];
        cMGComponentDoctorsFeePerPlayer* player = info.mpPlayer;
        if (player == nullptr || mabPlayerIsFinished[p]) {
            continue;
        }
        if (player->muNumOrgansToFix == 0) {
            FinishPlayer(p, searching);
            continue;
        }
        allFinished = false;
        // Adds the number of players still searching to what earlier seats added. With three
        // searching, the total reads 3, 6 and 9 in turn, so it is 1 only for a sole searcher with
        // nothing counted before him. If another player finished earlier in this frame,
        // FinishPlayer has already added 1, the total here is 2, and the stop waits for the next
        // frame.
        for (const PerPlayerInfo& other : maPlayers) {
            if (other.mpPlayer != nullptr && other.mpPlayer->muNumOrgansToFix > 0) {
                ++searching;
            }
        }
        if (searching == 1) {
            player->ForceFinish();
            continue;
        }
        // An expired timer counts as a fix only while the pointer is over the organ; otherwise the
        // player has to try again.
        if (player->mpOrganToFix != nullptr && player->mTimeTillOrganFixed <= 0.0f) {
            if (player->mPointer.mOverOrganToFix) {
                player->FinishFixingOrgan();
                // Markers disappear from the highest down: with 5 assigned and 1 already fixed, 5
                // - 1 - 1 hides marker 3. The arithmetic is unsigned, so having fixed as many as
                // were assigned wraps to a huge value, which the range test rejects.
                const std::uint32_t marker = info.muNumAssignedOrgans - 1 - info.muNumOrgansFixed;
                if (marker < DoctorsFee::kNumMarkers) {
                    info.maOrganIcons[marker].Hide();
                }
                // Advanced before the next assignment, because AssignOrganToPlayer writes to the
                // slot with this number.
                ++info.muNumOrgansFixed;
                AssignOrganToPlayer(p);
            } else {
                player->TryFixingAgain();
            }
        }
        // Serves a player who has no current organ. The fixed count does not move here, so a
        // repeated call rewrites the same slot.
        if (player->mpOrganToFix == nullptr) {
            AssignOrganToPlayer(p);
        }
    }
    if (allFinished) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    } else if (!mbHeartMonitorPlaying) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::DoctorsFee::g_HeartMonitor, true);
        mbHeartMonitorPlaying = true;
    }
}

// Runs once per player, since the finished flag makes Update pass him over afterwards. Players
// with no organs left are ranked by finish time, including those who finished in earlier frames;
// the others are added to the caller's count.
void cMiniGameDoctorsFee::FinishPlayer(const std::uint32_t p, std::uint32_t& searching) {
    PerPlayerInfo& info = maPlayers[p];
    mabPlayerIsFinished[p] = true;
    if (FEObject* text = info.mTargetText.GetObject(); text != nullptr && text->Type == FE_String) {
        static_cast<FEString*>(text)->string = "";
        text->Flags |= FEObjFlags::kContentChanged;
    }
    info.mTargetIcon.Hide();
    DoctorsFee::cFinish finishes[4];
    std::uint32_t count = 0;
    for (std::uint32_t q = 0; q < 4; ++q) {
        const cMGComponentDoctorsFeePerPlayer* other = maPlayers[q].mpPlayer;
        if (other == nullptr) {
            continue;
        }
        if (other->muNumOrgansToFix == 0) {
            finishes[count++] = {other->mFinishTime, q};
        } else {
            ++searching;
        }
    }
    // The frame's running count: a player stopped earlier in this frame still leaves this one a winner.
    if (searching != 0) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
    }
    const std::uint32_t place = DoctorsFee::PlaceOf(p, finishes, count);
    const FEVector3 position = DoctorsFee::ResultsPosition(p, IsWide());
    // The last argument tells whether someone was still searching. With two players, the first to
    // finish counts 1 and passes true; the other, finishing in a later frame, counts 0 and passes
    // false.
    mResultsScreenComponent.ShowResult(position, p, place, searching != 0);
}

void cMiniGameDoctorsFee::AssignOrganToPlayer(const std::uint32_t p) {
    using namespace DoctorsFee;
    PerPlayerInfo& info = maPlayers[p];
    cMGComponentDoctorsFeePerPlayer* player = info.mpPlayer;
    // The last test protects the write to mauAssignedOrgans below, whose slots end at kMaxAssigned
    // - 1.
    if (player == nullptr || player->muNumOrgansToFix == 0 || info.muNumOrgansFixed >= kMaxAssigned) {
        return;
    }
    // A snapshot of the four seats, the asking player included, so the rules can weigh the other
    // lists without access to the components. An empty seat goes in with nothing to fix.
    cSeeker seekers[4];
    for (std::uint32_t q = 0; q < 4; ++q) {
        const PerPlayerInfo& other = maPlayers[q];
        cSeeker& s = seekers[q];
        s.present = other.mpPlayer != nullptr;
        s.human = IsPlayerHuman(q);
        s.toFix = s.present ? other.mpPlayer->muNumOrgansToFix : 0;
        s.fixed = other.muNumOrgansFixed;
        for (std::uint32_t i = 0; i < kMaxAssigned; ++i) {
            s.list[i] = other.mauAssignedOrgans[i];
        }
    }
    const std::uint32_t c = AssignOrgan(seekers, p, &NextRand01);
    // Written back so that the list holds what was really handed out, and so that the next
    // snapshot taken for another seat includes it.
    info.mauAssignedOrgans[info.muNumOrgansFixed] = c;
    player->ResetOrgansToFix();
    for (std::uint32_t i = 0; i < kNumOrgans; ++i) {
        // Several organs can share one target, so the loop goes on after a match and adds each of
        // them.
        if (kaOrgans[i].target == c) {
            player->AddOrganToFix(&maOrgans[i], kaOrgans[i].found);
        }
    }
    ShowTarget(p, c);
}

void cMiniGameDoctorsFee::ShowTarget(const std::uint32_t p, const std::uint32_t target) {
    using namespace DoctorsFee;
    PerPlayerInfo& info = maPlayers[p];
    // Also guards the two array reads below. The previous text and icon stay up.
    if (target >= kNumTargets) {
        return;  // no name or icon for what no organ is
    }
    if (FEObject* text = info.mTargetText.GetObject(); text != nullptr && text->Type == FE_String) {
        const char16_t* name =
            KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(kaTargetOrgans[target].key));
        static_cast<FEString*>(text)->string = name != nullptr ? name : u"";
        text->Flags |= FEObjFlags::kContentChanged;
        StartScript(text, kFlashScript);
    }
    if (FEObject* icon = info.mTargetIcon.GetObject(); icon != nullptr && icon->Type == FE_Image) {
        icon->Handle = m_OrganIconHandles[target];
        ShowFEngObject(icon);
        StartScript(icon, kGrowScript);
    }
}
