// What a view hands each motion event that fires (the game's handler is the animate plug-ins').
#pragma once

struct ChrCntl_EventParamBlock;

// What a view hands each motion event that fires.
class IQRTEventHandler {
public:
    virtual ~IQRTEventHandler() = default;
    virtual void HandleEvent(const char* eventName, const ChrCntl_EventParamBlock* params) = 0;
};
