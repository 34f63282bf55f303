/*
 * Keeps a fixed pool of prompts and shows one at a time as localised text with a drop shadow.
 * SetPrompt fills a free slot from the prompt table. Process clears expired slots, lets
 * PrioritisePrompts or a trigger box choose the active one and advances its icon and subtitle
 * states; Render then draws the text. The icon state drives the subtitle state, and only the
 * active slot ages. Because the text shares the subtitle area, Process tells gSubtitles when a
 * prompt takes over. Initialise must run first, as it sets the text boxes and the font scale.
 */
#include "frontend/engine/overlays/in_game_prompts.h"

#include <cstdlib>

#include "framework/clocks/clocks.h"
#include "framework/text/locale.h"
#include "framework/text/rundel_database.h"
#include "frontend/engine/overlays/subtitles.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace FE {

namespace {

constexpr const char* kPromptTable = "FrontEnd.tx";
constexpr std::uint32_t kTextRgb = 0x00F3F3F3u;
constexpr std::uint32_t kPromptShadowColour = 0x80000000u;

// Localised decimal text of a value; plain digits before the locale is up.
void IntegerText(char16_t* out, const std::size_t size, const std::int32_t value) {
    std::size_t at = 0;
    // Negating in unsigned arithmetic also covers the lowest value: -2147483648 becomes
    // 2147483648, which a signed negation could not hold.
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (value < 0 && size > 1) {
        out[at++] = u'-';
    }
    if (auto* locale = KRELL::Modules::Locale::GetSingletonPtr()) {
        locale->itoaLocalised(out + at, size - at, magnitude);
        return;
    }
    char16_t digits[12];
    int n = 0;
    std::uint32_t rest = magnitude;
    // The digits come out lowest first, and testing at the end lets 0 still give one digit.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // Reads the digits back in reverse and keeps one place for the terminator: 123 with a size of
    // 3 is cut to "12".
    while (n > 0 && at + 1 < size) {
        out[at++] = digits[--n];
    }
    out[at] = 0;
}

// The length of an integer or string placeholder at text (just after its '%'), 0 for anything else.
std::size_t PlaceholderLength(const char16_t* text) {
    std::size_t i = 0;
    // Flags and width are measured but not applied: "05d" gives 3, and the caller writes 42 as
    // "42" with no padding.
    while (text[i] == u'-' || text[i] == u'+' || text[i] == u' ' || text[i] == u'0' || text[i] == u'#') {
        ++i;
    }
    while (text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    if (text[i] == u'l') {
        ++i;
    }
    const char16_t c = text[i];
    return c == u'd' || c == u'i' || c == u'u' || c == u's' ? i + 1 : 0;
}

}  // namespace

InGamePrompts gInGamePrompts;

// Three clock ticks make one millisecond, so 750 ticks read as 250. The prompt timers add up
// differences between these readings.
std::int32_t InGamePrompts::Now() {
    return KRELL::Clocks::m_Clocks[3].mTicks / 3;
}

void InGamePrompts::SubstituteParameters(char16_t* out, const std::size_t size, const char16_t* text,
                                         const std::int32_t* values, const int count) {
    if (out == nullptr || size == 0) {
        return;
    }
    std::size_t at = 0;
    int used = 0;
    // Drops characters once only the terminator's place is left, so long text is cut short.
    const auto put = [&](const char16_t c) {
        if (at + 1 < size) {
            out[at++] = c;
        }
    };
    for (std::size_t i = 0; text != nullptr && text[i] != 0 && at + 1 < size; ++i) {
        if (text[i] != u'%') {
            put(text[i]);
            continue;
        }
        if (text[i + 1] == u'%') {
            put(u'%');
            ++i;
            continue;
        }
        const std::size_t length = PlaceholderLength(text + i + 1);
        // Only the percent sign is copied here; the loop then copies what follows as ordinary
        // text. No value is used up, so "%x %d" with the value 5 becomes "%x 5".
        if (length == 0 || used >= count) {
            put(text[i]);
            continue;
        }
        char16_t number[32];
        IntegerText(number, sizeof number / sizeof number[0], values[used++]);
        for (const char16_t* p = number; *p != 0; ++p) {
            put(*p);
        }
        // Moves to the last character of the placeholder, and the loop's own step passes it: with
        // "%d" at 4, i goes to 5 and then 6.
        i += length;
    }
    out[at] = 0;
}

void InGamePrompts::Initialise() {
    const long active = RenderRegionManager::active_RenderRegion;
    // Without a valid active region the earlier size is kept, which is 0 by 0 until one has been
    // read.
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        m_Width = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
        m_Height = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    }
    const float scale = GetPlatformFontScaler();
    m_RenderInfo = {};
    m_RenderInfo.cliprect = {100.0f, m_Height - 107.0f, m_Width - 100.0f, m_Height - 20.0f};
    m_RenderInfo.colour = kTextColour;
    m_RenderInfo.xScale = scale;
    m_RenderInfo.yScale = scale;
    m_RenderInfo.justification = KRELL::RFW::JUSTIFY_CENTER;
    m_DropShadowRenderInfo = m_RenderInfo;
    m_DropShadowRenderInfo.cliprect = {102.0f, m_Height - 85.0f, m_Width - 98.0f, m_Height - 8.0f};
    m_DropShadowRenderInfo.colour = 0;
    m_ActivePromptHandle = -1;
    m_ActiveSubtitleVisible = false;
    m_bUpdateInRender = false;
    m_bFirstUpdate = true;
    m_bIconTargetVisible = false;
    m_Visible = true;
    m_CurrentLocalisedString[0] = 0;
    m_SubtitleAlpha = 0.0f;
    m_LastProcessTimeInMs = Now();
    Reset();
}

