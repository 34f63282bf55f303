// The title-and-body layer of the scalable dialogs: fills the title and body from the data record, lays
// the body out into lines and shows a scrolling window of them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/screens/dialog_base.h"

class FEString;

class cFeScalableDialogBase : public DialogBase {
public:
    static constexpr std::size_t kMaxLineBreaks = 256;
    static constexpr std::size_t kBodyWindowCapacity = 520;  // characters of a shown window, terminator included
    static constexpr std::size_t kFormatCapacity = 255;      // the shared buffer of formatted bodies

    struct ScalableDialogDataBase : DialogDataBase {
        void Clear() override;
        // The pop-up's title, body and speech; player -1 takes the body as it is, any other fills its
        // parameter with the player's number.
        virtual void InitialiseFromPopup(std::int32_t popup, long player);
        // The key's text filled with count parameters (Vant::Locale::Param pointers) into the one shared
        // buffer; a text that cannot be formatted (missing key, a parameter it does not have) leaves the
        // buffer as it was.
        void SetBodyTextLocalised(const char* key, long count, ...);

        const char16_t* m_TitleText = nullptr;  // not owned
        const char16_t* m_BodyText = nullptr;   // not owned
    };

    explicit cFeScalableDialogBase(const ScreenConstructorData& data) : DialogBase(data) {}

    void BuildOrUpdateDialog() override;
    virtual void SetInternalSize(float width) = 0;
    void ScrollText(long delta);
    void SetScrolledBodyText();

    [[nodiscard]] std::int32_t CurrentTextLine() const { return m_CurrentTextLine; }
    [[nodiscard]] std::int32_t MaxTextLine() const { return m_MaxTextLine; }
    [[nodiscard]] std::int32_t MaxVisibleLines() const { return m_MaxVisibleLines; }
    [[nodiscard]] const char16_t* ShownBody() const { return m_BodyWindow; }

protected:
    [[nodiscard]] ScalableDialogDataBase* ScalableData() {
        return static_cast<ScalableDialogDataBase*>(GetDialogDataInternal());
    }
    // Lays the body out into m_LineBreaks; returns the line count of the layout (breaks) and the line
    // height. Breaks past the table are not stored.
    std::uint32_t LayOutBody(float* lineHeight);

    // Signed: a layout with many button rows leaves fewer lines, never a wrapped count.
    std::int32_t m_MaxVisibleLines = 0;
    std::int32_t m_CurrentTextLine = 0;
    std::int32_t m_MaxTextLine = 0;
    std::int32_t m_ScrollableLineCount = 0;
    std::uint32_t m_LineBreaks[kMaxLineBreaks] = {};
    std::uint32_t m_StoredLineBreaks = 0;
    FEString* m_pTitle = nullptr;
    FEString* m_pBody = nullptr;

private:
    char16_t m_BodyWindow[kBodyWindowCapacity] = {};
};
