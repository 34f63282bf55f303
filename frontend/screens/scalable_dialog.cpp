/*
 * Runs the scalable message box from its data record: it finds the package's pieces, computes the
 * frame from the text and buttons, and turns messages into presses and scrolling. The record has
 * to be filled before the layout, since SetInternalSize reads it to count rows and lines and
 * passes the results to LayoutButtons and LayoutButton. Initialize takes a navigation entry and,
 * if the record names one, a mixer snapshot; Uninitialize gives both back. Coordinates have their
 * origin in the middle of the box, with y growing downwards.
 */
#include "frontend/screens/scalable_dialog.h"

#include <algorithm>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/rules/vantor.h"

void cFeScalableDialog::DialogData::Clear() {
    ScalableDialogDataBase::Clear();
    m_SingleColumnButtons = false;
    m_MaxButtonIdx = -1;
    m_DefaultButtonEnabled = true;
    m_MixerSnapshot = 0;
    m_OkButtonText = nullptr;
    m_DefaultButtonIdx = 0;
    // The button texts stay: those beyond m_MaxButtonIdx are never shown.
}

// Keeps the pointer, not a copy, so the text must outlive its use by the dialog. m_MaxButtonIdx
// only grows here: setting 0 and 1 gives 1, and an ignored empty text leaves it unchanged. Fill
// the indices from 0 without gaps, because the layout shows each button up to the highest index.
void cFeScalableDialog::DialogData::SetButtonText(const int index, const char16_t* text) {
    if (index < 0 || index > 3 || text == nullptr || text[0] == 0) {
        return;
    }
    m_ButtonText[index] = text;
    m_MaxButtonIdx = std::max(m_MaxButtonIdx, static_cast<std::int32_t>(index));
}

void cFeScalableDialog::DialogData::SetMixerSnapshotByName(const char* name) {
    // A hash of 0 would count as no snapshot, as Initialize and Uninitialize test for it.
    m_MixerSnapshot = audio::helper::MakeHash(name);
}

cFeMenuScreen* CreateWrapperScalableDialogScreen(const ScreenConstructorData& data) {
    cWrapperScalableDialog::sm_WrapperInstance = new cWrapperScalableDialog(data);
    return cWrapperScalableDialog::sm_WrapperInstance;
}

cFeMenuScreen* CreateTRCScalableDialogScreen(const ScreenConstructorData& data) {
    cTRCScalableDialog::sm_TRCInstance = new cTRCScalableDialog(data);
    return cTRCScalableDialog::sm_TRCInstance;
}

// Publishes the instance so that other code, such as ConfirmResign::OnClose, can reach the open
// pause menu; the destructor sets the pointer back to null.
cFeMenuScreen* CreatePauseScalableDialogScreen(const ScreenConstructorData& data) {
    cPauseScalableDialog::sm_PauseInstance = new cPauseScalableDialog(data);
    return cPauseScalableDialog::sm_PauseInstance;
}

cFeScalableDialog::~cFeScalableDialog() {
    // Covers a dialog destroyed without Uninitialize; after a normal Uninitialize the flag is
    // false and the entry is not removed twice.
    if (m_Registered) {
        (void)ButtonNavManager::Get().RemoveButtonNav(this);
    }
}

void cFeScalableDialog::Initialize() {
    // Must precede AddButtonNav, since MatchesFilename compares against this hash once the manager
    // knows the dialog.
    m_FilenameHash = ButtonNavManager::GetFilenameHash(PackageFilename);
    m_Registered = ButtonNavManager::Get().AddButtonNav(this);
    m_pTitle = FindString(kTitle);
    m_pBody = FindString(kBody);
    // Uninitialize reads the snapshot from the record again, so the field has to keep its value
    // while the dialog is up for the hold and the release to match.
    if (const std::uint32_t snapshot = Data()->m_MixerSnapshot; snapshot != 0) {
        gAudioInterface.HoldSnapshot(snapshot, 0);
    }
    SetControllerMode(true);
    DialogBase::Initialize(0, 0);
}

void cFeScalableDialog::Uninitialize() {
    if (m_Registered) {
        (void)ButtonNavManager::Get().RemoveButtonNav(this);
        m_Registered = false;
    }
    if (const std::uint32_t snapshot = Data()->m_MixerSnapshot; snapshot != 0) {
        gAudioInterface.ReleaseSnapshot(snapshot, 0);
    }
    // While the game is being shut down the earlier controller mode is not restored.
    if (gVantor.m_State != Vantor::DEINIT_GAME) {
        RestoreControllerMode();
    }
    DialogBase::Uninitialize();
}