void InGamePrompts::Reset() {
    for (int i = 0; i < kSlots; ++i) {
        ClearPrompt(i);
    }
    m_ActivePromptHandle = -1;
}

// Takes the first free slot and copies the table row into it; the prompt then waits, without
// ageing, until Process makes it active. Handles are plain slot numbers, so after a slot is
// cleared a later prompt can get the same number, and an old handle would then act on that one.
int InGamePrompts::SetPrompt(const Prompt::EPrompt kind, const PromptHybrid hybrid, const PromptHybrid triggerBox,
                             const float offsetY, const ScriptId::EScriptId script, const PromptHybrid scriptHybrid,
                             const bool useTriggerBox) {
    const PromptType& row = GetPromptType(kind);
    std::uint32_t mask = 0;
    // Without services or a mask nothing is filtered. Otherwise one shared bit is enough: a row
    // value of 7 passes with a mask of 2 but not with 8.
    if (s_pServices != nullptr && s_pServices->DifficultyMask(mask) && (row.m_PromptDifficulty & mask) == 0) {
        return -1;
    }
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        if (!m_PromptInfoBuffer[static_cast<std::size_t>(i)].mbPromptActive) {
            slot = i;
        }
    }
    if (slot < 0) {
        return -1;
    }
    if (row.m_PromptDurationMS != -1 && row.m_PromptButtonType == 0 && row.m_szPromptButtonIcon != nullptr) {
        return -1;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    p.mbPromptActive = true;
    p.mIconState = 0;
    p.mSubtitleState = 0;
    p.mpMyHybrid = hybrid;
    p.mOffsetY = offsetY;
    p.mLinkedMission = script;
    p.mPromptID = kind;
    p.mButtonType = row.m_PromptButtonType;
    // Fade and life time start out equal. The fade time says when the prompt is hidden, the life
    // time when Process frees the slot; the fade methods can move them apart.
    p.mLifeDurationMS = row.m_PromptDurationMS;
    p.mFadeDurationMS = row.m_PromptDurationMS;
    p.mIconDelayMS = row.m_PromptIconDelayMS;
    p.mIconTimeElapsedMS = 0;
    p.mSubtitleTimeElapsedMS = 0;
    p.mParam1 = p.mParam2 = p.mParam3 = -1;
    p.mTriggerBox = triggerBox;
    p.mTriggerBoxUsed = useTriggerBox;
    p.mScript = scriptHybrid;
    p.mpLocalisedString = row.m_szPromptStringID != nullptr
                              ? KRELL::gRundelDataBase.GetLocalizedString(row.m_szPromptStringID, kPromptTable)
                              : nullptr;
    p.mPromptPriority = row.m_PromptyPriority;
    // A trigger prompt starts with its delay already behind it. Its fade time of 0 stands until
    // FadeInPrompt puts the life time in its place.
    if (useTriggerBox) {
        p.mFadeDurationMS = 0;
        p.mIconTimeElapsedMS = p.mIconDelayMS + kFadeMs;
    }
    // These boxes are shared by all prompts. The shadow lies 2 units below the text, 105 against
    // 107 from the bottom, and Initialise has set it 2 units to the right.
    m_RenderInfo.cliprect.y1 = m_Height - 107.0f;
    m_RenderInfo.cliprect.y2 = m_Height - 20.0f;
    m_DropShadowRenderInfo.cliprect.y1 = m_Height - 105.0f;
    m_DropShadowRenderInfo.cliprect.y2 = m_Height - 18.0f;
    p.mIconEnabled = p.mButtonType != 0 && row.m_szPromptButtonIcon != nullptr;
    p.mbPromptIconTextControlRegistered = false;
    return slot;
}

