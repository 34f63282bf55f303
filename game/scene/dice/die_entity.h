// What a die needs of its entity: the world matrix, switching on and off, the physics body, the value
// channel it publishes, its shadow and its outline. The board binds each die to its entity by name
// through the installed resolver; with none, or no such entity, the die stays unbound and does nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"

class iDieEntity {
public:
    virtual ~iDieEntity() = default;

    [[nodiscard]] virtual cMatrix& WorldMatrix() = 0;  // Hybrid::mPosition
    virtual void SetOff(bool off) = 0;
    [[nodiscard]] virtual bool IsOff() const { return false; }

    // cHybridScriptBase::Teleport with zero velocities.
    virtual void Teleport(const cMatrix& m, bool a, bool b, bool c) = 0;
    [[nodiscard]] virtual bool HasPhysics() const = 0;
    // The physics body's local bounding box; false without one.
    [[nodiscard]] virtual bool GetLocalBox(cVector& size) const {
        (void)size;
        return false;
    }
    virtual void SetStatic(bool on) = 0;             // the entity's and the physics plug-in's
    virtual void SetUpdateWorldMatrix(bool on) = 0;  // physics writes the world matrix
    virtual void SetCentreOfMass(const cVector& c) = 0;
    [[nodiscard]] virtual float GetMass() const = 0;
    // The body's cap on its angular speed, radians per second.
    virtual void SetMaxAngularSpeed(float radiansPerSecond) { (void)radiansPerSecond; }
    virtual void ApplyImpulse(const cVector& j) = 0;
    virtual void ApplyTorqueImpulse(const cVector& l) = 0;
    [[nodiscard]] virtual cVector GetLinearVelocity() const = 0;
    [[nodiscard]] virtual cVector GetAngularVelocity() const = 0;

    virtual void Publish(std::uint32_t value) = 0;      // the value-channel publisher
    virtual void SetPublishName(const char* name) = 0;  // PluginGroper::SetVarName
    virtual void SetShadow(std::int32_t mode) = 0;      // PluginRender::SetShadow
    virtual void CreateOutline() = 0;
    virtual void DestroyOutline() = 0;
};

class iDieEntityResolver {
public:
    virtual ~iDieEntityResolver() = default;
    // The entity of that name, or null.
    [[nodiscard]] virtual iDieEntity* Find(const char* name) = 0;
};
