// The full-screen wipe: pushed as a dialog, its package covers the screen, reports the moment it is fully
// covered and the moment it has finished. At full cover the game either swaps one package for another
// out of sight (a self swap) or runs its transition callback.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

class TransitionCallBack {
public:
    virtual ~TransitionCallBack() = default;
    virtual void OnFullCover() {}
    virtual void OnFinish() {}
};

class cFeTransition : public cFeMenuScreen, public cFeTransitionRecords {
public:
    static constexpr const char* kPackage = "Transition.fng";
    static constexpr std::uint32_t kMsgFullCover = 0x233101B0u;
    static constexpr std::uint32_t kMsgFinished = 0x59502DBCu;
    static constexpr std::size_t kNameCapacity = 512;

    explicit cFeTransition(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFeTransition() override = default;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

    // Shows push in place of pop behind the wipe, at pop's priority (0 when pop is not loaded). Names
    // longer than the buffers are cut.
    static void StartSelfSwap(const char* pushPackage, const char* popPackage);
    static void FixTransitionedPackagePriorities(FEPackage* package, void* user);

    static inline bool sSelfSwap = false;
    static inline char sPushPackage[kNameCapacity] = {};
    static inline char sPopPackage[kNameCapacity] = {};
    static inline std::int32_t sPopPackagePriority = 0;
    static inline TransitionCallBack* mspTranisitionCallback = nullptr;  // not owned
};

[[nodiscard]] cFeMenuScreen* CreateTransitionScreen(const ScreenConstructorData& data);