int InGamePrompts::SetTokenisedPrompt(const Prompt::EPrompt kind, const std::int32_t p1, const std::int32_t p2,
                                      const std::int32_t p3, const float offsetY, const PromptHybrid hybrid,
                                      const PromptHybrid triggerBox, const ScriptId::EScriptId script,
                                      const PromptHybrid scriptHybrid) {
    const int slot = SetPrompt(kind, hybrid, triggerBox, offsetY, script, scriptHybrid, !triggerBox.Empty());
    if (slot >= 0) {
        // The values go in after SetPrompt, which resets them to -1, the mark of an absent
        // parameter.
        PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
        p.mParam1 = p1;
        p.mParam2 = p2;
        p.mParam3 = p3;
    }
    return slot;
}

// Only asks for the removal; a later Process call frees the slot. The result is -1 whether or not
// the slot was in use.
int InGamePrompts::RemovePrompt(const long slot) {
    if (ValidSlot(slot)) {
        FadeOutPromptToClear(static_cast<int>(slot));
    }
    return -1;
}

// Ends the delay at the present elapsed time, so the next UpdateIconState can start the fade, and
// makes the fade time equal to the life time again. A prompt in state 2 keeps its times.
void InGamePrompts::FadeInPrompt(const int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    if (p.mIconState != 2) {
        p.mIconDelayMS = p.mIconTimeElapsedMS;
        p.mFadeDurationMS = p.mLifeDurationMS;
    }
}

// Hides the prompt but keeps its slot and life time. State 2 with a fade time 250 ms ahead makes
// the next UpdateIconState pass straight to state 3: at 3000 ms elapsed the fade time becomes
// 3250, and state 2 ends from 3000 on.
void InGamePrompts::FadeOutPromptOnly(const int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    if (p.mIconState != 0) {
        p.mFadeDurationMS = p.mIconTimeElapsedMS + kFadeMs;
        p.mIconState = 2;
    }
}

