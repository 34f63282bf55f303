/*
 * Sizes and fills a pop-up dialog so that its frame fits the text, buttons, player highlight and
 * card picture it has to show. A caller fills a static record, Initialize finds the package
 * objects, and SetInternalSize works out the layout from the record. Sizes reach the objects at
 * once, while positions gather in a Placements map and are applied together, so a late step can
 * still shift an earlier piece. An update message with m_Refresh set puts in new texts and lays
 * the open dialog out again. The tutorial variant uses its own record and switches a pointer on
 * while open.
 */
#include "frontend/screens/small_scalable_dialog.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/dialog_popups.h"
#include "game/rules/board/game_state.h"
#include "game/rules/vantor.h"

namespace {

// A piece missing from the package counts as zero wide, so the layout sums need no null checks of
// their own.
float Width(const FEObject* o) {
    return o != nullptr ? o->GetSize().x : 0.0f;
}
float Height(const FEObject* o) {
    return o != nullptr ? o->GetSize().y : 0.0f;
}

// The positions the layout gives, applied together once the whole frame is known.
class Placements {
public:
    // Skips a null object and keeps the object's own z. A later Set replaces an earlier one: the
    // title is first recorded at y 0 and gets its real y once the bar's position is known.
    void Set(FEObject* o, float x, float y) {
        if (o != nullptr) {
            mAt[o] = FEVector3{x, y, o->GetPosition().z};
        }
    }
    void SetY(FEObject* o, float y) { Set(o, o != nullptr ? o->GetPosition().x : 0.0f, y); }
    void Shift(FEObject* o, float dy) {
        if (const auto it = mAt.find(o); it != mAt.end()) {
            it->second.y += dy;
        }
    }
    [[nodiscard]] float Y(FEObject* o) const {
        const auto it = mAt.find(o);
        return it != mAt.end() ? it->second.y : 0.0f;
    }
    void Apply(float dx, float dy) {
        for (auto& [object, at] : mAt) {
            object->SetPosition(FEVector3{at.x + dx, at.y + dy, at.z}, false);
        }
    }

private:
    std::map<FEObject*, FEVector3> mAt;
};

// Takes effect at once, unlike the positions; step 11 relies on this when it reads back a height
// set in step 7.
void Resize(FEObject* o, float w, float h) {
    if (o != nullptr) {
        o->SetSize(FEVector3{w, h, o->GetSize().z}, false);
    }
}

}  // namespace

// Puts back the values of the member initialisers, because a static record serves one dialog after
// another. A new field needs a line here too, or its value carries over to the next dialog.
void SmallScalableDialogData::Clear() {
    ScalableDialogDataBase::Clear();
    m_OkButtonText = nullptr;
    m_Button1Text = nullptr;
    m_Button2Text = nullptr;
    m_TitleBarType = TitleBarType::Default;
    m_ScreenFade = true;
    m_Refresh = false;
    m_bTakePointerControl = true;
    m_CardType = CardType::None;
    m_CardColour = CardColour::None;
    m_OriginY = 0.0f;
}

void SmallScalableDialogData::InitialiseFromPopup(const std::int32_t popup, const long player) {
    ScalableDialogDataBase::InitialiseFromPopup(popup, player);
    using namespace DialogPopup;
    // The range test includes both ends and depends on the order of the enumerators: an id
    // inserted between those two would take the ZevOdive bar as well.
    if (popup == eQPGP_Ziruru) {
        m_TitleBarType = TitleBarType::Ziruru;
    } else if (popup >= eQPGP_ZevaderizOdiveSuperQuick && popup <= eQPGP_ZevaderizOdivePropertyBoom) {
        m_TitleBarType = TitleBarType::ZevOdive;
    } else if (popup == eQPGP_PayRent || popup == eQPGP_PayRentOnVantor || popup == eQPGP_PayRentOnHouse ||
               popup == eQPGP_PayRentOnHotel) {
        m_TitleBarType = TitleBarType::PayRent;
    } else {
        m_TitleBarType = TitleBarType::Default;
    }
}

