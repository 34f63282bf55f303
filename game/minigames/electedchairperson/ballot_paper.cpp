/*
 * Moves a ballot through its life as a small state machine driven by animation: dealt, collected,
 * shrunk, flown to a box and dropped. SetupBallot and CollectBallot start the first two
 * animations, and Update starts the next one when the current one has ended. The lock flag decides
 * whether a ballot may be taken, and RecycleBallot returns it to the state from which it can be
 * dealt again. A ballot should be recycled before SetupBallot, which does not clear the selection
 * bits itself.
 */
#include "game/minigames/electedchairperson/ballot_paper.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/electedchairperson/electedchairperson_sounds.h"

namespace ElectedChairperson {
namespace {

const BrimboAudio::AudioEventDefinition* const kStampSounds[4] = {
    &Sounds::SFX::Minigame::ElectedChairperson::g_VoteStamp1, &Sounds::SFX::Minigame::ElectedChairperson::g_VoteStamp2,
    &Sounds::SFX::Minigame::ElectedChairperson::g_VoteStamp3, &Sounds::SFX::Minigame::ElectedChairperson::g_VoteStamp4};

}  // namespace
}  // namespace ElectedChairperson

void BallotPaper::Init(FEObject* object, const std::uint8_t selectableFlags) {
    cFEngDynamicImage::Init(object);
    cSelectableObject::Init(selectableFlags);
    RecycleBallot();
}

// The mask keeps the index within the four boxes even for kNoPlayer: 0xFFFFFFFF & 3 is 3. Update
// calls this for undealt ballots too, but does not use the result for them.
FEVector3 BallotPaper::Box() const {
    return mgaPlayerBallotBoxPositions[m_PlayerIndex & 3];
}

void BallotPaper::RecycleBallot() {
    if (FEObject* object = GetObject()) {
        HideFEngObject(object);
    }
    m_PlayerIndex = kNoPlayer;
    cSelectableObject::mx8Flags |= kLocked;
    // Whoever pressed it last never released it over it: dealt again, it must be free to take.
    mu8PlayerSelectionBitField = 0;
    mbIsBeingDragged = false;
    meState = eBallotState_Inactive;
}

void BallotPaper::SetupBallot(const std::uint32_t player, const std::int32_t idTag, FEVector3 start, FEVector3 end,
                              const float lifeSpan) {
    start.z = kBallotZ;
    end.z = kBallotZ;
    SetPosition(start);
    mEndPosition = end;
    mStartSize = kv2VoteFullSize;
    mrStartRotation = 0.0f;
    mrEndRotation = 0.0f;
    // Assigned, not added, so a kSize left from an earlier trip is dropped and the crossing keeps
    // its full size. This field is separate from the selectable's mx8Flags, hence the qualified
    // names.
    cFEngDynamicObject::mx8Flags = kPosition | kRotation;
    if (FEObject* object = GetObject()) {
        object->SetSize(FEVector3{kv2VoteFullSize.x, kv2VoteFullSize.y, 0.0f}, false);
    }
    mFEngObject.SetRotation(0.0f, false);
    Animate(lifeSpan, nullptr);
    m_PlayerIndex = player;
    m_BallotIDTag = idTag;
    if (FEObject* object = GetObject()) {
        ShowFEngObject(object);
    }
    meState = eBallotState_Collectable;
    // Unlocked last, when position, owner and state are already set.
    cSelectableObject::mx8Flags &= static_cast<std::uint8_t>(~kLocked);
}

void BallotPaper::CollectBallot() {
    const FEVector3 p = GetPosition();
    cSelectableObject::mx8Flags |= kLocked;
    // Taken before the end values are written, so the shrink starts from wherever the ballot was
    // caught.
    UseCurrentStateAsInitialState();
    const FEVector3 box = Box();
    const FEVector3 above{box.x - kvAboveBallotBoxOffset.x, box.y - kvAboveBallotBoxOffset.y, box.z};
    // Goes 30% of the way to the point above the box. From y = 100 with the box at 364, that point
    // is 300, so the shrink ends at 160. The size ends at 51.2 by 25.6.
    mEndPosition = FEVector3{p.x + 0.3f * (above.x - p.x), p.y + 0.3f * (above.y - p.y), kStampedZ};
    mEndSize = FEVector2{kStampedScale * kv2VoteFullSize.x, kStampedScale * kv2VoteFullSize.y};
    cFEngDynamicObject::mx8Flags |= kPosition | kSize;
    Animate(kShrinkSeconds, nullptr);
    gAudioInterface.PlaySFX(ElectedChairperson::kStampSounds[m_PlayerIndex & 3], false);
    meState = eBallotState_Shrinking;
}

// Makes the end of one animation the start of the next, so that the ballot does not jump between
// them.
void BallotPaper::CopyEndToStart() {
    mStartColour = mEndColour;
    mStartPosition = mEndPosition;
    mStartSize = mEndSize;
    mrStartRotation = mrEndRotation;
    mStartUpperLeftUV = mEndUpperLeftUV;
    mStartLowerRightUV = mEndLowerRightUV;
}

void BallotPaper::Update(const cTime* time) {
    // Tested before the base update below, so a new animation starts in the same call that finds
    // the old one finished.
    if (!mbAnimating) {
        const FEVector3 box = Box();
        switch (meState) {
            case eBallotState_Collectable:
                RecycleBallot();  // crossed unclicked
                break;
            case eBallotState_Shrinking:
                CopyEndToStart();
                mEndPosition = FEVector3{box.x, box.y - kvAboveBallotBoxOffset.y, kStampedZ};
                mrEndRotation = kQuarterTurn;
                cFEngDynamicObject::mx8Flags |= kPosition | kRotation;
                Animate(kFlySeconds, nullptr);
                meState = eBallotState_FlyingToBox;
                break;
            case eBallotState_FlyingToBox:
                CopyEndToStart();
                // Behind the box's front from here on.
                SetPosition(FEVector3{box.x - kvAboveBallotBoxOffset.x, box.y - kvAboveBallotBoxOffset.y, box.z});
                // The y offset is -30, so the drop ends at box.y + 30, 94 units from its start at
                // box.y - 64. The rotation holds, as start and end are now both a quarter turn.
                mEndPosition = FEVector3{box.x - kvInBallotBoxOffset.x, box.y - kvInBallotBoxOffset.y, box.z};
                cFEngDynamicObject::mx8Flags |= kPosition;
                Animate(kDropSeconds, nullptr);
                meState = eBallotState_DroppingIntoBox;
                break;
            default:
                break;
        }
    }
    cFEngDynamicImage::Update(time);
    cSelectableObject::Update(time);
}

void BallotPaper::OnButtonDown(const bool flag) {
    if (flag) {
        CollectBallot();
    }
}

void BallotPaper::OnButtonUp(const bool flag) {
    // A press has already collected and locked the ballot, so the release that follows does not
    // collect it twice.
    if (flag && (cSelectableObject::mx8Flags & kLocked) == 0) {
        CollectBallot();
    }
}
