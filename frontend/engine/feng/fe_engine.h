// The front-end engine: every loaded package, the stack of running packages with their priorities and
// controllers, the queue of package commands run once per update, the message queue, and the memories of
// package markers and last buttons.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_input.h"
#include "frontend/engine/feng/fe_list.h"
#include "frontend/engine/feng/fe_object_sorter.h"
#include "frontend/engine/feng/fe_package_list.h"
#include "frontend/engine/feng/fe_package_reader.h"
#include "frontend/engine/feng/fe_ring_buffer.h"
#include "frontend/engine/feng/fe_type_lib.h"

// Keeps the stack of front-end packages and decides which of them holds the controllers. Screens
// ask for changes by queueing commands; these wait in PackageCommands until ProcessPackageCommands
// runs them, after the update's input and messages. A push takes a package from the idle list,
// from the asynchronous loader or straight from the game interface, and puts it on PackList above
// the package that asked. Commands and messages hold plain pointers to packages, so both queues
// must be cleared of a package before it is deleted.
class FEGameInterface;
class FEPackage;
class FEObject;
class FEObjectCallback;
class FEMessageResponse;
struct FEResponse;

using FEPackageCommandCallback = void (*)(FEPackage* package, void* data);

namespace FEPackageCmd {
// The command values are bits that are tested one at a time. kSwitch is 3, which is kPop and kPush
// together, so a switch goes through both halves of ProcessPackageCommands, the pop first.
inline constexpr std::int32_t kPop = 1;
inline constexpr std::int32_t kPush = 2;
inline constexpr std::int32_t kSwitch = 3;
inline constexpr std::int32_t kToParent = 4;
inline constexpr std::int32_t kToChild = 8;
}  // namespace FEPackageCmd

// The name inherited from the node is that of the package to push or pop. The command is allocated
// when queued and belongs to the queue until ProcessPackageCommands takes it off.
class FEPackageCommand : public FENode {
public:
    [[nodiscard]] FEPackageCommand* GetNext() const { return static_cast<FEPackageCommand*>(next); }
    [[nodiscard]] FEPackageCommand* GetPrev() const { return static_cast<FEPackageCommand*>(prev); }

    std::int32_t iCommand = 0;
    // For a push, the controllers the new package receives; for a transfer, the ones that may
    // move.
    std::uint32_t uControlMask = 0;
    // The package that asked, or the one to pop. It stays null for a push or switch queued while
    // an error screen is in control, and is then filled in when the command runs.
    FEPackage* pPackage = nullptr;
    // Called by PushPackage with the new package and mpCallbackData, before the package joins the
    // running stack.
    FEPackageCommandCallback mfpPackageCommandCallback = nullptr;
    void* mpCallbackData = nullptr;
};

// Progress of the one load in flight. It is kept between updates, since AdvanceLoader returns
// whenever the data is not ready and picks up from the same state next time.
enum FE_PLS : std::uint32_t {
    FE_PLS_READY = 0,
    FE_PLS_OPENNING_FILE = 1,
    FE_PLS_LOADING_DATA = 2,
    FE_PLS_FINISHED = 3,
};

// Target codes of a message without a target object.
namespace FEMsgTarget {
inline constexpr std::uint32_t kBroadcast = 0;
inline constexpr std::uint32_t kGame = 0xFFFFFFFFu;            // -1
inline constexpr std::uint32_t kAllPackages = 0xFFFFFFFEu;     // -2
inline constexpr std::uint32_t kOwnPackage = 0xFFFFFFFDu;      // -3
inline constexpr std::uint32_t kPackageObjects = 0xFFFFFFFCu;  // -4
inline constexpr std::uint32_t kSound = 0xFFFFFFFBu;           // -5
inline constexpr std::uint32_t kEngine = 0xFFFFFFFAu;          // -6
}  // namespace FEMsgTarget

// The sender, target and package are plain pointers that can wait here across other work, so a
// package has to be purged from the queue before it is deleted.
struct FEMessageNode {
    FEObject* pMsgFrom = nullptr;
    FEObject* pMsgTarget = nullptr;  // set: delivered to that object; null: by TargetCode
    std::uint32_t TargetCode = 0;
    FEPackage* pFromPackage = nullptr;
    std::uint32_t MsgID = 0;
    std::uint32_t ControlMask = 0;
    bool bPurged = false;  // its package went away while it waited
};

