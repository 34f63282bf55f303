// What camera shots and the entities' camera plug-ins call of the camera manager: the named shot registry,
// the director's current shot and the view matrix. The camera manager installs itself while it exists; an
// empty slot means no camera manager.
#pragma once
#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"

class CameraShotBase;

class iCameraShotServices {
public:
    virtual ~iCameraShotServices() = default;

    // False when the table is full or a shot of the same name is registered.
    virtual bool RegisterShot(CameraShotBase* shot) = 0;
    virtual void UnRegisterShot(CameraShotBase* shot) = 0;
    [[nodiscard]] virtual CameraShotBase* GetShotByName(const char* name) const = 0;

    // The director's current shot into shot; false (shot untouched) when there is no director.
    [[nodiscard]] virtual bool GetDirectorShot(CameraShotBase*& shot) const = 0;
    // Makes a shot the director's current one without activating it; nothing when there is no director.
    virtual void SetDirectorShot(CameraShotBase* shot) = 0;

    // The last view matrix: side, up and viewing axes and position in its rows.
    [[nodiscard]] virtual const cMatrix& GetViewMatrix() const = 0;
};