// Moves the life time as well, so that Process frees the slot: a prompt visible at 3000 ms elapsed
// gets 3250 for both times. A hidden one gets its own elapsed time as life time and is cleared by
// the next Process that is not held.
void InGamePrompts::FadeOutPromptToClear(const int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    if (p.mIconState != 0) {
        p.mFadeDurationMS = p.mLifeDurationMS = p.mIconTimeElapsedMS + kFadeMs;
        p.mIconState = 3;
    } else {
        p.mLifeDurationMS = p.mIconTimeElapsedMS;
    }
}

// Frees a slot at once and gives up the active handle if it pointed here, so that nothing goes on
// using a free slot. Timers, parameters and string keep their old values, since SetPrompt writes
// them anew before reuse.
void InGamePrompts::ClearPrompt(const int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    p.mbPromptActive = false;
    p.mIconState = 0;
    p.mSubtitleState = 0;
    p.mbPromptIconTextControlRegistered = false;
    p.mIconEnabled = false;
    p.mLinkedMission = ScriptId::NONE;
    p.mButtonType = 0;
    p.mpMyHybrid = {};
    p.mTriggerBox = {};
    p.mTriggerBoxUsed = false;
    p.mPromptPriority = EPromptPriority::LOW;
    if (m_ActivePromptHandle == slot) {
        m_ActivePromptHandle = -1;
    }
}

// Chooses the active prompt among those without a trigger box. A higher priority takes over at
// once while the active prompt is hidden; a visible one is faded out first, and the newcomer is
// chosen by a later call, once UpdateIconState has released the handle. An equal priority does not
// displace the active prompt.
void InGamePrompts::PrioritisePrompts() {
    const PromptInfoData* shown =
        m_ActivePromptHandle >= 0 ? &m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)] : nullptr;
    // A trigger prompt counts as NONE, so a waiting prompt of LOW or above outranks it.
    auto current = shown == nullptr || shown->mTriggerBoxUsed ? EPromptPriority::NONE : shown->mPromptPriority;
    m_ActiveSubtitleVisible = false;
    bool anyPresent = false;
    for (int i = 0; i < kSlots; ++i) {
        PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(i)];
        if (!p.mbPromptActive) {
            continue;
        }
        // Unless it carries the no-script id, a prompt needs a script hybrid that is not empty;
        // one linked to a mission other than NONE also goes when that mission is complete.
        if (p.mLinkedMission != ScriptId::IN_GAME_PROMPTS_ID_FOR_PROMPTS_WITH_NO_SCRIPT &&
            (p.mScript.Empty() || (p.mLinkedMission != ScriptId::NONE && s_pServices != nullptr &&
                                   s_pServices->MissionComplete(p.mLinkedMission)))) {
            ClearPrompt(i);
            continue;
        }
        anyPresent = true;
        if (i == m_ActivePromptHandle || p.mTriggerBoxUsed || p.mPromptPriority <= current) {
            continue;
        }
        if (m_ActivePromptHandle >= 0 &&
            m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)].mIconState != 0) {
            // A prompt already in state 3 is left alone, as another request would push its end
            // further away.
            if (m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)].mIconState != 3) {
                FadeOutPromptOnly(m_ActivePromptHandle);
            }
        } else {
            m_ActivePromptHandle = i;
            current = p.mPromptPriority;
        }
    }
    if (!anyPresent) {
        m_ActivePromptHandle = -1;
    }
}

void InGamePrompts::FadeInSubtitle() {
    if (m_ActivePromptHandle < 0) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
    p.mSubtitleState = 1;
    p.mSubtitleTimeElapsedMS = 0;
    const std::int32_t values[3] = {p.mParam1, p.mParam2, p.mParam3};
    // The last parameter that is not -1 sets the count, so -1, 5, -1 passes two values and the
    // first prints as -1.
    const int count = p.mParam3 != -1 ? 3 : p.mParam2 != -1 ? 2 : p.mParam1 != -1 ? 1 : 0;
    SubstituteParameters(m_CurrentLocalisedString, kStringSize, p.mpLocalisedString, values, count);
    // Both blocks point into the member buffer, so the text lasts until the next FadeInSubtitle
    // overwrites it.
    m_RenderInfo.str = reinterpret_cast<const std::uint16_t*>(m_CurrentLocalisedString);
    m_DropShadowRenderInfo.str = m_RenderInfo.str;
}

