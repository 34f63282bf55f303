/*
 * Gives components a shared placement and registration state, and lets a group pass drawing,
 * processing, colour and text queries down to its children. Each level multiplies its own
 * transform by its parent's and hands the result on, so a child's position is relative to its
 * group. A group's child list exists only between Register and UnRegister, so Register must come
 * before Add. Text queries on a group are answered by the first child that gives a real value, and
 * Reorganize uses such answers to stack the children.
 */
#include "frontend/engine/ui/ui_component.h"

#include <new>

namespace FE {

void UIComponent::Register(IRegisterInfo* info) {
    m_Enabled = true;
    if (info != nullptr) {
        m_Transform = info->m_Transform;
        m_pName = info->pName;
    }
    // The list pointer is dropped here without being freed, so a derived class that owns a list
    // must delete it before calling this. The parent link is cleared too, so a child has to be
    // registered before it is added to a group.
    m_pUIComponentList = nullptr;
    m_pParent = nullptr;
}

void UIComponent::UnRegister() {
    m_Enabled = false;
    m_pName = nullptr;
    m_pUIComponentList = nullptr;
}

cMatrix UIComponent::World(const cMatrix& parent) const {
    cMatrix world;
    world.Mul(m_Transform, parent);
    return world;
}

FP32RECT UIComponent::GetClipRect(const cMatrix& parent) const {
    const cMatrix world = World(parent);
    // Only the world translation counts; rotation and scale do not change the rectangle's size. A
    // world position of (10, 20) with a size of 100 by 50 gives (10, 20, 110, 70).
    const cVector& at = world.GetAxisW();
    return FP32RECT{at.x, at.y, at.x + m_Screen.w, at.y + m_Screen.h};
}

UIComponentGroup::~UIComponentGroup() {
    delete m_pUIComponentList;
}

void UIComponentGroup::Register(IRegisterInfo* info) {
    // The base Register nulls the pointer, so the old list must be freed first. Its children are
    // forgotten, not unregistered.
    delete m_pUIComponentList;
    UIComponent::Register(info);
    m_pUIComponentList = new (std::nothrow) std::vector<UIComponent*>();
}

void UIComponentGroup::UnRegister() {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            // Children are not owned but are still called here, so they must be alive when the
            // group is unregistered. The destructor frees only the list and does not touch them.
            child->UnRegister();
        }
        delete m_pUIComponentList;
    }
    m_SceneGraphCurrentEntry = 0;
    UIComponent::UnRegister();
}

void UIComponentGroup::Add(UIComponent* child) {
    if (m_pUIComponentList == nullptr || child == nullptr) {
        return;
    }
    m_pUIComponentList->push_back(child);
    child->SetParent(this);
    m_SceneGraphCurrentEntry = 0;
}

void UIComponentGroup::Render(Screen* screen, cMatrix& parent) {
    if (!m_Enabled) {
        return;
    }
    // Runs before the children draw, so their new y and enabled flags take effect in the same
    // frame.
    if (m_ConsistentLineSpacing) {
        (void)Reorganize();
    }
    if (m_pUIComponentList == nullptr) {
        return;
    }
    cMatrix world = World(parent);
    for (UIComponent* child : *m_pUIComponentList) {
        child->Render(screen, world);
    }
}

void UIComponentGroup::Process(Screen* screen, cMatrix& parent) {
    if (!m_Enabled || m_pUIComponentList == nullptr) {
        return;
    }
    cMatrix world = World(parent);
    for (UIComponent* child : *m_pUIComponentList) {
        child->Process(screen, world);
    }
}

void UIComponentGroup::SetColour(const std::uint32_t colour, const bool apply) {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            child->SetColour(colour, apply);
        }
    }
}

void UIComponentGroup::SetDropShadow(const bool on) {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            child->SetDropShadow(on);
        }
    }
}

long UIComponentGroup::GetNumLinesWritten(const ScrRect size, const float xScale, const float yScale,
                                          const char16_t* /*text*/, const long id) {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            const long n = child->GetNumLinesWritten(size, xScale, yScale, nullptr, id);
            if (n != kNoLines) {
                return n;
            }
        }
    }
    return kNoLines;
}

float UIComponentGroup::GetScale() {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            const float s = child->GetScale();
            if (s != kNotText) {
                return s;
            }
        }
    }
    return kNotText;
}

float UIComponentGroup::GetStringHeight(const float /*scale*/, const char16_t* /*text*/) {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            const float h = child->GetStringHeight(1.0f, nullptr);
            if (h != kNotText) {
                return h;
            }
        }
    }
    return kNotText;
}

float UIComponentGroup::GetStringLength(const char16_t* /*text*/) {
    if (m_pUIComponentList != nullptr) {
        for (UIComponent* child : *m_pUIComponentList) {
            const float l = child->GetStringLength(nullptr);
            if (l != kNotText) {
                return l;
            }
        }
    }
    return kNotText;
}

bool UIComponentGroup::Reorganize() {
    if (m_pUIComponentList == nullptr || m_pUIComponentList->empty()) {
        return false;
    }
    float y = m_pUIComponentList->front()->GetTransform().GetAxisW().y;
    bool cut = false;
    for (UIComponent* child : *m_pUIComponentList) {
        cMatrix m = child->GetTransform();
        cVector at = m.GetAxisW();
        at.y = y;
        m.GetAxisW() = at;
        child->SetTransform(m);
        // A line whose bottom lands exactly on the cut-off stays enabled. The flag is rewritten on
        // every pass, so a child disabled by hand comes back on if its line fits.
        const bool below = y + child->GetScreen().h > m_CutOffLine;
        child->SetEnabled(!below);
        cut = cut || below;
        const float scale = child->GetScale();
        const float s = scale == kNotText ? 1.0f : scale;
        const long n = child->GetNumLinesWritten(child->GetScreen(), s, s, nullptr, -1);
        const float h = child->GetStringHeight(1.0f, nullptr);
        if (n != kNoLines && h != kNotText) {
            // A child with n = 2 and h = 10 pushes the next one down by 30. A child that is not a
            // text leaves y alone, so the next one gets the same y.
            y += h * static_cast<float>(n + 1);
        }
    }
    return cut;
}

}  // namespace FE
