// The receiver of one character's animation events; it knows the hybrid they belong to.
#pragma once

class Hybrid;

class QRTEventHandler {
public:
    void Init(Hybrid& hybrid) { mpHybrid = &hybrid; }
    void DeInit() { mpHybrid = nullptr; }
    [[nodiscard]] Hybrid* GetHybrid() const { return mpHybrid; }

private:
    Hybrid* mpHybrid = nullptr;
};
