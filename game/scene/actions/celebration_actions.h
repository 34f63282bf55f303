// The scene actions that celebrate changes of ownership on the board: one property bought or lost, a
// colour set completed, houses and hotels built, a batch of changes after a trade or a card, and the
// landslide, earthquake and property boom of a Zevaderiz Odive card. Each moves the camera from square to
// square or along the set's fly-over, shows the new tags and flags, and ends the scene event that started it.
#pragma once
#include <array>
#include <cstdint>

#include "game/rules/classic/scene_card.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/actions/action.h"
#include "game/scene/camera/camera_transitions.h"

class cVNPropertyTile;
class cVNTile;
namespace Vant {
class cVNBasePlayer;
class cVNGameState;
}  // namespace Vant

class cPropertyCelebrationAction final : public cVNAction {
public:
    void Init() override;
    void Trigger() override;
    void Deinit() override;

    Vant::cVNBasePlayer* pPlayer = nullptr;
    cVNTile* pTile = nullptr;
    Vant::eVNEvent eEvent = Vant::eVNE_PropertyTransferred;
    bool destroyingVantor = false;
    bool bShowStamp = false;
};

class cVantorCelebrationAction final : public cVNAction {
public:
    enum State : std::int32_t { ANIM_START = 0, ANIM_FINISH = 1, CAMERA_SWITCH = 2, POPUP = 3 };
    enum Mode : std::int32_t { SITE = 0, UTIL_STATION = 1 };

    void Init() override;
    void Trigger() override;
    void Deinit() override;

    cVNPropertyTile* pTile = nullptr;
    State mState = ANIM_START;
    Mode mMode = SITE;
    std::array<std::uint32_t, 4> mTileCameraList{};
    std::uint32_t mNumTileCameras = 0;
    std::uint32_t mCurrentTileCamPos = 0;
    cVNAnimatedCameraPath mAnimCam;

private:
    void DoSiteTrigger();
    void DoUtilStationTrigger();
};

class cHouseOrHotelCelebrationAction final : public cVNAction {
public:
    void Init() override;
    void Deinit() override;

    cVNTile* pTile = nullptr;
    cVNAnimatedCameraPath mAnimCam;
};

class cPropertiesTransferredCelebrationAction final : public cVNAction {
public:
    static constexpr std::int32_t kMaxEvents = 28;

    enum eVNT_EventType : std::int32_t {
        eET_SiteVantorDestroyed = 0,
        eET_UtilStationVantorDestroyed = 1,
        eET_SiteVantorCreated = 2,
        eET_UtilStationVantorCreated = 3,
        eET_PropertyTransferred = 4,
        eET_UnownedPropertyTransferred = 5,
    };
    struct TransferEvent {
        eVNT_EventType eType = eET_PropertyTransferred;
        cVNPropertyTile* pProperty = nullptr;
        Vant::cVNBasePlayer* pPlayer = nullptr;
    };
    enum State : std::int32_t {
        EVENT_COMPLETE = 0,
        TRIGGER_STAMPS = 1,
        TRIGGER_POPUPS = 2,
        CAMERA_SWITCH = 3,
        ANIM_CAMERA_PAN = 4,
        CAMERA_STOP = 5,
    };

    // Both arrays hold the owners of the 28 properties by property id.
    void BuildEventList(Vant::cVNBasePlayer* const* ownershipBefore, Vant::cVNBasePlayer* const* ownershipAfter,
                        Vant::cVNGameState* state);
    void Init() override;
    void Update(const cTime& time) override;
    void Trigger() override;
    void Deinit() override;
    void NextEvent();
    void TriggerStamps(const TransferEvent* event);
    void TriggerPopups(const TransferEvent* event);

    std::int32_t m_iCurrentEvent = 0;
    std::int32_t m_iNumTransferEvents = 0;
    std::array<TransferEvent, kMaxEvents> m_transferEvents{};
    State mState = EVENT_COMPLETE;
    bool mUpdateVantorEffect = false;
    std::array<std::uint32_t, 4> mTileCameraList{};
    std::uint32_t mNumTileCameras = 0;
    std::uint32_t mCurrentTileCamPos = 0;
    cVNAnimatedCameraPath mAnimCam;

private:
    void AddEvent(eVNT_EventType type, cVNPropertyTile* property, Vant::cVNBasePlayer* player);
    [[nodiscard]] const TransferEvent& Current() const {
        return m_transferEvents[static_cast<std::size_t>(m_iCurrentEvent)];
    }
};

class cZevaderizOdiveAction final : public cVNAction {
public:
    struct LandSlideData {
        cVNCustomCameraPath cameraPath;
        float triggerMoveTime = 0.0f;
        std::int32_t currentTile = 0;
    };
    struct HouseData {
        std::array<std::int32_t, 10> vantList{};
        std::int32_t numVantors = 0;
        cVNAnimatedCameraPath animCam;
    };

    void Init() override;
    void Trigger() override;
    void Deinit() override;
    void InitLandSlide();
    void TriggerLandSlide();
    void InitHouse();
    void TriggerHouse();

    cVNCard::eCardType cardType = cVNCard::eCT_None;
    cVNTile* pTile = nullptr;
    LandSlideData mLandSlideData;
    HouseData mHouseData;
};

// Sorting with it gives descending order.
[[nodiscard]] bool cZevaderizOdiveActionVantorsReverseSort(long a, long b);

inline cPropertyCelebrationAction gPropertyCelebrationAction;
inline cVantorCelebrationAction gVantorCelebrationAction;
inline cHouseOrHotelCelebrationAction gHouseOrHotelCelebrationAction;
inline cPropertiesTransferredCelebrationAction gPropertiesTransferredCelebrationAction;
inline cZevaderizOdiveAction gZevaderizOdiveAction;
