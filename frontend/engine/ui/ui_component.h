// Screen elements drawn by code rather than by packages: a component has a placement relative to its
// parent and a size, draws itself with the parent's transform, and groups hold other components.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"

namespace FE {

class Screen;

struct ScrRect {
    float w = 0.0f;
    float h = 0.0f;
};

struct FP32RECT {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// What a measurement or scale query answers for a component that is not a text.
inline constexpr float kNotText = -1.0f;
inline constexpr long kNoLines = -1;

class UIComponent {
public:
    struct IRegisterInfo {
        cMatrix m_Transform;
        const char16_t* pName = nullptr;

        IRegisterInfo() { m_Transform.BuildIdentity(); }
    };

    UIComponent() { m_Transform.BuildIdentity(); }
    virtual ~UIComponent() = default;
    UIComponent(const UIComponent&) = delete;
    UIComponent& operator=(const UIComponent&) = delete;

    virtual void Register(IRegisterInfo* info);
    virtual void UnRegister();
    virtual void Render(Screen* screen, cMatrix& parent) = 0;
    virtual void Process(Screen* screen, cMatrix& parent) = 0;
    virtual void SetColour(std::uint32_t /*colour*/, bool /*apply*/) {}
    virtual void SetDropShadow(bool /*on*/) {}
    [[nodiscard]] virtual long GetNumLinesWritten(ScrRect /*size*/, float /*xScale*/, float /*yScale*/,
                                                  const char16_t* /*text*/, long /*id*/) {
        return kNoLines;
    }
    [[nodiscard]] virtual float GetScale() { return kNotText; }
    [[nodiscard]] virtual float GetStringHeight(float /*scale*/, const char16_t* /*text*/) { return kNotText; }
    [[nodiscard]] virtual float GetStringLength(const char16_t* /*text*/) { return kNotText; }
    [[nodiscard]] virtual bool IsText() const { return false; }
    [[nodiscard]] virtual bool IsButton() const { return false; }
    [[nodiscard]] virtual bool IsBitmap() const { return false; }
    [[nodiscard]] virtual bool IsGroup() const { return false; }
    [[nodiscard]] virtual bool IsMenu() const { return false; }
    // The world rectangle: the world translation and the size.
    [[nodiscard]] virtual FP32RECT GetClipRect(const cMatrix& parent) const;

    void SetTransform(const cMatrix& m) { m_Transform = m; }
    [[nodiscard]] const cMatrix& GetTransform() const { return m_Transform; }
    void SetParent(UIComponent* parent) { m_pParent = parent; }
    [[nodiscard]] UIComponent* GetParent() const { return m_pParent; }
    [[nodiscard]] bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    [[nodiscard]] const ScrRect& GetScreen() const { return m_Screen; }
    void SetScreen(const ScrRect& size) { m_Screen = size; }

protected:
    // m_Transform × parent: the placement the component draws with and hands to its children.
    [[nodiscard]] cMatrix World(const cMatrix& parent) const;

    cMatrix m_Transform;
    std::vector<UIComponent*>* m_pUIComponentList = nullptr;
    UIComponent* m_pParent = nullptr;
    ScrRect m_Screen;
    const char16_t* m_pName = nullptr;
    bool m_Enabled = false;
};

// Holds other components (not owned); with consistent line spacing it lays its children out as lines.
class UIComponentGroup : public UIComponent {
public:
    ~UIComponentGroup() override;

    void Register(IRegisterInfo* info) override;
    void UnRegister() override;
    void Render(Screen* screen, cMatrix& parent) override;
    void Process(Screen* screen, cMatrix& parent) override;
    void SetColour(std::uint32_t colour, bool apply) override;
    void SetDropShadow(bool on) override;
    [[nodiscard]] long GetNumLinesWritten(ScrRect size, float xScale, float yScale, const char16_t* text,
                                          long id) override;
    [[nodiscard]] float GetScale() override;
    [[nodiscard]] float GetStringHeight(float scale, const char16_t* text) override;
    [[nodiscard]] float GetStringLength(const char16_t* text) override;
    [[nodiscard]] bool IsGroup() const override { return true; }

    void Add(UIComponent* child);
    // Stacks the children as lines from the first child's y; true when the cut-off line disabled any.
    bool Reorganize();
    void SetConsistentLineSpacing(bool on) { m_ConsistentLineSpacing = on; }
    void SetCutOffLine(float y) { m_CutOffLine = y; }
    [[nodiscard]] std::size_t Count() const { return m_pUIComponentList != nullptr ? m_pUIComponentList->size() : 0; }

private:
    std::size_t m_SceneGraphCurrentEntry = 0;
    bool m_ConsistentLineSpacing = false;
    float m_CutOffLine = 0.0f;
};

}  // namespace FE