void cFeScalableDialog::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                            FEPackage* package) {
    // Presses and scrolling are ignored during a fade, but the base class still receives every
    // message.
    if (!IsFading()) {
        if (msg == kMsgOk) {
            PressButton(DialogResult::OKBUTTON);
        } else if (msg == kMsgArrowUp) {
            ScrollText(-1);
        } else if (msg == kMsgArrowDown) {
            ScrollText(+1);
        } else {
            for (std::int32_t n = 0; n < 4; ++n) {
                if (msg == kMsgButton[n]) {
                    // Relies on the four button results being consecutive: message 2 of the table
                    // becomes BUTTON1 + 2.
                    PressButton(static_cast<DialogResult::Enum>(DialogResult::BUTTON1 + n));
                }
            }
        }
    }
    DialogBase::NotificationMessage(msg, object, param, package);
}

// Adds one link to the navigation: Down from the third button leads to OK when there is an OK
// button. The return value is the number of targets written, so 0 means that this dialog has
// nothing to add.
std::uint32_t cFeScalableDialog::FindNav(const std::uint32_t from, const ButtonNavDirection::Enum direction,
                                         std::uint32_t* to, const std::uint32_t capacity) const {
    if (Data()->m_OkButtonText != nullptr && from == kButtonBody0 + 2 && direction == ButtonNavDirection::Down &&
        to != nullptr && capacity >= 1) {
        to[0] = kOkBody;
        return 1;
    }
    return 0;
}

