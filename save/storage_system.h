// The save-storage system: the memory-card layer of the game. Made by the game services at start-up;
// while it is set up the reset button asks it before resetting.
#pragma once

namespace NStorage {

class System {
public:
    // Becomes the global save-storage system.
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Sets up the memory-card layer: from now on the reset button asks CanReset first.
    bool Init();
    [[nodiscard]] bool IsInitialised() const { return mbInitialised; }
    // A reset is held back while a save or a load runs.
    [[nodiscard]] bool CanReset() const { return !mbBusy; }
    void SetBusy(bool busy) { mbBusy = busy; }

    [[nodiscard]] static System* Get() { return ms_pInstance; }

private:
    bool mbInitialised = false;
    bool mbBusy = false;
    static inline System* ms_pInstance = nullptr;
};

}  // namespace NStorage