void InGamePrompts::FadeOutSubtitle() {
    if (m_ActivePromptHandle < 0) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
    p.mSubtitleState = 3;
    p.mSubtitleTimeElapsedMS = 0;
}

// Full alpha is 128 here: it gives 0x80F3F3F3, the same as kTextColour, and a black shadow of
// equal alpha.
void InGamePrompts::SetColours(const std::uint32_t alpha) {
    m_RenderInfo.colour = (alpha << 24) + kTextRgb;
    m_DropShadowRenderInfo.colour = alpha << 24;
}

// Needs an active handle, as it indexes without a check. With a delay of 0 and a duration of 5000,
// state 1 starts at the first update, state 2 at 250 ms, state 3 at 4750 and state 0 at 5000, each
// on the first call at or after that time. Prompts without a button start and end their subtitle
// at the same steps.
void InGamePrompts::UpdateIconState(const std::int32_t now) {
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
    p.mIconTimeElapsedMS += now - m_LastProcessTimeInMs;
    if (p.mIconTimeElapsedMS < p.mIconDelayMS) {
        return;
    }
    switch (p.mIconState) {
        case 0:
            p.mIconState = 1;
            if (p.mButtonType == 0) {
                FadeInSubtitle();
            }
            break;
        case 1:
            if (p.mIconTimeElapsedMS >= p.mIconDelayMS + kFadeMs) {
                p.mIconState = 2;
            }
            break;
        case 2:
            if (p.mFadeDurationMS != -1 && p.mIconTimeElapsedMS >= p.mFadeDurationMS - kFadeMs) {
                p.mIconState = 3;
                if (p.mButtonType == 0) {
                    FadeOutSubtitle();
                }
            }
            break;
        case 3:
            if (p.mFadeDurationMS != -1 && p.mIconTimeElapsedMS >= p.mFadeDurationMS) {
                p.mIconState = 0;
                // Releasing the handle lets PrioritisePrompts choose again; the slot stays taken
                // until its life time has run out.
                m_ActivePromptHandle = -1;
            }
            break;
        default:
            break;
    }
}

void InGamePrompts::UpdateSubtitleState(const std::int32_t now) {
    if (m_ActivePromptHandle < 0) {
        return;
    }
    PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
    const std::int32_t dt = now - m_LastProcessTimeInMs;
    // A frame of 50 ms moves the alpha by 0.2, which SetColours receives as 25 of 128 on the first
    // step.
    const float step = static_cast<float>(dt) / static_cast<float>(kFadeMs);
    switch (p.mSubtitleState) {
        case 1:
        case 3:
            m_ActiveSubtitleVisible = true;
            p.mSubtitleTimeElapsedMS += dt;
            m_SubtitleAlpha += p.mSubtitleState == 1 ? step : -step;
            // At either end the colour is left to the next update, which sets it full in state 2
            // and to zero in state 0.
            if (p.mSubtitleState == 1 && m_SubtitleAlpha >= 1.0f) {
                p.mSubtitleState = 2;
                m_SubtitleAlpha = 1.0f;
            } else if (p.mSubtitleState == 3 && m_SubtitleAlpha <= 0.0f) {
                p.mSubtitleState = 0;
                m_SubtitleAlpha = 0.0f;
            } else {
                SetColours(static_cast<std::uint32_t>(static_cast<int>(128.0f * m_SubtitleAlpha)));
            }
            break;
        case 2:
            m_ActiveSubtitleVisible = true;
            p.mSubtitleTimeElapsedMS += dt;
            m_SubtitleAlpha = 1.0f;
            m_RenderInfo.colour = kTextColour;
            m_DropShadowRenderInfo.colour = kPromptShadowColour;
            break;
        default:
            m_SubtitleAlpha = 0.0f;
            SetColours(0);
            break;
    }
}

