// The receiver of one character's animation events; it knows the hybrid they belong to.
#pragma once

class Hybrid;
struct ChrCntl_EventParamBlock;

// What a view hands each motion event that fires.
class IQRTEventHandler {
public:
    virtual ~IQRTEventHandler() = default;
    virtual void HandleEvent(const char* eventName, const ChrCntl_EventParamBlock* params) = 0;
};

class QRTEventHandler {
public:
    void Init(Hybrid& hybrid) { mpHybrid = &hybrid; }
    void DeInit() { mpHybrid = nullptr; }
    [[nodiscard]] Hybrid* GetHybrid() const { return mpHybrid; }

private:
    Hybrid* mpHybrid = nullptr;
};