// What AdvanceLoader tells ProcessPackageCommands: on kWaiting the command goes back to the head
// of the queue, on kLoaded the push goes on, and on kFailed the command is deleted.
enum class FELoadStep : std::uint8_t { kWaiting, kLoaded, kFailed };

struct FEPackageButtonRec {
    std::uint32_t PackageHash = 0;
    std::uint32_t ButtonGUID = 0;
};

// Serves as the library host that the package reader is given while it loads, and as the message
// sink for focus messages. It cannot be copied.
class FEngine : public FELibraryHost, public FEMessageSink {
public:
    static constexpr std::int32_t kMessageQueueSize = 128;
    static constexpr std::int32_t kNumMarkers = 16;
    // Size of one marker name with its terminator; 16 markers of 256 characters take 4096 bytes
    // inside the engine itself.
    static constexpr std::int32_t kMarkerLength = 256;
    static constexpr std::int32_t kNumButtonRecords = 32;
    // Sizes both HoldDecrement and HeldButtons, so the two arrays must keep the same length.
    static constexpr std::int32_t kNumPadButtons = 19;

    FEngine();
    FEngine(const FEngine&) = delete;
    FEngine& operator=(const FEngine&) = delete;
    ~FEngine() override;

    // Without an interface a push can still reuse an idle package or one the loader has finished,
    // but nothing new can be read and AdvanceLoader fails.
    void SetInterface(FEGameInterface* iface) { pInterface = iface; }
    [[nodiscard]] FEGameInterface* GetInterface() const { return pInterface; }
    bool SetNumJoyPads(std::uint32_t n);  // false when no memory (the engine then has none)
    void ReleaseAll();
    void Deinit();
    void ResetState();
    void SetExecution(bool b);
    static void SetProcessInput(FEPackage* package, bool b);
    void SetInitialState();
    void FlushRenderCache();

    // Packages.
    [[nodiscard]] FEPackage* LoadPackage(const void* data, std::size_t size, bool isLibrary);
    // Acts at once, unlike QueuePackagePush, and returns null when the package can't be found or
    // read.
    FEPackage* PushPackage(const char* name, std::int32_t level, std::uint32_t controlMask, bool isErrorPackage,
                           FEPackageCommandCallback callback, void* data);
    FEPackage* PushDialogPackage(const char* name, std::uint32_t controlMask, bool isErrorPackage);
    // Hands the controllers back to the dialog's parent, so it relies on the parent link that
    // PushDialogPackage sets.
    void PopDialogPackage(FEPackage* package);
    bool UnloadPackage(FEPackage* package);
    void UnloadLibraryPackage(FEPackage* library);
    void UnloadPackageAsset(const char* name);

    void AddToIdleList(FEPackage* package);
    void RemoveFromIdleList(FEPackage* package);
    [[nodiscard]] FEPackage* FindIdlePackage(const char* name) const;
    [[nodiscard]] FEPackage* GetFirstIdle() const;

    void AddToLibraryList(FEPackage* library) override;
    void RemoveFromLibraryList(FEPackage* library);
    [[nodiscard]] FEPackage* GetFirstLibrary() const;
    [[nodiscard]] FEPackage* FindLibraryPackage(const char* name) const;
    // Takes the hash by reference, so a caller needs a variable of its own and can't pass the
    // result of a hash call directly.
    FEPackage* FindLibraryPackage(std::uint32_t& hash) override;
    [[nodiscard]] bool FindLibraryPackage(const FEPackage* package) const;
    [[nodiscard]] const FETypeLib* GetTypeLib() const override { return &TypeLib; }

    [[nodiscard]] FEObject* FindObject(std::uint32_t nameHash, const char* packageName) const;
    [[nodiscard]] FEObject* FindObject(const char* name, const char* packageName) const;
    bool ForAllObjects(FEObjectCallback& callback) const;
    [[nodiscard]] FEPackage* FindRunningPackage(const char* name) const;
    void PrintLoadedPackages() const {}

    // Package commands; they run in ProcessPackageCommands.
    void QueuePackagePush(const char* name, std::uint32_t controlMask, FEPackageCommandCallback callback, void* data);
    void QueuePackageSwitch(const char* name, std::uint32_t controlMask, FEPackageCommandCallback callback, void* data,
                            FEPackage* package);
    // With null, the package in control is popped. The controllers are taken from the package when
    // the pop is queued, not when it runs.
    void QueuePackagePop(FEPackage* package);
    void QueuePackageCommand(std::int32_t command, std::uint32_t controlMask, const char* name,
                             FEPackageCommandCallback callback, void* data, FEPackage* package);
    void QueuePackageUserTransfer(FEPackage* package, bool bToChild, std::uint32_t mask);
    // Takes all controllers from the package, whatever the mask, and returns those the next
    // package should get.
    std::uint32_t HandOffPackageControlMask(FEPackage* package, std::uint32_t mask);
    void ProcessPackageCommands();

