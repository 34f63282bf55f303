// The physics plug-in: a hybrid's rigid body in the game physics world. It builds the body from the seed
// (a primitive shape, or collision data loaded as an asset), adds and removes it as the hybrid turns on
// and off, and every simulation tick either copies the body's pose into the hybrid's matrix or, when
// someone else moved the hybrid, moves the body there. Motion, queries and contacts are the second half.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/collision_asset_client.h"
#include "entities/plugins/physics/physics_contacts.h"
#include "foundation/maths/quat.h"
#include "physics/dynamics/ztp_entity.h"
#include "render/framework/memory/resources.h"

namespace PrimitiveType {
enum EePrimitiveType : std::uint32_t {
    BOX = 0,
    CAPSULE = 1,
    SPHERE = 2,
    MESH = 3,
    HORIZONTAL_CAPSULE = 4,
    BOX_FROM_CANEDIT = 5,
    OFF = 6,
    eePrimitiveType_LIMIT = 7,
};
}  // namespace PrimitiveType

namespace VelocityPadding {
enum EePhysicsVelocityPadding : std::uint32_t {
    XYZ = 0,
    Z_ONLY = 1,
    NONE = 2,
};
}  // namespace VelocityPadding

enum TeleportType : std::uint32_t {
    TELEPORT_POSITION_AND_ROTATION = 0,
    TELEPORT_POSITION_ONLY = 1,
    TELEPORT_ROTATION_ONLY = 2,
};

struct alignas(16) PluginSeedPhysics : HybridPluginSeed {
    std::uint32_t mPrimitiveType;
    std::uint32_t mPhysicType;
    cVector mSize;
    ResourceIdentifier mCollisionMesh;
    float mMass;
    float mFriction;
    float mRestitution;
    float mStiction;
    float mLinearDamping;
    float mAngularDamping;
    std::uint32_t mVelocityPadding;
    std::uint32_t mWorldCollisionGroup;
    std::uint32_t mDontCollideId;
    std::uint32_t mOriginAtBase;
    std::uint32_t mForceUpright;
    std::uint32_t mAntiGravity;
    std::uint32_t mStatic;
};

// Fills a physics seed with the attribute table's defaults.
void HybridPluginSeedPhysics_Init(HybridPluginSeed* seed);

struct PluginPhysicsAttributesBase {
    cVector m_Size{0.0f, 0.0f, 0.0f, 0.0f};
    float m_Mass = 0.0f;
    float m_Friction = 0.0f;
    float m_Restitution = 0.0f;
    float m_Stiction = 0.0f;  // stored, never read
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    PrimitiveType::EePrimitiveType m_Type = PrimitiveType::BOX;
    VelocityPadding::EePhysicsVelocityPadding m_VelocityPadding = VelocityPadding::XYZ;  // stored, never read
    std::uint32_t m_DontCollide = 0;                                                     // 5 bits
    std::uint32_t m_WorldCollisionGroup = 0;                                             // 16 bits
    bool m_OriginAtBase = false;
    bool m_ForceUpright = false;
    bool m_OriginalForceUpright = false;
    bool m_EnableZeroGravity = false;
    bool m_Static = false;
};

class PluginPhysics final : public HybridPlugin, public ObjectSize, public PhysicsListener {
public:
    static constexpr std::uint32_t kEnum = 8;
    static constexpr float kMinimumSize = 0.001f;
    static constexpr float kMinimumMass = 0.01f;
    static constexpr float kSpellEffectSeconds = 3.0f;
    // The number of the surface the body stands on (footfall effects take its suffix); 0 until known.
    std::int32_t m_SurfaceNumber = 0;

    PluginPhysics();
    ~PluginPhysics() override;

    // ---- hybrid plug-in
    void DeInit() override;
    void SimUpdate(const cTime& time) override { m_CurrentTime = time; }
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override { TurnOn(); }
    void HybridTurnedOff() override { TurnOff(); }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // ---- body, update and teleports
    void TurnOn();
    void TurnOff() { RemoveRigidBody(); }
    void SetUpRigidBody();
    void RemoveRigidBody();
    void UpdatePhysics(Hybrid* hybrid);
    void Process();
    void UpdateWorldMatrixFromPhysics();
    void UpdateWorldOrientationFromPhysics();
    void TeleportWithInterpolation(const cMatrix& m, TeleportType type, bool resetFootIk);
    void TeleportWithCut(const cMatrix& m, TeleportType type, bool resetFootIk);
    static void TeleportAnimationAndRenderWithCut(Hybrid& hybrid);
    void SetStatic(bool on);
    [[nodiscard]] bool GetStatic() const;
    bool Activate();
    void Deactivate();
    void SetWorldCollisionFilter(std::uint32_t group, std::int32_t dontCollide, std::int32_t dontCollideGroup);
    void SpellEffectInProgress() { m_SpellEffectActive = kSpellEffectSeconds; }
    void GetTransform(cMatrix& out) const;
    void GetObjectPosition(cVector& out) const;
    void GetOffsetToCentreWS(const cMatrix& m, cVector& out) const;
    void SetPosition(const cVector& p);
    void SetRotation(const cQuat& q) { ChangeOrientationTo(q); }
    void SetPositionAndRotation(const cVector& p, const cQuat& q);
    void ApplyAntiGravity();
    void ForceUpright();

