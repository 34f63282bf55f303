/*
 * Moves a dialog's texts from its data record to the screen and pages through a long body by
 * lines. BuildOrUpdateDialog hands the record's strings to the title and body objects, and
 * LayOutBody records where the body's lines break. ScrollText moves m_CurrentTextLine, and
 * SetScrolledBodyText turns that line and m_MaxVisibleLines into a character range by way of the
 * stored breaks. The breaks must therefore come from a layout of the current body text before the
 * window is drawn.
 */
#include "frontend/screens/scalable_dialog_base.h"

#include <algorithm>
#include <cstdarg>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/dialog_popups.h"
#include "frontend/screens/fe_text_layout.h"
#include "game/rules/format/locale.h"

namespace {

// Formatted bodies all land here, so a record whose m_BodyText points at this buffer shows the
// newest formatted text, even when another record asked for it.
char16_t sFormattedBody[cFeScalableDialogBase::kFormatCapacity] = {};

}  // namespace

void cFeScalableDialogBase::ScalableDialogDataBase::Clear() {
    DialogDataBase::Clear();
    m_InternalWidth = 600.0f;
    m_TitleText = nullptr;
    m_BodyText = nullptr;
}

void cFeScalableDialogBase::ScalableDialogDataBase::InitialiseFromPopup(const std::int32_t popup, const long player) {
    Clear();
    const DialogPopup::Row* row = DialogPopup::Find(popup);
    // An unknown pop-up leaves the record as Clear made it; the null body then makes
    // BuildOrUpdateDialog hide the body object.
    if (row == nullptr) {
        return;
    }
    m_TitleText = GetLocalisedText(row->titleKey);
    if (player == -1) {
        m_BodyText = GetLocalisedText(row->bodyKey);
    } else {
        const Vant::Locale::IntParam number(static_cast<std::int32_t>(player), Vant::Locale::g_pDefaultNumberFormat);
        SetBodyTextLocalised(row->bodyKey, 1, &number);
    }
    m_pAudioHash = row->speech;
}

void cFeScalableDialogBase::ScalableDialogDataBase::SetBodyTextLocalised(const char* key, const long count, ...) {
    const char16_t* text = GetLocalisedText(key);
    // Without parameters the record points straight at the localised text, so kFormatCapacity does
    // not limit its length.
    if (count < 1) {
        m_BodyText = text;
        return;
    }
    // Formatted into a scratch copy, so that a failure leaves the shared buffer's previous text whole.
    char16_t scratch[kFormatCapacity];
    std::va_list args;
    va_start(args, count);
    const bool formatted = text != nullptr && Vant::Locale::vFormat(scratch, kFormatCapacity, text,
                                                                    static_cast<std::uint32_t>(count), args);
    va_end(args);
    if (formatted) {
        std::copy(std::begin(scratch), std::end(scratch), std::begin(sFormattedBody));
    }
    // Set after a failed format too, so the body then shows whatever was formatted last, or
    // nothing if the buffer was never filled.
    m_BodyText = sFormattedBody;
}

void cFeScalableDialogBase::BuildOrUpdateDialog() {
    ScalableDialogDataBase* data = ScalableData();
    if (m_pTitle != nullptr) {
        SetObjectString(m_pTitle, data->m_TitleText);
    }
    if (m_pBody != nullptr) {
        if (data->m_BodyText != nullptr) {
            // An earlier update without a body may have hidden the object, so it is brought back
            // before it gets its text.
            UnIgnoreAndUnHideObject(m_pBody);
            SetObjectString(m_pBody, data->m_BodyText);
        } else {
            IgnoreAndHideObject(m_pBody);
        }
    }
    SetInternalSize(data->m_InternalWidth);
    UpdateStrings();
}

std::uint32_t cFeScalableDialogBase::LayOutBody(float* lineHeight) {
    if (m_pBody == nullptr) {
        m_StoredLineBreaks = 0;
        *lineHeight = 0.0f;
        return 0;
    }
    const FETextLayout layout = CreateRenderInfo(*m_pBody, m_LineBreaks, kMaxLineBreaks);
    // The table count is capped but the returned count is not: a layout of 300 breaks stores 256
    // and returns 300.
    m_StoredLineBreaks = std::min<std::uint32_t>(layout.LineCount, kMaxLineBreaks);
    *lineHeight = layout.lineHeight;
    return layout.LineCount;
}

void cFeScalableDialogBase::ScrollText(const long delta) {
    const long line = m_CurrentTextLine + delta;
    if (line >= 0 && line <= m_MaxTextLine) {
        m_CurrentTextLine = static_cast<std::int32_t>(line);
        SetScrolledBodyText();
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
    } else {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_CantDo, false);
    }
}

void cFeScalableDialogBase::SetScrolledBodyText() {
    const ScalableDialogDataBase* data = ScalableData();
    if (m_pBody == nullptr || data->m_BodyText == nullptr) {
        return;
    }
    const char16_t* text = data->m_BodyText;
    const std::uint32_t length = FEWideString::GetStringLength(text);
    // A line start that was never laid out (past the table, or past the last line) is the end of the
    // text, so the window never reads outside what the layout stored.
    const auto breakAt = [&](std::int64_t entry) -> std::uint32_t {
        if (entry < 0) {
            return 0;
        }
        if (entry >= static_cast<std::int64_t>(m_StoredLineBreaks)) {
            return length;
        }
        // Capping at the length keeps breaks laid out for a longer text from pointing past the end
        // of this one.
        return std::min(m_LineBreaks[entry], length);
    };
    std::uint32_t start = m_CurrentTextLine <= 0 ? 0 : breakAt(m_CurrentTextLine - 1);
    // With no visible lines the end could fall before the start; the maximum makes the window
    // empty instead of letting the unsigned subtraction below wrap.
    const std::uint32_t end =
        std::max(start, breakAt(static_cast<std::int64_t>(m_CurrentTextLine) + m_MaxVisibleLines - 1));
    // A two-character line-break escape split by the break stays whole; there is nothing before 0.
    if (start > 0 && start < length && text[start - 1] == u'\\' && text[start] == u'n') {
        --start;
    }
    // Counted after the start may have moved back, and cut to 519 characters so that the
    // terminator still fits.
    const std::uint32_t count = std::min<std::uint32_t>(end - start, kBodyWindowCapacity - 1);
    std::copy(text + start, text + start + count, m_BodyWindow);
    m_BodyWindow[count] = 0;
    SetObjectString(m_pBody, m_BodyWindow);
}
