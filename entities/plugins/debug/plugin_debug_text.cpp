/*
 * Copies debug text from level data or a tweak into a fixed buffer inside the plug-in, so the
 * source string need not outlive the call. Init and Tweak both go through SetText, and the table
 * at the end registers the plug-in.
 */
#include "entities/plugins/debug/plugin_debug_text.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"

void PluginDebugText::SetText(const char* text) {
    if (text == nullptr) {
        return;
    }
    std::strncpy(mTextMessage, text, kTextSize - 1);
    // strncpy writes no terminator when the text fills its limit, so a 300-character text relies
    // on this line to end after 255.
    mTextMessage[kTextSize - 1] = '\0';
}

void PluginDebugText::Init(HybridPluginSeed* seed) {
    SetText(static_cast<const PluginSeedDebugText*>(seed)->mTextMessage);
    mpPosition = nullptr;
}

void PluginDebugText::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == kTextMessage && value != nullptr) {
        // The tweak carries a seed record whose text field is the new text.
        const char* text = nullptr;
        // The value is the address of a whole seed-shaped record, so the text pointer is read at
        // its field's offset.
        std::memcpy(&text, static_cast<const std::uint8_t*>(value) + SeedOffset(&PluginSeedDebugText::mTextMessage),
                    sizeof text);
        SetText(text);
    }
}

namespace {

HybridAttributeEntry gPluginDebugTextMetaTags[] = {
    AttrString(PluginDebugText::kTextMessage, "TextMessage", SeedOffset(&PluginSeedDebugText::mTextMessage)),
    AttrEnd(),
};
HybridAttributeTable gPluginDebugTextAttributeTable(gPluginDebugTextMetaTags);
HybridPluginInfo gPluginDebugTextInfo("PluginDebugText", &PluginDebugText::mBaseID, PluginDebugText::kEnum,
                                      sizeof(PluginDebugText), sizeof(PluginSeedDebugText),
                                      &gPluginDebugTextAttributeTable, nullptr);

}  // namespace