cFeMenuScreen* CreateSmallScalableDialogScreen(const ScreenConstructorData& data) {
    return new cFeSmallScalableDialog(data);
}

cFeMenuScreen* CreateTutorialSmallScalableDialogScreen(const ScreenConstructorData& data) {
    return new cFeTutorialSmallScalableDialog(data);
}

cFeSmallScalableDialog::cFeSmallScalableDialog(const ScreenConstructorData& data) : cFeScalableDialogBase(data) {
    m_MaxVisibleLines = kVisibleLines;
}

void cFeSmallScalableDialog::Initialize() {
    DialogData* data = GetSmallScalableData();
    m_pTitle = FindString(kTitle);
    m_pBody = FindString(kBody);
    SetButtonTexts();
    for (int p = 0; p < 4; ++p) {
        m_ppPlayerFlashes[p] = FindObject(kFlashes[p]);
    }
    for (int t = 0; t < TitleBarType::Count; ++t) {
        m_ppTitleBars[t] = FindObject(kTitleBars[t]);
    }
    for (int c = CardType::None + 1; c < CardType::Count; ++c) {
        m_ppCardIcons[c] = FindObject(kCards[c]);
    }
    m_bTakePointerControl = data->m_bTakePointerControl;
    // The first button wins over OK when the record has both, as in the focus choice at the end of
    // SetInternalSize. With neither text the base gets zero for both hashes.
    if (data->m_Button1Text != nullptr) {
        DialogBase::Initialize(kButton1Body, kButton1Text);
    } else if (data->m_OkButtonText != nullptr) {
        DialogBase::Initialize(kOkBody, kOkText);
    } else {
        DialogBase::Initialize(0, 0);
    }
}

void cFeSmallScalableDialog::SetButtonTexts() {
    const DialogData* data = GetSmallScalableData();
    const std::pair<std::uint32_t, const char16_t*> texts[] = {
        {kOkText, data->m_OkButtonText}, {kButton1Text, data->m_Button1Text}, {kButton2Text, data->m_Button2Text}};
    for (const auto& [hash, text] : texts) {
        FEString* string = FindString(hash);
        SetObjectString(string, text);
        ScaleFEStringToFit(string, 30.0f);
    }
}

void cFeSmallScalableDialog::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                                 FEPackage* package) {
    DialogData* data = GetSmallScalableData();
    // New content put to a dialog on its way out keeps it: the refresh restarts it, which calls the close back.
    if (msg == kMsgUpdate && data->m_Refresh && FadeState() == DialogFadeState::FadingDownToClose) {
        Refresh();
    } else if (!IsFading()) {
        // Buttons and arrows count only while no fade is running. An update that comes during
        // another kind of fade leaves m_Refresh set, so a later update can still apply it.
        if (msg == kMsgOk) {
            PressButton(DialogResult::OKBUTTON);
        } else if (msg == kMsgButton1) {
            PressButton(DialogResult::BUTTON1);
        } else if (msg == kMsgButton2) {
            PressButton(DialogResult::BUTTON2);
        } else if (msg == kMsgArrowUp) {
            ScrollText(-1);
        } else if (msg == kMsgArrowDown) {
            ScrollText(+1);
        } else if (msg == kMsgUpdate && data->m_Refresh) {
            Refresh();
        }
    }
    DialogBase::NotificationMessage(msg, object, param, package);
}

void cFeSmallScalableDialog::Refresh() {
    DialogData* data = GetSmallScalableData();
    SetObjectString(m_pTitle, data->m_TitleText);
    SetObjectString(m_pBody, data->m_BodyText);
    SetButtonTexts();  // the new content may be a question put to a dialog without buttons
    SetInternalSize(0.0f);
    data->m_Restart = true;
    data->m_Refresh = false;
}