int InGamePrompts::Process(Screen* /*screen*/, int /*layer*/) {
    const std::int32_t now = Now();
    // Moving the time stamp on while held keeps the pause out of the timers; otherwise the first
    // step afterwards would count all of it.
    if (gSubtitles.HighPrioritySubtitleActive() || (s_pServices != nullptr && s_pServices->PausedWithoutMovie())) {
        m_LastProcessTimeInMs = now;
        return 1;
    }
    // Runs before the choice below, so that an expired slot is not picked.
    for (int i = 0; i < kSlots; ++i) {
        const PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(i)];
        if (p.mbPromptActive && p.mLifeDurationMS != -1 && p.mIconTimeElapsedMS >= p.mLifeDurationMS) {
            ClearPrompt(i);
        }
    }
    PrioritisePrompts();
    const PromptInfoData* shown =
        m_ActivePromptHandle >= 0 ? &m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)] : nullptr;
    // Trigger prompts get their turn only when no prompt is active or the active one is a hidden
    // trigger prompt. The first slot whose box holds the player wins, whatever its priority.
    if (shown == nullptr || (shown->mIconState == 0 && shown->mTriggerBoxUsed)) {
        for (int i = 0; i < kSlots && s_pServices != nullptr; ++i) {
            const PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(i)];
            if (p.mbPromptActive && p.mTriggerBoxUsed && s_pServices->PlayerInTrigger(p.mTriggerBox)) {
                m_ActivePromptHandle = i;
                FadeInPrompt(i);
                break;
            }
        }
    }
    m_ActiveSubtitleVisible = false;
    // The first update counts no time, however long ago Initialise ran.
    if (m_bFirstUpdate) {
        m_bFirstUpdate = false;
        m_LastProcessTimeInMs = now;
    }
    if (m_ActivePromptHandle >= 0) {
        const PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
        // Comes before UpdateIconState, which turns the request into state 3 within the same call.
        if (p.mTriggerBoxUsed && s_pServices != nullptr && s_pServices->PlayerExitedTrigger(p.mTriggerBox)) {
            FadeOutPromptOnly(m_ActivePromptHandle);
        }
        m_bUpdateInRender = true;
        UpdateIconState(now);
        // UpdateIconState may just have released the handle, in which case this returns at once.
        UpdateSubtitleState(now);
    } else {
        m_bUpdateInRender = false;
        SetColours(0);
    }
    m_LastProcessTimeInMs = now;
    // Called only on a change, because switching the override off also ends the current subtitle
    // through OnSubtitleEnd.
    if (m_ActiveSubtitleVisible != gSubtitles.GetPromptsOverriding()) {
        gSubtitles.SetPromptsOverriding(m_ActiveSubtitleVisible);
    }
    return 1;
}

void InGamePrompts::Render(Screen* /*screen*/, int /*layer*/) {
    if (!m_bUpdateInRender || m_ActivePromptHandle < 0 || gSubtitles.HighPrioritySubtitleActive()) {
        return;
    }
    const PromptInfoData& p = m_PromptInfoBuffer[static_cast<std::size_t>(m_ActivePromptHandle)];
    if (p.mIconEnabled && p.mpMyHybrid.Empty()) {
        return;  // no entity to float the icon over: nothing of the prompt is drawn
    }
    if (!p.mbPromptActive || p.mIconState == 0) {
        return;
    }
    if (m_ActiveSubtitleVisible && s_pServices != nullptr && s_pServices->HasFont()) {
        gSubtitles.SetPromptsOverriding(true);
        // The shadow is drawn first so that the text lies over it.
        s_pServices->DrawText(m_DropShadowRenderInfo);
        s_pServices->DrawText(m_RenderInfo);
    }
}

}  // namespace FE