// Sizes the box for a given inner width. The order matters: wrap widths first, because they decide
// the line count; then rows, because they limit the visible lines; then the height, and only then
// the positions that depend on it.
void cFeScalableDialog::SetInternalSize(const float W) {
    DialogData* data = Data();
    FEObject* arrowUp = FindObject(kArrowUp);
    const float arrowWidth = arrowUp != nullptr ? arrowUp->GetSize().x : 0.0f;

    // Wrap widths.
    const auto wrap = static_cast<std::uint32_t>(std::max(0.0f, W - (20.0f + arrowWidth)));
    if (m_pTitle != nullptr) {
        m_pTitle->MaxWidth = wrap;
    }
    if (m_pBody != nullptr) {
        m_pBody->MaxWidth = wrap;
    }

    // Button rows.
    std::int32_t rows = 0;
    // Highest index 2 needs three rows in a single column but two rows in two columns; -1 gives
    // none. An OK button adds a row after the clamp, so the total can reach five.
    if (data->m_SingleColumnButtons) {
        rows = data->m_MaxButtonIdx + 1;
    } else if (data->m_MaxButtonIdx == 0 || data->m_MaxButtonIdx == 1) {
        rows = 1;
    } else if (data->m_MaxButtonIdx == 2 || data->m_MaxButtonIdx == 3) {
        rows = 2;
    }
    rows = std::clamp(rows, 0, 4);
    if (data->m_OkButtonText != nullptr) {
        ++rows;
    }

    // Body lines; without a body, "A" measures the line height.
    float lh = 0.0f;
    std::int32_t lines = 0;
    if (data->m_BodyText != nullptr) {
        // LayOutBody's result is one less than the line count. Capping it at 0x7FFFFFFE keeps the
        // added 1 within a signed 32-bit value.
        lines = static_cast<std::int32_t>(std::min<std::uint32_t>(LayOutBody(&lh), 0x7FFFFFFE)) + 1;
    } else if (m_pBody != nullptr) {
        SetObjectString(m_pBody, u"A");
        (void)LayOutBody(&lh);
        SetObjectString(m_pBody, u"");
        // The measuring text must leave no line breaks behind, as the real body is empty.
        m_StoredLineBreaks = 0;
    }
    m_ScrollableLineCount = lines;
    m_CurrentTextLine = 0;
    // Computed signed and kept at one line at least, so that many button rows never wrap it round.
    m_MaxVisibleLines = std::max(1, 14 - 4 * rows);
    if (lines > m_MaxVisibleLines) {
        // Lines past the stored breaks cannot be windowed; the scroll stops at the last stored one.
        m_MaxTextLine = std::min(lines - m_MaxVisibleLines, static_cast<std::int32_t>(kMaxLineBreaks));
        lines = m_MaxVisibleLines;
    } else {
        m_MaxTextLine = 0;
        if (lines != 0 && lines < 4) {
            // Short bodies of one to three lines still get the height of four;
            // m_ScrollableLineCount keeps the real number.
            lines = 4;
        }
    }

    // Heights.
    FEObject* button0 = FindObject(kButtonBody0);
    const float buttonHeight = button0 != nullptr ? button0->GetSize().y : 0.0f;
    const float B = lh * static_cast<float>(lines);
    const float A = rows > 0 ? static_cast<float>(rows) * (buttonHeight + 0.5f * lh) : 0.0f;
    // The sum is margins, title space, body, buttons and a half-line gap below a body. With a line
    // height of 20, four lines, one row and buttons 30 high, B is 80, A is 40 and H is 20 + 50 +
    // 80 + 40 + 10 = 200.
    const float H = 20.0f + 2.5f * lh + B + A + (B > 0.0f ? 0.5f * lh : 0.0f);

    // Frame.
    const auto size = [](FEObject* o, float w, float h) {
        // A piece absent from the package is skipped, and depth is carried over so that stacking
        // does not change.
        if (o != nullptr) {
            o->SetSize(FEVector3{w, h, o->GetSize().z}, false);
        }
    };
    const auto move = [](FEObject* o, float x, float y) {
        if (o != nullptr) {
            o->SetPosition(FEVector3{x, y, o->GetPosition().z}, false);
        }
    };
    const auto width = [](const FEObject* o) { return o != nullptr ? o->GetSize().x : 0.0f; };
    const auto height = [](const FEObject* o) { return o != nullptr ? o->GetSize().y : 0.0f; };
    const auto posX = [](const FEObject* o) { return o != nullptr ? o->GetPosition().x : 0.0f; };
    const auto posY = [](const FEObject* o) { return o != nullptr ? o->GetPosition().y : 0.0f; };

    FEObject* background = FindObject(kBackground);
    FEObject* left = FindObject(kEdgeLeft);
    FEObject* right = FindObject(kEdgeRight);
    FEObject* top = FindObject(kEdgeTop);
    FEObject* bottom = FindObject(kEdgeBottom);
    size(background, W, H);
    size(left, width(left), H);
    size(right, width(right), H);
    size(top, W, height(top));
    size(bottom, W, height(bottom));
    // Edges sit just outside the background: half the box plus half the edge's own thickness, so a
    // width of 400 and an edge of 10 give -205.
    const float leftX = -(W / 2.0f + width(left) / 2.0f);
    const float rightX = W / 2.0f + width(right) / 2.0f;
    const float topY = -(H / 2.0f + height(top) / 2.0f);
    const float bottomY = H / 2.0f + height(bottom) / 2.0f;
    move(left, leftX, posY(left));
    move(right, rightX, posY(right));
    move(top, posX(top), topY);
    move(bottom, posX(bottom), bottomY);
    // The corners' uneven nudges are the package's own art direction.
    move(FindObject(kCornerTL), leftX + 4.0f, topY);
    move(FindObject(kCornerTR), rightX, topY + 4.0f);
    move(FindObject(kCornerBL), leftX, bottomY - 4.0f);
    move(FindObject(kCornerBR), rightX - 4.0f, bottomY);
    FEObject* below45 = FindObject(kBelow45);
    move(below45, posX(below45), bottomY + 45.0f);
    for (const std::uint32_t hash : {kBelow31A, kBelow31B}) {
        FEObject* piece = FindObject(hash);
        move(piece, posX(piece), bottomY + 31.0f);
        IgnoreAndHideObject(piece);
    }

    // Texts.
    const float titleY = -H / 2.0f + 10.0f;
    const float bodyY = titleY + 2.5f * lh;
    move(m_pTitle, posX(m_pTitle), titleY);
    move(m_pBody, posX(m_pBody), bodyY);

    LayoutButtons(W, H, A, 10.0f, 5.0f, bodyY, B);

    if (m_MaxTextLine > 0) {
        // Comes after the body has been laid out in full, because the visible window is cut from
        // the stored line breaks.
        SetScrolledBodyText();
    }

    // Initial focus.
    if (data->m_MaxButtonIdx == -1 && data->m_DefaultButtonEnabled) {
        return;
    }
    SetCurrentButton(nullptr);
    if (data->m_MaxButtonIdx >= 0 && data->m_DefaultButtonIdx >= 0 && data->m_DefaultButtonIdx <= 3) {
        // The caller must name a button it has set; the test above only keeps the index within 0
        // to 3.
        SetInitialButton(kButtonBody0 + static_cast<std::uint32_t>(data->m_DefaultButtonIdx));
    }
}

