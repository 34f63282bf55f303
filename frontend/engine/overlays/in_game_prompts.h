// Short prompts during play: a button icon over an entity and a line of localised text in the subtitle
// area, each fading in and out over 250 ms. Up to 70 are queued; the one of highest priority shows.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "entities/hybrids/scripts/script_ids.h"
#include "frontend/engine/overlays/prompt_types.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/ui/ui_component_text.h"
#include "render/framework/text/orvik_font.h"

namespace FE {

// A reference to an entity of the world; 0 refers to none.
struct PromptHybrid {
    std::uint32_t id = 0;
    [[nodiscard]] bool Empty() const { return id == 0; }
};

// What the prompts read of the world, the scripts and the fonts, which link above the front end.
// Nothing installed: no difficulty, no trigger holds the player, no mission completes, no font.
class PromptWorldServices {
public:
    virtual ~PromptWorldServices() = default;
    // The global script's difficulty mask; false without a global script.
    [[nodiscard]] virtual bool DifficultyMask(std::uint32_t& mask) = 0;
    [[nodiscard]] virtual bool PlayerInTrigger(PromptHybrid box) = 0;
    [[nodiscard]] virtual bool PlayerExitedTrigger(PromptHybrid box) = 0;
    [[nodiscard]] virtual bool MissionComplete(std::int32_t script) = 0;
    // The game paused by the interface with no movie loaded: prompt timers stand still.
    [[nodiscard]] virtual bool PausedWithoutMovie() = 0;
    [[nodiscard]] virtual bool HasFont() = 0;
    virtual void DrawText(KRELL::RFW::RenderInfo& info) = 0;
};

struct PromptInfoData {
    PromptHybrid mpMyHybrid;
    PromptHybrid mTriggerBox;
    PromptHybrid mScript;
    std::int32_t mLinkedMission = ScriptId::NONE;
    std::int32_t mPromptID = 0;
    std::int32_t mButtonType = 0;
    std::int32_t mFadeDurationMS = 0;
    std::int32_t mLifeDurationMS = 0;
    std::int32_t mIconDelayMS = 0;
    std::int32_t mIconTimeElapsedMS = 0;
    std::int32_t mIconState = 0;  // 0 hidden, 1 fading in, 2 shown, 3 fading out
    std::int32_t mSubtitleTimeElapsedMS = 0;
    std::int32_t mSubtitleState = 0;
    std::int32_t mParam1 = -1;
    std::int32_t mParam2 = -1;
    std::int32_t mParam3 = -1;
    float mOffsetY = 0.0f;
    const char16_t* mpLocalisedString = nullptr;
    EPromptPriority mPromptPriority = EPromptPriority::LOW;
    bool mbPromptActive = false;
    bool mbPromptIconTextControlRegistered = false;
    bool mTriggerBoxUsed = false;
    bool mIconEnabled = false;
};

class InGamePrompts : public ISharedObject {
public:
    static constexpr int kSlots = 70;
    static constexpr std::int32_t kFadeMs = 250;
    static constexpr std::size_t kStringSize = 128;
    static constexpr std::uint32_t kTextColour = 0x80F3F3F3u;

    void Initialise() override;
    void DeInitialise() override { Reset(); }
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;

    // The slot taken, or -1.
    int SetPrompt(Prompt::EPrompt kind, PromptHybrid hybrid, PromptHybrid triggerBox, float offsetY,
                  ScriptId::EScriptId script, PromptHybrid scriptHybrid, bool useTriggerBox);
    int SetPrompt(Prompt::EPrompt kind, PromptHybrid hybrid, float offsetY, ScriptId::EScriptId script,
                  PromptHybrid scriptHybrid) {
        return SetPrompt(kind, hybrid, PromptHybrid{}, offsetY, script, scriptHybrid, false);
    }
    int SetTokenisedPrompt(Prompt::EPrompt kind, std::int32_t p1, std::int32_t p2, std::int32_t p3, float offsetY,
                           PromptHybrid hybrid, PromptHybrid triggerBox, ScriptId::EScriptId script,
                           PromptHybrid scriptHybrid);
    int RemovePrompt(long slot);
    void FadeInPrompt(int slot);
    void FadeOutPromptOnly(int slot);
    void FadeOutPromptToClear(int slot);
    void ClearPrompt(int slot);
    void Reset();
    void PrioritisePrompts();
    void FadeInSubtitle();
    void FadeOutSubtitle();

    [[nodiscard]] int ActivePromptHandle() const { return m_ActivePromptHandle; }
    [[nodiscard]] const PromptInfoData& Slot(int slot) const {
        return m_PromptInfoBuffer[static_cast<std::size_t>(slot)];
    }
    [[nodiscard]] const char16_t* CurrentString() const { return m_CurrentLocalisedString; }
    [[nodiscard]] std::uint32_t TextColour() const { return m_RenderInfo.colour; }
    [[nodiscard]] bool TextVisible() const { return m_ActiveSubtitleVisible; }

    // Writes text into out (at most size - 1 characters and a terminator), putting the given integers,
    // as localised decimal text, in place of its first integer or string placeholders ("%d", "%i",
    // "%u", "%s", "%ls"). "%%" is a percent sign; any other placeholder, and any beyond the given
    // integers, is copied as it stands. The text is never used as a format.
    static void SubstituteParameters(char16_t* out, std::size_t size, const char16_t* text, const std::int32_t* values,
                                     int count);

    static void SetServices(PromptWorldServices* services) { s_pServices = services; }
    // Milliseconds of the render clock.
    [[nodiscard]] static std::int32_t Now();

private:
    [[nodiscard]] bool ValidSlot(long slot) const {
        return slot >= 0 && slot < kSlots && m_PromptInfoBuffer[static_cast<std::size_t>(slot)].mbPromptActive;
    }
    void SetColours(std::uint32_t alpha);
    void UpdateIconState(std::int32_t now);
    void UpdateSubtitleState(std::int32_t now);

    KRELL::RFW::RenderInfo m_RenderInfo;
    KRELL::RFW::RenderInfo m_DropShadowRenderInfo;
    std::array<PromptInfoData, kSlots> m_PromptInfoBuffer{};
    int m_ActivePromptHandle = -1;
    bool m_ActiveSubtitleVisible = false;
    bool m_bUpdateInRender = false;
    bool m_bFirstUpdate = true;
    bool m_bIconTargetVisible = false;
    bool m_Visible = true;
    char16_t m_CurrentLocalisedString[kStringSize] = {};
    std::int32_t m_LastProcessTimeInMs = 0;
    float m_SubtitleAlpha = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;

    static inline PromptWorldServices* s_pServices = nullptr;
};

extern InGamePrompts gInGamePrompts;

}  // namespace FE