    [[nodiscard]] FEPackage* FindPackageWithControl() const;
    [[nodiscard]] FEPackageCommand* FindQueuedNodeWithControl() const;
    [[nodiscard]] bool PackageWillHaveControl(const FEPackage* package) const;
    [[nodiscard]] bool AnyErrorScreensUp() const;
    [[nodiscard]] bool IsPackageBeingPopped(const char* name) const;
    [[nodiscard]] bool PackageHasCommands(const char* name) const;
    [[nodiscard]] std::int32_t GetNumPackagesBelowPriority(std::int32_t level) const;

    // Markers and button memory.
    bool RecordPackageMarker(const char* name);
    [[nodiscard]] const char* RecallPackageMarker();
    // Resets the index alone; the old names stay in the array.
    void ClearPackageMarkers() { CurrentPackageRecordIndex = 0; }
    void RecordLastPackageButton(std::uint32_t packageHash, std::uint32_t buttonGUID);
    [[nodiscard]] std::uint32_t RecallLastPackageButton(std::uint32_t packageHash) const;
    void ClearRememberedPackageButtons();

    // Messages.
    void QueueMessage(std::uint32_t msgID, FEObject* from, std::uint32_t target, FEObject* targetObject) override;
    // Besides the sink's version, this one names the package the message belongs to and the
    // controllers it concerns.
    void QueueMessage(std::uint32_t msgID, FEObject* from, FEPackage* package, FEObject* targetObject,
                      std::uint32_t targetCode, std::uint32_t controlMask);
    void SendMessageToGame(std::uint32_t msgID, FEObject* object, FEPackage* package, std::uint32_t controlMask);
    // Delivers the queue, messages queued meanwhile included, up to the update's delivery budget.
    void ProcessMessageQueue();
    void ProcessGlobalMessage(FEPackage* package, std::uint32_t msgID, std::uint32_t controlMask);
    void ProcessObjectMessage(FEObject* object, FEPackage* package, std::uint32_t msgID, std::uint32_t controlMask);
    static bool ProcessListBoxResponses(FEObject* object, std::uint32_t msgID);
    static bool ProcessCodeListBoxResponses(FEObject* object, std::uint32_t msgID);
    void ProcessResponses(const FEMessageResponse* list, FEObject* object, FEPackage* package,
                          std::uint32_t controlMask);
    // Deliveries allowed per update: responses answering each other in a loop stop here, and what is left
    // waits for the next update.
    static constexpr std::int32_t kDeliveriesPerUpdate = 8192;

    // One frame of ticks: input, package updates, messages, then package commands. The second argument
    // has no effect.
    void Update(std::int32_t ticks, std::uint32_t unused = 0);
    void ProcessPadsForPackage(FEPackage* package);
    void ProcessMouseForPackage(FEPackage* package);
    void UpdateMouseState(FEPackage* package, FEObjectMouseState& newState, const FEObjectMouseState& oldState, float x,
                          float y, std::uint32_t pointer, bool enabled);
    // The object the focus moves to from button in the compass direction (0 up, clockwise), or null.
    [[nodiscard]] static FEObject* DoButtonNavigation(const FEPackage* package, const FEObject* button,
                                                      std::int32_t direction, FEGameInterface* iface,
                                                      FEButtonWrapMode wrapMode);
    [[nodiscard]] bool AnyMouseActive() const;
    void Render();
    void RenderGroup(FEObject* group, const FEMatrix4& parentMatrix, const FEMatrix4& viewMatrix, std::uint16_t context,
                     FEPackage* package);
    void RenderObject(FEObject* object, const FEMatrix4& matrix, std::uint16_t context, FEPackage* package);

