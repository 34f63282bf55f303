// The screen layer: one current screen drawn by its implementation, and two layers of shared overlay
// objects that the screen processes and draws around it.
#pragma once
#include <array>
#include <cstdint>

#include "frontend/engine/ui/ui_component.h"

namespace FE {

class Screen;

class IScreenImplementation {
public:
    // Colour words of the screens' text.
    static constexpr std::uint32_t kHighlight = 0xF3F3F3F3u;
    static constexpr std::uint32_t kUnhighlight = 0x7F3C4449u;
    static constexpr std::uint32_t kGrayedOut = 0x801E1E1Eu;

    virtual ~IScreenImplementation() = default;
    virtual int Initialise() = 0;
    virtual int DeInitialise() = 0;
    virtual int Activate(Screen* screen);
    virtual void DeActivate() {}
    virtual int Process(Screen* screen);
    virtual int RenderLayer0(Screen* screen);
    virtual int RenderLayer1(Screen* screen);
    [[nodiscard]] virtual std::uint32_t GetHighlightColor() const { return kHighlight; }
    [[nodiscard]] virtual std::uint32_t GetUnhighlightColor() const { return kUnhighlight; }
    [[nodiscard]] virtual std::uint32_t GetGrayedOutColor() const { return kGrayedOut; }

    static int PreInitialise() { return 1; }
    static int PostInitialise();

    static inline int ms_ScreenActivationIndex = -1;

protected:
    UIComponentGroup m_RootGroup;
};

class DefaultScreenImplmentation : public IScreenImplementation {
public:
    int Initialise() override { return 1; }
    int DeInitialise() override { return 1; }
    int Activate(Screen* screen) override;
    void DeActivate() override { IScreenImplementation::DeActivate(); }
    int Process(Screen* screen) override;
    int RenderLayer0(Screen* screen) override;
};

extern DefaultScreenImplmentation gDefaultScreenImp;

struct ScreenImplementationAssignment {
    const char* m_ScreenName = nullptr;
    IScreenImplementation* m_pScreenImplementation = nullptr;
    const char* m_pImpTypeName = nullptr;
};

class Screen {
public:
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::size_t kTypeNameSize = 8;

    // Names that do not fit their fields are not copied.
    void Initialise(const ScreenImplementationAssignment* row);
    [[nodiscard]] const char* Name() const { return m_Name; }
    [[nodiscard]] const char* TypeName() const { return m_pImpTypeName; }
    // One step of the screen: the movie player, the overlays (which may stop the step), activation, the
    // implementation.
    void Process();
    // One render pass of the current screen and the overlays.
    static void Render();
    // Percentages of the active render region to pixels.
    [[nodiscard]] static float MapToScreenX(float x);
    [[nodiscard]] static float MapToScreenY(float y);

    [[nodiscard]] bool IsActive() const { return m_bActive; }
    [[nodiscard]] float Width() const { return m_ScreenWidth; }
    [[nodiscard]] float Height() const { return m_ScreenHeight; }
    [[nodiscard]] IScreenImplementation* Implementation() const { return m_pImplementation; }

    static inline Screen* m_spCurrentScreen = nullptr;

private:
    void ReadRegionSize();

    IScreenImplementation* m_pImplementation = nullptr;
    bool m_bActive = false;
    char m_Name[kNameSize] = {};
    char m_pImpTypeName[kTypeNameSize] = {};
    float m_ScreenWidth = 0.0f;
    float m_ScreenHeight = 0.0f;
};

class ISharedObject {
public:
    virtual void Initialise() {}
    virtual void DeInitialise() {}
    // Non-zero lets the frame's screen step go on.
    virtual int Process(Screen* screen, int layer) = 0;
    virtual void Render(Screen* screen, int layer) = 0;
    virtual ~ISharedObject() = default;
};

class SharedObjects {
public:
    static constexpr std::size_t kListSize = 24;
    using List = std::array<ISharedObject*, kListSize>;  // null-terminated

    void Initialise();
    // The reverse of Initialise (tests: nothing tears the layer down during a run).
    void DeInitialise();
    // True when the screen may go on.
    bool ProcessObjects(Screen* screen, int layer);
    void RenderObjects(Screen* screen, int layer);
    void SetModalInstance(ISharedObject* object) { m_ModalInstance = object; }
    void SetSuperModalInstance(ISharedObject* object) { m_SuperModalInstance = object; }
    [[nodiscard]] ISharedObject* SuperModalInstance() const { return m_SuperModalInstance; }
    void SetGameOSDHidden(bool hidden) { m_bGameOSDHidden = hidden; }
    void SetOSDRenderable(bool on) { m_bOSDRenderable = on; }
    // The overlays that hiding the game's on-screen display hides.
    void SetGameOSDObjects(ISharedObject* subtitles, ISharedObject* prompts) {
        m_pSubtitles = subtitles;
        m_pPrompts = prompts;
    }

    static inline List SharedObjectListLayer0{};
    static inline List SharedObjectListLayer1{};

private:
    [[nodiscard]] static List& Layer(int layer) { return layer == 0 ? SharedObjectListLayer0 : SharedObjectListLayer1; }

    ISharedObject* m_ModalInstance = nullptr;
    ISharedObject* m_SuperModalInstance = nullptr;
    ISharedObject* m_pSubtitles = nullptr;
    ISharedObject* m_pPrompts = nullptr;
    bool m_bOSDRenderable = true;
    bool m_bGameOSDHidden = false;
};

extern SharedObjects gSharedObjects;

}  // namespace FE
