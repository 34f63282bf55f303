// One of the 40 squares of the 3-D board: what the rules engine decides about it, shown. It reads its kind,
// value and name from its board-tile entity, shows up to five houses or one hotel, the owner's ownership
// tag and a transfer tag during trades, the gold rim of a complete colour set and the mortgage marker, and
// keeps the list of tokens standing on it with their slots.
//
// Copying a square copies its description (kind, value, property type, group, name and tag state) only:
// the text scene and the board tables pass squares around by value, while what a square shows (models,
// meshes, its token list) belongs to the square that made it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "game/rules/board/square_description.h"

class DynamicMesh;
class cHybridVNTile;
class cHybridVNToken;
struct cInstanceMesh;
class cModelProp;
class cScubiWriter;
class cVNGameSceneToken;
class cVNTile;
class cVNPropertyTile;
struct sRenderScene;
namespace BrimboAudio {
struct AudioEventDefinition;
}  // namespace BrimboAudio

// The flat quad of a mortgaged square: corners in the frame of its matrix, one colour, one material.
struct sFlatQuad3D {
    cMatrix matrix;
    cVector corners[4];
    std::uint32_t colour = 0;
    std::int16_t material = 0;
};
// Draws a flat quad in the world; null draws nothing (the world services set it).
inline void (*gpDrawFlatQuad3D)(const sFlatQuad3D& quad) = nullptr;

class cVNGameSceneTile : public cVNSquareDescription {
public:
    static constexpr std::int32_t kNumBuildingSlots = 6;
    static constexpr float kTagAnimTime = 0.4f;
    static constexpr std::uint32_t kNoTag = 0xFFFFFFFFu;  // no tag id
    static constexpr std::uint32_t kTagRemoved = 0xFFFF;  // the id a removed tag leaves behind

    // A model placed through its own value channel; the square releases it when the slot empties and
    // at Deinit. Holding only handles keeps squares plain values for the rules engine's own tables.
    struct Prop {
        Prop() = default;
        Prop(const Prop&) = delete;
        Prop& operator=(const Prop&) = delete;
        void Release();

        cModelProp* pModel = nullptr;
        cScubiWriter* pWriter = nullptr;
    };

    struct Building : Prop {
        enum Type : std::int32_t { NONE = 0, HOUSE = 1, HOTEL = 2 };
        enum State : std::int32_t { IDLE = 0, SPAWNING = 1, CREATING = 2, CREATED = 3, DESTROYING = 4 };

        // Counts towards the square's buildings.
        [[nodiscard]] bool Stands() const { return state == SPAWNING || state == CREATING || state == CREATED; }

        Type type = NONE;
        State state = IDLE;
        cTime lastTime{0};
        float nextEventTime = 0.0f;  // seconds from lastTime to the state's action
        cVector position{0.0f, 0.0f, 0.0f, 0.0f};
        const BrimboAudio::AudioEventDefinition* pAudioEvent = nullptr;
    };

    struct VantRim {
        enum State : std::int32_t { OFF = 0, TURNING_ON = 1, ON = 2, TURNING_OFF = 3 };

        State state = OFF;
        cTime lastTime{0};
        float animTime = 0.0f;
        cVector currentPosition{0.0f, 0.0f, 0.0f, 0.0f};
        cVector velocity{0.0f, 0.0f, 0.0f, 0.0f};
        float minVelocity = 10.0f;
        cMatrix targetPosition{};
        float currentScale = 1.0f;
        float currentRot = 0.0f;
        DynamicMesh* mesh = nullptr;  // the square's own rim mesh, kept for the run
    };

    struct OwnershipTag {
        eTagState state = EMPTY;
        std::uint32_t lastTagGuid = kNoTag;
        std::uint32_t tagGuid = kNoTag;
        bool validGuid = false;
        cHybridVNToken* pTag = nullptr;
        cInstanceMesh* pTagMesh = nullptr;
        cInstanceMesh* pTransferTagMesh = nullptr;
        cTime lastTime{0};
        float animTime = kTagAnimTime;
    };

    struct MortgageTag {
        std::int32_t texture = -1;
        std::int16_t material = 0;
    };

