// What lower subsystems call of physics: the physics manager opened once at start-up, and the physics
// helper shut down and started around every level load.
#pragma once

#include "foundation/core/service.h"

class iPhysicsServices {
public:
    virtual ~iPhysicsServices() = default;
    // ZTPhysicsManager_Open: sets up the collision volume types and opens the manager and its world.
    virtual void ZTPhysicsManager_Open(float value) = 0;
    virtual void PhysicsHelperInitialise() = 0;    // PhysicsHelper::Initialise
    virtual void PhysicsHelperDeInitialise() = 0;  // PhysicsHelper::DeInitialise
    // The gravity of the world's simulation, when the manager has a world.
    virtual void SetGravity(float /*x*/, float /*y*/, float /*z*/) {}
};
