// The game's front-end interface: the render contexts of a frame (context 0 the view, one per group),
// the four players' pointers, the pad mask handed to the engine, and the localisation of string labels.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "frontend/engine/interfaces/scene_pointer.h"

class FEString;
class FEngine;
class cFeMenuScreen;

// What each loaded package carries for drawing: the menu screen current when it was loaded, and the
// context its ungrouped objects use (0 until an image hosting the package sets it).
// A text the last render pass drew, in screen units of the front end (its render context applied).
// Another language's text for a drawn one, laid out in the same box.
struct FEOtherLanguageText {
    std::string language;
    std::u16string text;
    FETextBounds bounds;
};

struct FEDrawnText {
    const FEPackage* package = nullptr;
    std::u16string text;
    FETextBounds bounds;
    std::vector<FEOtherLanguageText> others;  // what the other languages put in its place, when asked for
};

// The texts other languages give for a text shown (language, text), for a check that every language fits.
using FEOtherLanguages = std::function<std::vector<std::pair<std::string, std::u16string>>(const std::u16string&)>;

struct FEPackageRenderInfo {
    cFeMenuScreen* pScreen = nullptr;
    std::uint32_t DefaultContext = 0;
};

class FEInterface : public cFEInterfacePlatform {
public:
    static constexpr std::uint32_t kContexts = 128;
    static constexpr std::int32_t kPointers = 4;
    static constexpr const char* m_PointerTexNames[kPointers] = {"Pointer_P1", "Pointer_P2", "Pointer_P3",
                                                                 "Pointer_P4"};
    // Label flags the callback sets on a string.
    static constexpr std::uint32_t kLabelResolvedFlag = 0x400000;
    static constexpr std::uint32_t kLocalisedFormat = 0x100;

    FEInterface();
    ~FEInterface() override;
    FEInterface(const FEInterface&) = delete;
    FEInterface& operator=(const FEInterface&) = delete;

    // Also brings up the package manager over the engine.
    void Init(FEngine* engine = nullptr);
    void Reinit();
    void DeInit();

    // Package data is the streamed asset itself: never copied, never freed by the engine.
    const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                       bool& release) override;
    void* StartPackageDataLoad(const char* name) override;
    std::uint8_t* DoPackageDataLoad(void* handle, std::size_t& size) override;
    void FinishPackageDataLoad(void* handle, bool& release) override;

    void PackageWasLoaded(FEPackage* package) override;
    bool PackageWillUnload(FEPackage* package) override;
    [[nodiscard]] FEPackageRenderInfo* GetRenderInfo(const FEPackage* package);
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void NotifySoundMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;

    void BeginPackageRendering(FEPackage* package) override;
    void GenerateRenderContext(std::uint16_t context, FEObject* group, FEPackage* package) override;
    bool GetContextTransform(std::uint32_t context, FEMatrix4& matrix) override;
    void GetViewTransformation(FEMatrix4* matrix) override;
    // Draws one object in its render context; an image hosting a package lends the package its context.
    void RenderObject(FEObject* object, FEPackage* package) override;
    void CopyImageHandle(FEImage* dst, const FEImage* src);
    // Code list boxes without a set-cell callback are left as they are.
    bool SetCellData(FECodeListBox* list, std::uint32_t column, std::uint32_t row) override {
        (void)list;
        (void)column;
        (void)row;
        return true;
    }
    void CopyImageHandle(FEImage* dst, std::uint32_t handle) { CopyHandleToImage(dst, handle); }
    // Each render pass; also starts the record of the pass's texts afresh.
    void RenderUpdate();
    [[nodiscard]] const std::vector<FEDrawnText>& DrawnTexts() const { return mDrawnTexts; }
    // From the next pass on, each drawn text is also laid out with what `others` gives for it (none: not).
    void SetOtherLanguages(FEOtherLanguages others) { mOtherLanguages = std::move(others); }

    [[nodiscard]] const FEMatrix4& ContextMatrix(std::uint32_t c) const { return mRenderContexts[c]; }
    [[nodiscard]] const FEColor& ContextColour(std::uint32_t c) const { return mRenderContextColour[c]; }
    [[nodiscard]] bool ContextVisible(std::uint32_t c) const { return mRenderContextVisible[c]; }

    // Pads and pointers.
    [[nodiscard]] std::uint32_t GetJoyPadMask(std::uint8_t controller) override;
    void GetMouseInfo(FEMouseInfo& info, std::uint32_t controller) override;
    [[nodiscard]] bool IsMouseEnabled(std::uint32_t controller) const override;
    [[nodiscard]] bool IsMouseLeftBtnDown(std::uint32_t controller) override;
    [[nodiscard]] bool MultiplePointersActive() override;
    // Draws the pointer of each player the controller serves, after the packages of the pass.
    void DrawMousePointer(FEMouse& mouse, std::uint32_t controller) override;
    [[nodiscard]] bool GetDpadModeActive() const { return m_bDpadModeActive; }
    [[nodiscard]] bool GetDpadModePending() const { return m_bDpadModeActivePending; }
    void SetDpadModeActive(bool active);

    [[nodiscard]] cVNGameScenePointer* GetPointer(long idx);
    [[nodiscard]] bool GetPointerEnabled(long idx);
    void SetPointerEnabled(long idx, bool enabled);
    void SetCurrentPointerEnabled(bool enabled);
    void SetCurrentPointerToGeneric();
    void SetCurrentPointerToPlayer(long idx);
    [[nodiscard]] long GetCurrentPointerIdx() const { return m_CurrentPointerIdx; }

    // The engine's label hook: the front-end table's text, the package's own for unlocalised labels,
    // else "NOTFOUND".
    static void LabelCallback(FEString* string);

private:
    [[nodiscard]] std::uint32_t DefaultContext(const FEPackage* package);
    // The pass's record of a drawn text, null for one off the screen.
    FEDrawnText* RecordText(const FEPackage* package, const char16_t* text, const FETextBounds& b,
                            const FEMatrix4& context);
    [[nodiscard]] std::uint8_t* AddToDisplayList(const FEMatrix4& m);

    std::array<FEMatrix4, kContexts> mRenderContexts{};
    std::array<std::uint8_t*, kContexts> mRenderContextMatRef{};
    std::array<FEColor, kContexts> mRenderContextColour{};
    std::array<bool, kContexts> mRenderContextVisible{};
    long m_CurrentPointerIdx = -1;
    std::array<cVNGameScenePointer, kPointers> m_PlayerPointers{};
    bool m_bDpadModeActive = false;
    bool m_bDpadModeActivePending = false;
    std::unordered_map<const FEPackage*, FEPackageRenderInfo> mPackageInfo;
    std::vector<FEDrawnText> mDrawnTexts;
    FEOtherLanguages mOtherLanguages;
    float mLastPointerX = -10000.0f;
    float mLastPointerY = -10000.0f;
};