// Places the button block at the bottom of the frame, then the OK button and the scroll arrows.
// Pieces are shown as well as hidden, so laying out again for another record leaves nothing over
// from the previous one.
void cFeScalableDialog::LayoutButtons(const float W, const float H, const float area, const float gap,
                                      const float margin, const float bodyY, const float bodyHeight) {
    const DialogData* data = Data();
    FEObject* okBody = FindObject(kOkBody);
    FEObject* okGroup = FindObject(kOkGroup);
    const float okHeight = okBody != nullptr ? okBody->GetSize().y : 0.0f;
    // With H 200, an area of 40 and a gap of 10 the block starts at 50 and ends at 90, leaving the
    // gap above the lower edge.
    const float y0 = H / 2.0f - (area + gap);
    // The OK button takes its share out of the same area: 80 with a gap of 10 and an OK height of
    // 30 leaves 30 for the numbered buttons.
    const float h = data->m_OkButtonText != nullptr ? area - (2.0f * gap + okHeight) : area;
    for (int n = 0; n < 4; ++n) {
        LayoutButton(-W / 2.0f, y0, W, h, n);
    }
    if (data->m_OkButtonText != nullptr) {
        SetObjectString(FindString(kOkText), data->m_OkButtonText);
        UnIgnoreAndUnHideObject(okBody);
        UnIgnoreAndUnHideObject(okGroup);
        if (okGroup != nullptr) {
            okGroup->SetPosition(FEVector3{0.0f, y0 + h + okHeight / 2.0f - gap, okGroup->GetPosition().z}, false);
        }
    } else {
        IgnoreAndHideObject(okBody);
        IgnoreAndHideObject(okGroup);
    }
    FEObject* up = FindObject(kArrowUp);
    FEObject* down = FindObject(kArrowDown);
    if (m_MaxTextLine < 1) {
        IgnoreAndHideObject(up);
        IgnoreAndHideObject(down);
        return;
    }
    const float x = W / 2.0f + margin / 2.0f;
    if (up != nullptr) {
        UnIgnoreAndUnHideObject(up);
        // The arrows stand at the right edge, each its own height above or below the middle of the
        // body.
        up->SetPosition(FEVector3{x, bodyY + bodyHeight / 2.0f - up->GetSize().y, up->GetPosition().z}, false);
    }
    if (down != nullptr) {
        UnIgnoreAndUnHideObject(down);
        down->SetPosition(FEVector3{x, bodyY + bodyHeight / 2.0f + down->GetSize().y, down->GetPosition().z}, false);
    }
}

void cFeScalableDialog::LayoutButton(const float x0, const float y0, const float width, const float height,
                                     const int n) {
    const DialogData* data = Data();
    FEObject* body = FindObject(kButtonBody0 + static_cast<std::uint32_t>(n));
    FEString* text = FindString(kButtonText0 + static_cast<std::uint32_t>(n));
    if (n > data->m_MaxButtonIdx) {
        IgnoreAndHideObject(body);
        IgnoreAndHideObject(text);
        return;
    }
    UnIgnoreAndUnHideObject(body);
    UnIgnoreAndUnHideObject(text);
    float x = 0.0f;
    float y = 0.0f;
    if (data->m_SingleColumnButtons) {
        // Three buttons in a height of 90 get 30 each, so the middle one lies at y0 + 45; x stays
        // 0, the centre of the box.
        const float r = height / static_cast<float>(data->m_MaxButtonIdx + 1);
        y = y0 + static_cast<float>(n) * r + r / 2.0f;
    } else {
        // Two rows sit at a quarter and three quarters of the height, a single row at half.
        const float firstRow = data->m_MaxButtonIdx > 1 ? y0 + height / 4.0f : y0 + height / 2.0f;
        const float leftX = x0 + width / 4.0f;
        const float rightX = x0 + 3.0f * width / 4.0f;
        const float centreX = x0 + width / 2.0f;
        const bool secondRow = n >= 2;
        y = secondRow ? firstRow + height / 2.0f : firstRow;
        // A lone button, or the third of three, has no partner in its row and is centred.
        // Otherwise even indices go left and odd ones right: for a width of 400, -100 and +100.
        if (data->m_MaxButtonIdx == 0 || (data->m_MaxButtonIdx == 2 && n == 2)) {
            x = centreX;
        } else {
            x = (n % 2 == 0) ? leftX : rightX;
        }
    }
    if (body != nullptr) {
        body->SetPosition(FEVector3{x, y, body->GetPosition().z}, false);
    }
    if (text != nullptr) {
        text->SetPosition(FEVector3{x + 16.0f, y, text->GetPosition().z}, false);
        SetObjectString(text, data->m_ButtonText[n]);
        // Fitted after the string is set, since the scale depends on the new text.
        ScaleFEStringToFit(text, 71.0f);
    }
}