    // ---- motion, queries and contacts
    void ApplyImpulse(const cVector& j);
    void ApplyTorqueImpulse(const cVector& l);
    void GetLinearVelocityRaw(cVector& out) const;
    void GetLinearVelocity(cVector& out) const;
    void GetAngularVelocity(cVector& out) const;
    void SetLinearVelocity(const cVector& v);
    void SetAngularVelocity(const cVector& w);
    [[nodiscard]] float GetMass() const;
    void GetInertia(cVector& out) const;
    void ChangeVelocityTo(const cVector& v, float maximumForce);
    void ChangeHorizontalVelocityTo(const cVector& v, float maximumForce);
    void ModifyVelocityTo(const cVector& target, float maximumForce);
    void ModifyHorizontalVelocityTo(const cVector& target, float maximumForce);
    void ChangeAngularVelocityTo(const cVector& w, float maximumForce);
    void ModifyAngularVelocityTo(const cVector& target, float maximumForce);
    void ChangeOrientationTo(const cQuat& q);
    void ChangeOrientationTo(const cVector& angles);
    void SetCentreOfMass(const cVector& c);
    // The cap the simulation puts on the body's angular speed (radians per second); bodies start uncapped.
    void SetMaxAngularSpeed(float radiansPerSecond);
    void GetObjectSize(cVector& size, cVector& centre) override;
    [[nodiscard]] cVector GetObjectLocalAABB() const;
    [[nodiscard]] cVector GetObjectAABB() const;
    void GetObjectAABBCentreWS(cVector& out) const;
    void GetObjectWorldAABB(cVector& min, cVector& max) const;
    void RegisterPhysicsHitHandler(IPhysicsHitHandler* handler);
    bool OnHybridImpact(Hybrid* other, const cVector& position, const cVector& normal, float mySpeedSquared,
                        float hisSpeedSquared, std::uint32_t filter) override;
    bool OnSceneryImpact(const cVector& position, const cVector& normal, float speedSquared, std::uint32_t filter,
                         const void* contact) override;
    void OnHybridSeparate(Hybrid* other) override;

    [[nodiscard]] bool HasBody() const { return m_pEntity != nullptr; }
    [[nodiscard]] const PluginPhysicsAttributesBase& GetAttributes() const { return m_Attributes; }
    [[nodiscard]] IPhysicsHitHandler* GetHitHandlers() const { return m_pPhysicsHitHandlers; }

    cVector m_LastPositionMS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastLookMS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastPositionWS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastLookWS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_StoodOnLinearVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastPosition{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_OffsetToCentre{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_RestingOffsetToCentre{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_MovingOffsetToCentre{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastGroundNormal{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_LastGroundHitPoint{0.0f, 0.0f, 0.0f, 0.0f};
    ZTEntity m_Entity;
    ZTEntity* m_pEntity = nullptr;
    std::uint32_t m_LastCollisionId = 0;
    std::uint32_t m_LastZoneId = 0xFFFFFFFFu;
    std::uint32_t m_LastCellId = 0x7FFFu;
    float m_RayCastCountDown = 0.0f;
    float m_SpellEffectActive = 0.0f;
    float m_UserVelocityY = 0.0f;
    float m_UserPositionY = 0.0f;
    float m_StoodOnAngularVelocity = 0.0f;
    bool m_UseUserSuppliedY = false;  // never set: the supplied-height mode stays off
    bool m_InValidVizCell = false;
    bool m_FirstFrame = false;
    bool m_BodyAdded = false;
    bool m_ClampToFloor = false;
    bool m_Sleeping = false;
    bool m_Static = false;
    bool m_UseFloatyCapsule = false;  // never set: the floating-capsule mode stays off
    IPhysicsHitHandler* m_pPhysicsHitHandlers = nullptr;
    HybridRef m_LastStairsStoodOn;
    HybridRef m_HybridStoodOn;
    HybridRef m_TopHybrid;
    cTime m_StackTime{0};
    cTime m_CurrentTime{0};
    PhysicsZTListener m_PhysicsZTListener;
    PluginPhysicsAttributesBase m_Attributes;
    cPluginPhysicsAssetClient mColMeshClient;
    void (*m_OnThingSeparateCallback)(Hybrid* own, Hybrid* other) = nullptr;
    bool m_UpdateWorldMatrix = true;

    static inline std::uint32_t mBaseID = 0;

private:
    // The rigid-body parameters and resting offset of the current settings.
    [[nodiscard]] RigidBodyParameters BodyParameters(float height);
    // Calls AcceptPhysicsHit on every handler of the list; false once any rejected.
    static bool AskHandlers(IPhysicsHitHandler* handlers, cCollisionInfo& info);
    static void TellHandlers(IPhysicsHitHandler* handlers, cCollisionInfo& info);
    void PlaceBodyAt(const cVector& target);
    void SetBodyRotation(const cMatrix& rotation);
    [[nodiscard]] bool InSimulation() const;
};