    cVNGameSceneTile() = default;
    cVNGameSceneTile(std::int32_t type, std::int32_t value, std::int32_t propertyType, std::int32_t group,
                     std::string name)
        : cVNSquareDescription(type, value, propertyType, group, std::move(name)) {}
    ~cVNGameSceneTile() = default;
    cVNGameSceneTile(const cVNGameSceneTile& other) : cVNSquareDescription() { *this = other; }
    cVNGameSceneTile& operator=(const cVNGameSceneTile& other) {
        if (this != &other) {
            mType = other.mType;
            mValue = other.mValue;
            mPropertyType = other.mPropertyType;
            mGroup = other.mGroup;
            mIndex = other.mIndex;
            mName = other.mName;
            mTag.state = other.mTag.state;
        }
        return *this;
    }

    // The description is read from the entity when one is bound; the tag state is the ownership tag's.
    [[nodiscard]] eTagState GetTagState() const override { return mTag.state; }
    [[nodiscard]] cVector GetPosition() const;
    [[nodiscard]] cMatrix GetWorldMatrix() const;
    [[nodiscard]] cVector GetScale() const;
    [[nodiscard]] bool IsCornerTile() const;
    [[nodiscard]] cHybridVNTile* GetHybrid() const { return mpHybrid; }

    void SetHybrid(cHybridVNTile* hybrid);
    void Init(std::uint32_t utilStationRimGuid, std::uint32_t siteRimGuid, const char* siteMortgageTexture,
              const char* utilStationMortgageTexture);
    void Deinit();
    void Update(const cTime& time);
    void Render(const sRenderScene& scene);

    // Tokens standing on the square.
    void AddToken(cVNGameSceneToken* token, bool teleport, bool inJail);
    void RemoveToken(cVNGameSceneToken* token);
    void FindClearTargetPosition(cVNGameSceneToken* token, bool inJail);
    [[nodiscard]] cVector GetTokenOffset(const cVNGameSceneToken* token, bool corner) const;
    [[nodiscard]] cVector GetMrVantOffset(bool corner) const;
    [[nodiscard]] cVNGameSceneToken* GetHeadToken() const { return mpHeadToken; }
    [[nodiscard]] std::uint32_t GetNumTokens() const { return muNumTokens; }

    // Tags.
    void SwitchTag(std::uint32_t tagGuid, cHybridVNToken* owner);
    void RemoveTag();
    void SwitchTransferTag(std::uint32_t tagGuid);
    void RemoveTransferTag();

    // Geometry, in world space.
    [[nodiscard]] cMatrix GetTopOfTileMatrix() const;
    [[nodiscard]] cMatrix GetTagMatrix() const;
    [[nodiscard]] cVector GetTagStartingPosition(const cMatrix& tag) const;
    [[nodiscard]] cVector GetTagFinalPosition(const cMatrix& tag) const;
    [[nodiscard]] cVector GetTransferTagFinalPosition(const cMatrix& tag) const;

    // The complete-set rim.
    void TurnRimOn();
    void TurnRimOff();
    [[nodiscard]] bool ShouldPlayGoldRimSFX() const;

    // Buildings.
    void AddRemoveBuildings(std::int32_t delta);
    void UpdateBuildings(const cTime& time);
    void PlaceBuildings();
    void CreateProp(Prop* prop, const char* entityName);
    // Slots in SPAWNING, CREATING or CREATED, a hotel counting as the property's lock level.
    [[nodiscard]] std::int32_t CountBuildings() const;
    [[nodiscard]] const Building& GetBuilding(std::int32_t slot) const {
        return mpBuildings[static_cast<std::size_t>(slot)];
    }

    cVNGameSceneToken* mpHeadToken = nullptr;
    cHybridVNTile* mpHybrid = nullptr;
    std::array<Building, kNumBuildingSlots> mpBuildings{};
    bool mEarthQuake = false;  // the next removal is shown as an earthquake
    VantRim mVantRim;
    OwnershipTag mTag;
    std::uint32_t muNumTokens = 0;
    MortgageTag mMortgageTag;

private:
    void UpdateTag();
    void UpdateRim();
    void CreateTag();
    void DestroyTag();
    void DrawTag(const cVector& position, bool teleport);
    [[nodiscard]] cMatrix NormalisedWorld() const;
    [[nodiscard]] cMatrix RimTargetMatrix() const;
    [[nodiscard]] cVNPropertyTile* RulesProperty() const;
    [[nodiscard]] bool IsPropertySquare() const;
    void Emptied(Building& slot);
};

// The scene square behind a description the rules hold; null for null or a description of no scene square.
[[nodiscard]] inline cVNGameSceneTile* SceneTileOf(cVNSquareDescription* square) {
    return dynamic_cast<cVNGameSceneTile*>(square);
}
