// The render framework's two heaps. They are created at start-up, before the display opens; until
// the local heaps exist the manager only records that it was brought up.
#pragma once

class cHeapManager {
public:
    static cHeapManager* GetMe();
    void Init() { mInitialised = true; }
    [[nodiscard]] bool IsInitialised() const { return mInitialised; }

private:
    bool mInitialised = false;
};
