// A die's entity for the pick tests: where it lies, which face is up and whether it has a physics body.
#pragma once
#include "foundation/maths/matrix.h"
#include "game/scene/dice/die_entity.h"

namespace selection_test {

// A die's entity: where it lies (its Y axis up shows 2; its X axis up shows 1) and whether it has physics.
class FakeDieEntity final : public iDieEntity {
public:
    FakeDieEntity() { mWorld.BuildIdentity(); }
    FakeDieEntity(const cVector& at, bool oneUp, bool physics) { Set(at, oneUp, physics); }
    void Set(const cVector& at, bool oneUp, bool physics) {
        mPhysics = physics;
        mWorld.BuildIdentity();
        if (oneUp) {
            mWorld.xa = cVector(0.0f, 1.0f, 0.0f);
            mWorld.ya = cVector(-1.0f, 0.0f, 0.0f);
        }
        mWorld.wa = cVector(at.x, at.y, at.z, 1.0f);
    }
    void SetBox(const cVector& box) { mBox = box; }
    cMatrix& WorldMatrix() override { return mWorld; }
    void SetOff(bool off) override { mOff = off; }
    [[nodiscard]] bool IsOff() const override { return mOff; }
    void Teleport(const cMatrix&, bool, bool, bool) override {}
    [[nodiscard]] bool HasPhysics() const override { return mPhysics; }
    [[nodiscard]] bool GetLocalBox(cVector& size) const override {
        size = mBox;
        return mPhysics;
    }
    void SetStatic(bool) override {}
    void SetUpdateWorldMatrix(bool) override {}
    void SetCentreOfMass(const cVector&) override {}
    [[nodiscard]] float GetMass() const override { return 1.0f; }
    void ApplyImpulse(const cVector&) override {}
    void ApplyTorqueImpulse(const cVector&) override {}
    [[nodiscard]] cVector GetLinearVelocity() const override { return cVector(0.0f, 0.0f, 0.0f); }
    [[nodiscard]] cVector GetAngularVelocity() const override { return cVector(0.0f, 0.0f, 0.0f); }
    void Publish(std::uint32_t) override {}
    void SetPublishName(const char*) override {}
    void SetShadow(std::int32_t) override {}
    void CreateOutline() override {}
    void DestroyOutline() override {}

private:
    cMatrix mWorld;
    cVector mBox{1.0f, 1.0f, 1.0f};
    bool mPhysics = false;
    bool mOff = false;
};

}  // namespace selection_test