    // Copied into each package when it is pushed.
    bool bExecuting = true;
    bool bLoadObjectNames = true;
    bool bLoadScriptNames = true;
    // Array of NumJoyPads entries.
    FEJoyPad* pJoyPad = nullptr;
    FEMouse* Mouse = nullptr;
    std::uint32_t FastRep = 0;
    std::uint32_t FastRepCache = 0;
    std::uint32_t PadHoldRegistered = 0;
    std::uint32_t HoldDecrement[kNumPadButtons] = {};
    FEObject* HeldButtons[kNumPadButtons] = {};
    FEButtonWrapMode WrapMode = Wrap_None;
    std::uint32_t NumJoyPads = 0;
    std::uint32_t NumMice = 0;
    std::uint16_t uGroupContext = 0;
    // The running packages. The tail is the top of the stack, so searches for the package in
    // control start there and follow prev.
    FEPackageList PackList;
    // Packages taken off the stack but kept whole for the next push of the same name. They have
    // not been shut down and still count as users of their libraries.
    FEList IdleList;
    // A package that is read but not yet pushed. There is one such slot, so other pushes wait
    // until it is taken or dropped.
    FEPackage* mpLoadingPackage = nullptr;
    // Handle of the load in flight; null means that the loader still has to start one.
    void* mpFile = nullptr;
    // When set, AdvanceLoader frees mpBlockStart itself once the package has been read.
    bool mbDeleteBlock = false;
    std::uint8_t* mpBlockStart = nullptr;
    std::size_t mBlockSize = 0;
    std::uint8_t mpRetryCnt = 0;
    // Shared libraries. For these, Priority is a use count: UnloadPackage lowers it and unloads
    // the library when it reaches zero.
    FEList LibraryList;
    FEGameInterface* pInterface = nullptr;
    FEObjectSorter<1024> Sorter;
    RingBufferAlloc<FEMessageNode> MsgQ;
    FEList PackageCommands;
    FETypeLib TypeLib;
    std::int32_t CurrentPackageRecordIndex = 0;
    char RecordedPackageNames[kNumMarkers][kMarkerLength] = {};
    std::int32_t NextButtonRecordIndex = 0;
    FEPackageButtonRec RecordedPackageButtons[kNumButtonRecords] = {};
    bool bRenderedRecently = false;
    FE_PLS mPackageLoadState = FE_PLS_READY;
    bool mbPressStartPressed = false;
    bool bDebugMessages = false;
    bool mbButtonPressed = false;
    std::int32_t mDeliveriesLeft = kDeliveriesPerUpdate;

private:
    void Deliver(const FEMessageNode& node);
    void DeliverToPackage(FEPackage* package, std::uint32_t msgID, std::uint32_t controlMask);
    void RunResponse(const FEResponse& r, FEObject* object, FEPackage* package, std::uint32_t controlMask);
    [[nodiscard]] bool IsRunning(const FEPackage* package) const;
    void FlushSorter();
    // Queues msg to the object, or to the package (null object), and as a sound from the current button.
    void SendWithSound(std::uint32_t msg, FEObject* object, FEPackage* package, std::uint32_t mask);
    void ReleaseHeldButtons(FEPackage* package, FEObject* current);
    [[nodiscard]] FEPackage* ReadPackage(const std::uint8_t* data, std::size_t size, bool isLibrary);
    void DropPackage(FEPackage* package);  // shut down and delete when the interface agrees
    // Needed before a package goes away, because its queued commands would keep pointing at it.
    void DeleteCommandsFor(const FEPackage* package);
    // Finds commands by the name they carry, and so also catches a push of that package queued by
    // another one.
    void DeleteCommandsNamed(const char* name);
    void ForgetLoaderFile();
    // One step of the asynchronous loader; kLoaded when mpLoadingPackage holds the package.
    FELoadStep AdvanceLoader(FEPackageCommand* command);
    void TransferControllers(const FEPackageCommand* command);
    void PurgeMessagesOf(const FEPackage* package);
};

// Queues a package's focus messages on the engine with that package, so that they reach its screen too.
class FEPackageSink final : public FEMessageSink {
public:
    // Holds a reference and a plain pointer, so the engine and the package must outlive the sink.
    FEPackageSink(FEngine& engine, FEPackage* package) : mEngine(engine), mPackage(package) {}
    // The longer overload takes the target object before the target code, the reverse of this one.
    // The control mask is 0.
    void QueueMessage(std::uint32_t msgID, FEObject* from, std::uint32_t target, FEObject* targetObject) override {
        mEngine.QueueMessage(msgID, from, mPackage, targetObject, target, 0);
    }

private:
    FEngine& mEngine;
    FEPackage* mPackage;
};
