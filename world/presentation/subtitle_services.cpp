/*
 * Adapts the game audio, the movie player, the font system and the presentation lists to the one
 * interface that the subtitles overlay calls. The single object holds no state and looks its
 * sources up on each call, so an audio service, player or font that is absent now may be found
 * later. Until then the queries give false, null or zero, and drawing does nothing.
 * InstallSubtitleServices puts the object into the service slot through which callers reach it.
 */
#include "world/presentation/subtitle_services.h"

#include "foundation/core/service.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/game_audio_services.h"
#include "framework/system/system_queries.h"
#include "framework/text/font_data_manager.h"
#include "render/framework/layer_manager.h"
#include "render/framework/text/font_render_services.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "world/presentation/list_manager.h"
#include "world/presentation/presentation_heap.h"

namespace Presentation {

namespace {

constexpr std::int32_t kSubtitleFontId = 1;
constexpr std::int16_t kSubtitleLayer = 0;

class cSubtitleServices final : public FE::SubtitleServices {
public:
    // Without an audio service the result is false and time keeps whatever the caller put in it.
    bool SpeechStreamTime(std::int32_t& time) override {
        iGameAudioServices* audio = Service<iGameAudioServices>::Get();
        return audio != nullptr && audio->SpeechStreamTime(time);
    }
    bool CutsceneStreamTime(std::int32_t& time) override {
        iGameAudioServices* audio = Service<iGameAudioServices>::Get();
        return audio != nullptr && audio->CutsceneStreamTime(time);
    }
    bool AudioPaused() override {
        iGameAudioServices* audio = Service<iGameAudioServices>::Get();
        return audio != nullptr && audio->AudioPaused();
    }
    const char* LanguageCode() override { return KRELL::System::GetLanguageCode(); }
    // Hands on the player's own pointer without copying; null also when no player exists.
    std::uint8_t* MovieSubtitleBuffer() override {
        const auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
        return movies != nullptr ? movies->SubtitleBuffer() : nullptr;
    }
    bool HasFont() override { return Font() != nullptr; }
    // Runs the font's formatting on the record without drawing, then reads the line count from it.
    // Without a font the record is left untouched.
    std::uint32_t LineBreaks(KRELL::RFW::RenderInfo& info) override {
        KRELL::RFW::cOrvikFont* font = Font();
        if (font == nullptr) {
            return 0;
        }
        (void)font->GetFormatInfo(&info, nullptr, 0);
        return info.LineCount;
    }
    void DrawText(KRELL::RFW::RenderInfo& info) override {
        KRELL::RFW::cOrvikFont* font = Font();
        if (font == nullptr) {
            return;
        }
        // The font's own material draws in the front end's layers; subtitles sit on top, unblended by depth.
        if (info.material_override == EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
            // Reached only while the record names no material. The handle is stored in the record,
            // so drawing the same record again skips the registration once it has succeeded.
            const std::int16_t material =
                LayerManager::_Register_Material(font->TextureId(), LayerManager::GROUP_DEFAULT_FEDEBUG, kSubtitleLayer,
                                                 0, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
            if (material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
                EngineMaterialManager::SetAlphaMode(material, BLENDMODE_SRCALPHA);
                // With depth compare and depth write both off, scene depth cannot hide the text,
                // and the text leaves no depth that would hide later drawing.
                EngineMaterialManager::SetZCompareEnable(material, false);
                EngineMaterialManager::SetZWriteEnable(material, false);
            }
            // After a failed registration this is still the invalid handle: the draw goes ahead,
            // and the next draw of the record tries to register again.
            info.material_override = material;
        }
        (void)font->drawcolouredtext_clipped(&info);
    }
    // The lists live in the presentation heap: nothing is kept before it exists.
    void AddList(const char* list, const char* first, const char* second) override {
        if (!HeapReady()) {
            return;
        }
        ListManager::List* made = ListManager::Manager::m_Singleton.AddList(list);
        // Clearing first leaves exactly these two items, even when the list already held some;
        // otherwise a repeated call would add to the old ones.
        made->ClearList();
        made->AddItemAtEndOfList(first);
        made->AddItemAtEndOfList(second);
    }
    void FocusListItem(const char* list, const char* item) override {
        // A list that is not found is not created; the request is dropped.
        if (ListManager::List* found = ListManager::Manager::m_Singleton.FindList(list)) {
            found->FocusListItem(item);
        }
    }

private:
    // The allocator object can exist before its heap does, so both are checked.
    [[nodiscard]] static bool HeapReady() {
        const PresentationSTLAllocator* heap = PresentationSTLAllocator::GetSingletonPtr();
        return heap != nullptr && heap->GetHeap() != nullptr;
    }
    // Goes from font id to resource, and from the resource's slot to the render font. Null when
    // either lookup fails or the font is not loaded yet.
    [[nodiscard]] static KRELL::RFW::cOrvikFont* Font() {
        const KRELL::FontDataManager* fonts = KRELL::FontDataManager::GetSingletonPtr();
        const KRELL::SFontResource* resource = fonts != nullptr ? fonts->GetResource(kSubtitleFontId) : nullptr;
        if (resource == nullptr) {
            return nullptr;
        }
        // Subtracting the address of slot 0 turns the resource pointer into an index: a resource
        // two entries past slot 0 gives 2. This relies on GetResource pointing into that same
        // contiguous slot array.
        KRELL::RFW::cOrvikFont* font = KRELL::RFW::GetSlotFont(static_cast<int>(resource - &fonts->Slot(0)));
        return font != nullptr && font->IsLoaded() ? font : nullptr;
    }
};

cSubtitleServices gSubtitleServices;

}  // namespace

void InstallSubtitleServices() {
    (void)Service<FE::SubtitleServices>::Install(&gSubtitleServices);
}

}  // namespace Presentation
