// What the front-end engine asks of the game and the platform. The base class answers every call with the
// least that keeps the engine running; the game's implementation overrides them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"

class FEPackage;
class FEObject;
class FEImage;
class FECodeListBox;
class FEMouse;
struct FEMouseInfo;
struct FEResourceRequest;

// One entry of the depth sorter: what the renderer is handed, nearest last.
struct FEObjectListEntry {
    FEObject* pobObject = nullptr;
    std::uint32_t ulKey = 0;
    FEPackage* pPackage = nullptr;
};

class FEGameInterface {
public:
    virtual ~FEGameInterface() = default;

    // The file image of a package by file name and its size, or null. block names the memory to release with
    // FEngFree afterwards when release comes back true.
    virtual const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                               bool& release) {
        (void)name;
        *block = nullptr;
        size = 0;
        release = false;
        return nullptr;
    }
    // Asynchronous loading: a handle for the name (null: not available yet), readiness, the data, and the
    // end of the load (release: the engine frees the block returned by DoPackageDataLoad).
    virtual void* StartPackageDataLoad(const char* name) {
        (void)name;
        return nullptr;
    }
    virtual bool IsPackageDataReady(void* handle) {
        (void)handle;
        return true;
    }
    virtual std::uint8_t* DoPackageDataLoad(void* handle, std::size_t& size) {
        (void)handle;
        size = 0;
        return nullptr;
    }
    virtual void FinishPackageDataLoad(void* handle, bool& release) {
        (void)handle;
        release = false;
    }

    virtual void PackageWasLoaded(FEPackage* package) { (void)package; }
    // Whether the engine may delete the package once it is shut down.
    virtual bool PackageWillUnload(FEPackage* package) {
        (void)package;
        return true;
    }
    virtual bool UnloadUnreferencedLibrary(FEPackage* library) {
        (void)library;
        return true;
    }
    virtual bool LoadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) {
        (void)package;
        (void)count;
        (void)requests;
        return true;
    }
    virtual bool ReloadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) {
        (void)package;
        (void)count;
        (void)requests;
        return true;
    }
    virtual void UnloadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) {
        (void)package;
        (void)count;
        (void)requests;
    }
    // Resource polling of single objects: true once the resource is there.
    virtual bool LoadImage(FEImage* image, FEObject* object) {
        (void)image;
        (void)object;
        return false;
    }
    virtual void UnLoadImage(FEImage* image) { (void)image; }
    virtual bool LoadAnimImage(FEObject* image, FEObject* object) {
        (void)image;
        (void)object;
        return false;
    }
    virtual bool LoadFont(FEObject* string, FEObject* object) {
        (void)string;
        (void)object;
        return false;
    }

    // Messages for the game and for sound.
    virtual void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t controlMask,
                                     FEPackage* package) {
        (void)msg;
        (void)object;
        (void)controlMask;
        (void)package;
    }
    virtual void NotifySoundMessage(std::uint32_t msg, FEObject* object, std::uint32_t controlMask,
                                    FEPackage* package) {
        (void)msg;
        (void)object;
        (void)controlMask;
        (void)package;
    }

    // Drawing.
    virtual void BeginPackageRendering(FEPackage* package) { (void)package; }
    virtual void EndPackageRendering(FEPackage* package) { (void)package; }
    virtual void GenerateRenderContext(std::uint16_t context, FEObject* group, FEPackage* package) {
        (void)context;
        (void)group;
        (void)package;
    }
    // The transform of a render context; false when the context has none.
    virtual bool GetContextTransform(std::uint32_t context, FEMatrix4& matrix) {
        (void)context;
        (void)matrix;
        return false;
    }
    // Nearest last: drawn from the last entry to the first.
    virtual void RenderObjectList(FEObjectListEntry* list, std::uint32_t count) {
        for (std::uint32_t i = count; i-- > 0;) {
            RenderObject(list[i].pobObject, list[i].pPackage);
        }
    }
    virtual void RenderObject(FEObject* object, FEPackage* package) {
        (void)object;
        (void)package;
    }
    virtual void DrawMousePointer(FEMouse& mouse, std::uint32_t controller) {
        (void)mouse;
        (void)controller;
    }
    virtual void GetViewTransformation(FEMatrix4* matrix) { (void)matrix; }
    // Fills one cell of a code list box that has no set-cell callback; true when it did.
    virtual bool SetCellData(FECodeListBox* list, std::uint32_t column, std::uint32_t row) {
        (void)list;
        (void)column;
        (void)row;
        return false;
    }
    [[nodiscard]] virtual bool IsFEObjectVisible(FEObject* object) {
        (void)object;
        return true;
    }

    // Pads and pointers.
    [[nodiscard]] virtual std::uint32_t GetJoyPadMask(std::uint8_t controller) {
        (void)controller;
        return 0;
    }
    virtual void GetMouseInfo(FEMouseInfo& info, std::uint32_t controller) {
        (void)info;
        (void)controller;
    }
    [[nodiscard]] virtual bool IsMouseEnabled(std::uint32_t controller) const {
        (void)controller;
        return false;
    }
    [[nodiscard]] virtual bool IsMouseLeftBtnDown(std::uint32_t controller) {
        (void)controller;
        return false;
    }
    // Two or more pointers driving the screen at once.
    [[nodiscard]] virtual bool MultiplePointersActive() { return false; }
    [[nodiscard]] virtual bool DoesPointTouchObject(float x, float y, FEObject* object, float centreX, float centreY) {
        (void)x;
        (void)y;
        (void)object;
        (void)centreX;
        (void)centreY;
        return false;
    }
    [[nodiscard]] virtual bool ObjectTransparencyCheck(float x, float y, FEObject* object) {
        (void)x;
        (void)y;
        (void)object;
        return true;
    }

    // Message tracing while the engine's debug switch is on.
    virtual void DebugMessageQueued(std::uint32_t msg, FEObject* from, FEPackage* package, FEObject* target,
                                    std::uint32_t targetCode, std::uint32_t controlMask) {
        (void)msg;
        (void)from;
        (void)package;
        (void)target;
        (void)targetCode;
        (void)controlMask;
    }
    virtual void DebugMessageProcessed(std::uint32_t msg, FEObject* target, std::uint32_t targetCode, FEObject* from,
                                       FEPackage* package, std::uint32_t controlMask) {
        (void)msg;
        (void)target;
        (void)targetCode;
        (void)from;
        (void)package;
        (void)controlMask;
    }
    virtual void DebugMessageBeginUpdate() {}
    virtual void DebugMessageEndUpdate() {}
};
