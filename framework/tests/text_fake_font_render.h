// A renderer for the font tests that records what the fonts ask of it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/services/font_render_services.h"

// Calls that register, change or release something append one line to log, in call order, and
// tests compare those lines as text, so their wording and spacing are part of what the tests rely
// on. The object puts itself in the renderer slot for its lifetime; fonts used while it lives
// reach it through there.
class TextFakeFontRender final : public iFontRenderServices {
public:
    TextFakeFontRender() : mSlot(this) {}

    std::vector<std::string> log;
    std::vector<std::uint8_t> lastPalette;
    std::uint32_t lastTexelBytes = 0;
    // Handles count up from 10 in the order of registration, so a test can tell which material a
    // later "Set" line belongs to.
    std::int16_t nextMaterial = 10;

    // An 8x8 texture named Body with formats 105 and 2, flags 0x1F, count 1 and a palette logs
    // "Texture Body 8x8 fmt 105/2 flags 0x0000001F count 1 palette". The texel pointer is ignored,
    // and the handle is 4 for each texture.
    std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height, const std::uint8_t*,
                                 std::uint32_t texelBytes, const std::uint8_t* palette, std::uint32_t pixelFormat,
                                 std::uint32_t paletteFormat, std::uint32_t flags, std::uint32_t count) override {
        log.push_back("Texture " + std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      " fmt " + std::to_string(pixelFormat) + "/" + std::to_string(paletteFormat) + " flags " +
                      Hex(flags) + " count " + std::to_string(count) + (palette != nullptr ? " palette" : ""));
        lastTexelBytes = texelBytes;
        // Copies exactly 32 bytes, so a palette that is given must be at least that long. The copy
        // outlives the caller's buffer; a null palette makes an empty range and clears the
        // previous one.
        lastPalette.assign(palette != nullptr ? palette : nullptr, palette != nullptr ? palette + 32 : nullptr);
        return 4;
    }
    bool UnRegisterTexture(std::int32_t& texture) override {
        // Logged before the assignment below, which overwrites the caller's handle through the
        // reference. UnRegisterMaterial keeps the same order.
        log.push_back("UnTexture " + std::to_string(texture));
        texture = kInvalidTextureHandle;
        return true;
    }
    // Adding 100 makes the conversion visible in the log: code 5 appears as 105, so a raw code
    // passed on by mistake shows.
    std::uint32_t ShapePixelFormat(std::uint8_t code) const override { return code + 100u; }
    void MaterialSetAlphaMode(std::int16_t m, std::int32_t v) override { Set("alpha", m, v); }
    void MaterialSetZWriteEnable(std::int16_t m, bool v) override { Set("zwrite", m, v); }
    void MaterialSetZTestMode(std::int16_t m, std::int32_t v) override { Set("ztest", m, v); }
    // The pass number becomes part of the setting's name, so pass 0 on material 10 with value 1
    // logs "Set wrap0 10 1".
    void MaterialSetIsWrapping(std::int16_t m, std::uint16_t pass, std::uint32_t v) override {
        Set("wrap" + std::to_string(pass), m, static_cast<std::int32_t>(v));
    }
    void MaterialSetAlphaTest(std::int16_t m, bool v) override { Set("atest", m, v); }
    void MaterialSetAlphaTestValue(std::int16_t m, std::uint8_t v) override { Set("aref", m, v); }
    void MaterialSetAlphaTestMethod(std::int16_t m, std::int32_t v) override { Set("afunc", m, v); }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t layer,
                                  std::int32_t layerType) override {
        log.push_back("Material " + std::to_string(texture) + " " + group + " " + std::to_string(layer) + " " +
                      std::to_string(layerType));
        return nextMaterial++;
    }
    void UnRegisterMaterial(std::int16_t& material) override {
        log.push_back("UnMaterial " + std::to_string(material));
        material = kInvalidMaterialHandle;
    }
    std::int32_t OrvikFontLoad(int slot, const char* name, void*, std::int32_t size, const char* group) override {
        log.push_back("OrvikLoad " + std::to_string(slot) + " " + name + " " + std::to_string(size) + " " + group);
        return 1;
    }
    void OrvikFontUnLoad(int slot) override { log.push_back("OrvikUnLoad " + std::to_string(slot)); }
    void AddCustomGlyph(const char* glyph, const char* image) override {
        log.push_back("Glyph " + std::string(glyph) + "=" + image);
    }

    static std::string Hex(std::uint32_t v) {
        char buffer[16];
        // "0x", eight digits and the final null take 11 bytes, so the buffer of 16 is enough for
        // any 32-bit value.
        std::snprintf(buffer, sizeof(buffer), "0x%08X", v);
        return buffer;
    }

private:
    // Shared by the material setters, which widen their values to one integer type; a bool is
    // logged as 0 or 1, as in "Set zwrite 10 1".
    void Set(const std::string& what, std::int16_t m, std::int32_t v) {
        log.push_back("Set " + what + " " + std::to_string(m) + " " + std::to_string(v));
    }
    // Declared last, so the slot is given up before log and the other members are destroyed.
    ScopedService<iFontRenderServices> mSlot;
};
