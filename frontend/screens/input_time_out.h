// How long no menu button has been pressed on any valid controller, in milliseconds of game time.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

class InputTimeOut {
public:
    virtual ~InputTimeOut() = default;
    void Init();
    void Update();
    [[nodiscard]] std::int32_t GetIdleTime() const;

private:
    cTime m_TimeOut{0};
};