// Works in a space centred on the background, with y growing downwards. Frame pieces are placed by
// their centres, the body by the top of its text. It can run again on an open dialog, so the
// pieces that come and go are both shown and hidden here.
void cFeSmallScalableDialog::SetInternalSize(float) {
    const DialogData* data = GetSmallScalableData();
    Placements at;

    // 1. What the dialog shows.
    const int barType = data->m_TitleBarType;
    FEObject* bar = (barType >= 0 && barType < TitleBarType::Count) ? m_ppTitleBars[barType] : nullptr;
    const int cardType = data->m_CardType;
    FEObject* card = (cardType > CardType::None && cardType < CardType::Count) ? m_ppCardIcons[cardType] : nullptr;
    // Goes by the kind alone, so the card layout still holds when the package lacks the picture,
    // which then counts as zero wide.
    const bool hasCard = cardType > CardType::None && cardType < CardType::Count;
    const std::int32_t player = data->m_PlayerId;
    FEObject* flash = (player >= 0 && player < 4) ? m_ppPlayerFlashes[player] : nullptr;

    FEObject* left = FindObject(kSideLeft);
    FEObject* right = FindObject(kSideRight);
    FEObject* top = FindObject(kTop);
    FEObject* bottom = FindObject(kBottom);
    FEObject* background = FindObject(kBackground);
    FEObject* arrowUp = FindObject(kArrowUp);
    FEObject* arrowDown = FindObject(kArrowDown);
    FEObject* cardBackground = FindObject(kCardBackground);
    FEObject* okBody = FindObject(kOkBody);

    // 2. Inner width.
    const float W = data->m_Button2Text != nullptr ? 600.0f : kTitleBarWidth - Width(right) - Width(left);

    // 3. Wrap widths.
    const auto wrap = [](float width, const FEString* s) {
        // The string's size acts as its text scale, so the wrap width is the available width
        // divided by it: 460 at scale 0.5 gives 920. A scale of zero or less gives 0 instead of a
        // division by zero.
        const float scale = s->GetSize().x;
        return scale > 0.0f ? static_cast<std::uint32_t>(std::max(0.0f, width / scale)) : 0u;
    };
    if (m_pTitle != nullptr) {
        m_pTitle->MaxWidth = wrap(W - 140.0f, m_pTitle);
        float titleX = 0.0f;
        if (data->m_TitleBarType != TitleBarType::Default) {
            titleX = -60.0f;
            // MaxWidth is unsigned, so 30 or less becomes 0 rather than wrapping round to a huge
            // width.
            m_pTitle->MaxWidth = m_pTitle->MaxWidth > 30 ? m_pTitle->MaxWidth - 30 : 0;
        }
        at.Set(m_pTitle, titleX, 0.0f);
        ScaleFEStringToFit(m_pTitle, 75.0f);
    }
    if (m_pBody != nullptr) {
        m_pBody->MaxWidth = wrap(W - (2.0f + Width(arrowUp)), m_pBody);
    }

    // 4. Content x.
    float X0 = 0.0f;
    if (hasCard && m_pBody != nullptr) {
        FEColor colour = m_pBody->GetColor();
        colour.r = colour.g = colour.b = 0;
        SetObjectColour(m_pBody, colour);
        // Replaces the wrap width of step 3, as the text now shares the card with the picture: a
        // background 300 wide and a picture 100 wide leave 140.
        m_pBody->MaxWidth = static_cast<std::uint32_t>(std::max(0.0f, Width(cardBackground) - Width(card) - 60.0f));
        X0 = 0.5f * Width(card) - 10.0f;
        ScaleFEStringToFit(m_pBody, 240.0f);
    }

    // 5. Lines.
    float lh = 0.0f;
    const std::uint32_t breaks = LayOutBody(&lh);
    m_CurrentTextLine = 0;
    // There is one more line than there are breaks. The cap keeps the added 1 within a signed
    // 32-bit value.
    const std::int32_t lines = static_cast<std::int32_t>(std::min<std::uint32_t>(breaks, 0x7FFFFFFE)) + 1;
    m_ScrollableLineCount = lines;
    std::int32_t visible = lines;
    if (lines > kVisibleLines) {
        // Counts scroll steps, not lines: 15 lines with 12 visible give 3.
        m_MaxTextLine = std::min(lines - kVisibleLines, static_cast<std::int32_t>(kMaxLineBreaks));
        visible = kVisibleLines;
    } else {
        m_MaxTextLine = 0;
    }
    const float TH = lh * static_cast<float>(visible);
    // BH is the height the frame sets aside, TH that of the visible text. With a card, BH follows
    // from its background however long the text is.
    const float BH = hasCard ? Height(cardBackground) + 20.0f - 190.0f : TH;

    // 6. Frame height.
    float H = BH + 40.0f;
    // Each row of buttons adds the OK piece's height and a gap of 10. Text 100 high with an OK
    // piece 40 high gives 100 + 40 + 50 = 190, and a second row makes it 240. A card layout adds
    // no rows.
    if (!hasCard) {
        if (data->m_OkButtonText != nullptr) {
            H += 10.0f + Height(okBody);
        }
        if (data->m_Button1Text != nullptr) {
            H += 10.0f + Height(okBody);
        }
    }
    if (flash != nullptr) {
        H += Height(flash);
    }

    // 7. Frame.
    const float wl = Width(left);
    const float wr = Width(right);
    const float ht = Height(top);
    const float hb = Height(bottom);
    Resize(background, W, H);
    at.Set(background, 0.0f, 0.0f);
    Resize(left, wl, H);
    at.Set(left, -(0.5f * W + 0.5f * wl), 0.0f);
    Resize(right, wr, H);
    at.Set(right, 0.5f * W + 0.5f * wr, 0.0f);
    Resize(top, W, ht);
    at.Set(top, 0.0f, -0.5f * H - 0.5f * ht);
    Resize(bottom, W, hb);
    at.Set(bottom, 0.0f, 0.5f * H + 0.5f * hb);
    FEObject* cornerTL = FindObject(kCornerTL);
    FEObject* cornerTR = FindObject(kCornerTR);
    FEObject* cornerBL = FindObject(kCornerBL);
    FEObject* cornerBR = FindObject(kCornerBR);
    // The corners line up with the outer edges of the side pieces. The top pair stands wholly
    // above the background, while the bottom pair ends flush with the lower edge of the bottom
    // strip.
    at.Set(cornerTL, -0.5f * W - wl + 0.5f * Width(cornerTL), -0.5f * H - 0.5f * Height(cornerTL));
    at.Set(cornerTR, 0.5f * W + wr - 0.5f * Width(cornerTR), -0.5f * H - 0.5f * Height(cornerTR));
    at.Set(cornerBL, -0.5f * W - wl + 0.5f * Width(cornerBL), 0.5f * H + hb - 0.5f * Height(cornerBL));
    at.Set(cornerBR, 0.5f * W + wr - 0.5f * Width(cornerBR), 0.5f * H + hb - 0.5f * Height(cornerBR));

    // 8. Title bars, whatever their package size says, are 377 x 95.
    const float barY = 3.0f - 0.5f * H - 0.5f * kTitleBarHeight;
    // barY lets the bar overlap the background by 3: with H 200 it is 3 - 100 - 47.5 = -144.5,
    // which puts the bar's lower edge at -97.
    for (FEObject* b : m_ppTitleBars) {
        at.SetY(b, barY);
    }
    if (m_pTitle != nullptr) {
        at.Set(m_pTitle, data->m_TitleBarType != TitleBarType::Default ? -60.0f : 0.0f, barY);
    }

    // 9. Buttons.
    const float okHeight = Height(okBody);
    // With H 200, hb 20 and an OK piece 40 high, yOk is 110 - 34 = 76. When OK and the pair are
    // both present, the pair goes one row up, to 26.
    const float yOk = (0.5f * H + 0.5f * hb) - (0.5f * okHeight + 14.0f);
    const float yButtons =
        (data->m_OkButtonText != nullptr && data->m_Button1Text != nullptr) ? yOk - (10.0f + okHeight) : yOk;
    at.Set(FindObject(kOkGroup), X0, yOk);
    at.Set(FindObject(kButton1Group), -0.25f * W, yButtons);
    at.Set(FindObject(kButton2Group), 0.25f * W + 5.0f, yButtons);

    // 10. Body, player and card.
    float bodyY = 20.0f - 0.5f * H;
    if (flash != nullptr) {
        const float flashY = 20.0f - 0.5f * H + 0.5f * Height(flash) - 3.0f;
        for (FEObject* f : m_ppPlayerFlashes) {
            at.Set(f, X0, flashY);
        }
        at.Set(FindObject(kPlayerName), X0, flashY);
        bodyY += Height(flash);
        const Vant::cVNGameState* game = gVantor.GetGameState();
        // An id can have a highlight and still name no seat in this game, such as 3 with two
        // players; the name text is then left alone.
        if (game != nullptr && static_cast<std::uint32_t>(player) < game->GetNumPlayers()) {
            SetObjectString(FindString(kPlayerName), game->GetPlayer(static_cast<std::uint32_t>(player))->GetName());
        }
    }
    if (hasCard) {
        const float cardBackgroundY = barY + 0.5f * kTitleBarHeight + 0.5f * Height(cardBackground);
        at.SetY(cardBackground, cardBackgroundY);
        const float pictureX = card != nullptr ? card->GetPosition().x : 0.0f;
        for (FEObject* c : m_ppCardIcons) {
            at.Set(c, pictureX, cardBackgroundY - 32.0f);
        }
        // Centres the text on the picture by starting half the text's height above the picture's
        // middle. This replaces the position worked out above, highlight included.
        bodyY = cardBackgroundY - 32.0f - 0.5f * TH;
    }
    at.Set(m_pBody, X0, bodyY);

    // 11. With a title, a wide frame grows upward to make room for the bar.
    float Oy = 0.0f;
    if (data->m_TitleText == nullptr) {
        IgnoreAndHideObject(m_pTitle);
        IgnoreAndHideObject(bar);
    } else {
        UnIgnoreAndUnHideObject(m_pTitle);
        // The 600 wide form passes this test. Background and sides grow by 47.5 and move up by
        // half of that, 23.75, which holds their lower edge still; the top strip and corners move
        // up the whole 47.5 to stay joined to them.
        if (W > kTitleBarWidth) {
            constexpr float kGrow = 0.5f * kTitleBarHeight;
            for (FEObject* piece : {background, left, right}) {
                Resize(piece, Width(piece), Height(piece) + kGrow);
                at.Shift(piece, -0.5f * kGrow);
            }
            for (FEObject* piece : {top, cornerTL, cornerTR}) {
                at.Shift(piece, -kGrow);
            }
        }
        Oy = 0.5f * kTitleBarHeight;
    }

    // 12. Everything moves together.
    Oy += data->m_OriginY;
    // The arrows are positioned directly and not through Apply, so step 14 needs the body's y with
    // the offset already in it.
    const float bodyFinalY = at.Y(m_pBody) + Oy;
    at.Apply(1.5f, Oy);

    // 13. Visibility.
    for (int t = 0; t < TitleBarType::Count; ++t) {
        if (m_ppTitleBars[t] == bar && data->m_TitleText != nullptr) {
            UnIgnoreAndUnHideObject(m_ppTitleBars[t]);
        } else {
            IgnoreAndHideObject(m_ppTitleBars[t]);
        }
    }
    for (FEObject* f : m_ppPlayerFlashes) {
        if (f == flash) {
            UnIgnoreAndUnHideObject(f);
        } else {
            IgnoreAndHideObject(f);
        }
    }
    for (FEObject* c : m_ppCardIcons) {
        // Compares objects and not kinds: two kinds can share one picture, and going by index the
        // second entry would hide what the first had shown.
        if (c != nullptr && c == card) {
            UnIgnoreAndUnHideObject(c);
        } else {
            IgnoreAndHideObject(c);
        }
    }
    if (hasCard) {
        UnIgnoreAndUnHideObject(cardBackground);
    } else {
        IgnoreAndHideObject(cardBackground);
    }
    if (!data->m_ScreenFade) {
        IgnoreAndHideObject(kBackdrop);
    }

    // 14. Scroll arrows.
    if (m_MaxTextLine >= 1) {
        // c is the middle of the body area, raised by half a corner piece. The arrows are centred
        // one arrow height above and below it.
        const float c = bodyFinalY + 0.5f * BH - 0.5f * Height(cornerBR);
        UnIgnoreAndUnHideObject(arrowUp);
        UnIgnoreAndUnHideObject(arrowDown);
        if (arrowUp != nullptr) {
            arrowUp->SetPosition(FEVector3{0.5f * W + 2.0f, c - Height(arrowUp), arrowUp->GetPosition().z}, false);
        }
        if (arrowDown != nullptr) {
            arrowDown->SetPosition(FEVector3{0.5f * W + 2.0f, c + Height(arrowDown), arrowDown->GetPosition().z},
                                   false);
        }
        SetScrolledBodyText();
    } else {
        IgnoreAndHideObject(arrowUp);
        IgnoreAndHideObject(arrowDown);
    }

    // 15. Buttons and focus. A refresh can bring buttons to a dialog that had none (a question put to the
    // open reminder), so the pieces in use are shown again as well as the others hidden.
    const bool ok = data->m_OkButtonText != nullptr;
    const bool one = data->m_Button1Text != nullptr;
    // The button the opening speech holds back stays hidden until the speech ends.
    const auto showOrHide = [this](const bool show, std::initializer_list<std::uint32_t> pieces) {
        for (const std::uint32_t h : pieces) {
            if (show) {
                // Tested piece by piece: with kOkBody as the held button, kOkGroup is still shown
                // while the speech plays.
                if (!m_SpeechHoldsInput || h != m_uiDefaultButtonHash) {
                    UnIgnoreAndUnHideObject(h);
                }
            } else {
                IgnoreAndHideObject(h);
            }
        }
    };
    showOrHide(ok, {kOkGroup, kOkBody});
    showOrHide(one, {kButton1Group, kButton1Body, kButton2Group, kButton2Body});
    if (one) {
        SetInitialButton(kButton1Body);
    } else if (ok) {
        SetInitialButton(kOkBody);
    }
}

void cFeTutorialSmallScalableDialog::Initialize() {
    cFeSmallScalableDialog::Initialize();
    const long p = GetSmallScalableData()->m_PlayerId == -1 ? 0 : GetSmallScalableData()->m_PlayerId;
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr && p >= 0 && p < 4) {
        // The state has to be read before it is overwritten, since Uninitialize goes by it.
        bWasPointerEnabled = iface->GetPointerEnabled(p);
        iface->SetPointerEnabled(p, true);
    }
}

void cFeTutorialSmallScalableDialog::Uninitialize() {
    cFeSmallScalableDialog::Uninitialize();
    // Works the slot out again from the record, so m_PlayerId has to stay the same while the
    // dialog is open. A pointer that was on beforehand is left on.
    const long p = GetSmallScalableData()->m_PlayerId == -1 ? 0 : GetSmallScalableData()->m_PlayerId;
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr && p >= 0 && p < 4 && !bWasPointerEnabled) {
        iface->SetPointerEnabled(p, false);
    }
}
