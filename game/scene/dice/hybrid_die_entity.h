// The dice's entities in a level: each die entity is a hybrid with a physics body, a value-channel
// publisher and a model, found by its name. A die holds its entity through a reference, so an entity
// that goes with its stream leaves the die unbound rather than dangling.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "game/scene/dice/die_entity.h"

class PluginPhysics;
class cModelProp;
class cScubiWriter;

class cHybridDieEntity final : public iDieEntity {
public:
    void Bind(Hybrid* hybrid) { mRef.Register(hybrid); }
    [[nodiscard]] Hybrid* GetHybrid() const { return mRef.GetHybrid(); }

    [[nodiscard]] cMatrix& WorldMatrix() override;
    void SetOff(bool off) override;
    [[nodiscard]] bool IsOff() const override;
    void Teleport(const cMatrix& m, bool a, bool b, bool c) override;
    [[nodiscard]] bool HasPhysics() const override;
    [[nodiscard]] bool GetLocalBox(cVector& size) const override;
    void SetStatic(bool on) override;
    void SetUpdateWorldMatrix(bool on) override;
    void SetCentreOfMass(const cVector& c) override;
    [[nodiscard]] float GetMass() const override;
    void SetMaxAngularSpeed(float radiansPerSecond) override;
    void ApplyImpulse(const cVector& j) override;
    void ApplyTorqueImpulse(const cVector& l) override;
    [[nodiscard]] cVector GetLinearVelocity() const override;
    [[nodiscard]] cVector GetAngularVelocity() const override;
    void Publish(std::uint32_t value) override;
    void SetPublishName(const char* name) override;
    void SetShadow(std::int32_t mode) override;
    // A copy of the "Vantor_DieOutline" entity's model that follows the die through the channel its render
    // plug-in publishes; without that entity, its model plug-in or its model there is no outline.
    void CreateOutline() override;
    void DestroyOutline() override;

private:
    [[nodiscard]] PluginPhysics* Physics() const;

    HybridRef mRef;
    cMatrix mUnbound;  // what WorldMatrix answers once the entity has gone
    cModelProp* mpOutline = nullptr;
    cScubiWriter* mpOutlineWriter = nullptr;  // none is made: the die's own channel drives the outline
};

// Finds die entities by name among the live hybrids; one binding per name, kept for reuse.
class cHybridDieResolver final : public iDieEntityResolver {
public:
    static constexpr std::size_t kMaxDice = 32;

    [[nodiscard]] iDieEntity* Find(const char* name) override;

private:
    std::array<cHybridDieEntity, kMaxDice> mEntities{};
    std::array<std::string, kMaxDice> mNames{};
};
