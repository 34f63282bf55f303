// Render services for the movie tests: records textures, materials and quads.
#pragma once
#include <string>
#include <vector>

#include "framework/movie/movie_render_services.h"

namespace movie_test {

// Replaces the renderer in tests by writing down what it is asked to do. Texture, material, quad
// and wait calls share one text log, so a test can check their order across kinds; the vertices of
// each quad are kept as well. The display-rate cap and the anti-alias mode are plain fields
// outside the log, which a test can set beforehand and compare afterwards. Handles are fixed
// numbers, so log lines are predictable.
class FakeMovieRender final : public iMovieRenderServices {
public:
    FakeMovieRender() : mSlot(this) {}

    std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height,
                                 std::uint8_t* texels, std::size_t bytes, std::uint32_t format, std::uint32_t,
                                 std::uint32_t flags, std::uint32_t count) override {
        log.push_back("texture " + std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      " format " + std::to_string(format) + " flags " + std::to_string(flags) + " count " +
                      std::to_string(count));
        this->texels = texels;
        // Only the address is kept, so the texels may be read only while the caller's buffer
        // lives.
        texelBytes = bytes;
        return 5;
    }
    void UnRegisterTexture(std::int32_t& texture) override {
        // Logged before the caller's handle is overwritten, so the line shows the handle that was
        // given back.
        log.push_back("untexture " + std::to_string(texture));
        texture = kInvalidTexture;
    }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, int layerType) override {
        log.push_back("material " + std::to_string(texture) + " " + group + " " + std::to_string(layerType));
        // Differs from the texture's 5, so a mix-up of the two handles shows in the log.
        return 9;
    }
    void UnRegisterMaterial(std::int16_t& material) override {
        log.push_back("unmaterial " + std::to_string(material));
        material = kInvalidMaterial;
    }
    void MaterialSetAlphaMode(std::int16_t, int mode) override { log.push_back("alpha " + std::to_string(mode)); }
    void MaterialSetZCompareEnable(std::int16_t, bool on) override { log.push_back("zcompare " + std::to_string(on)); }
    void MaterialSetZWriteEnable(std::int16_t, bool on) override { log.push_back("zwrite " + std::to_string(on)); }
    void MaterialSetIsWrapping(std::int16_t, std::uint16_t pass, std::uint32_t flags) override {
        log.push_back("wrap " + std::to_string(pass) + " " + std::to_string(flags));
    }
    void MaterialSetTextureMode(std::int16_t, int mode) override { log.push_back("texmode " + std::to_string(mode)); }
    void MaterialSetTextureColourComponent(std::int16_t, int c) override {
        log.push_back("component " + std::to_string(c));
    }
    bool AddQuad2D(std::int16_t material, std::uint32_t flags, const MovieVertex (&quad)[4]) override {
        log.push_back("quad " + std::to_string(material) + " " + std::to_string(flags));
        // The vertices are copied, because the array belongs to the caller and may be gone when
        // the test looks.
        quads.push_back({quad[0], quad[1], quad[2], quad[3]});
        return true;
    }
    void SetAntiAlias(std::int32_t mode) override { antiAlias = mode; }
    void SceneWaitRender(bool flipToo) override { log.push_back(flipToo ? "wait flip" : "wait"); }
    bool MaxDisplayRateEnabled() const override { return capEnabled; }
    int MaxDisplayRate() const override { return cap; }
    void SetMaxDisplayRate(bool enable, int rate) override { capEnabled = enable, cap = rate; }
    float RefreshRate() const override { return refreshRate; }
    bool ActiveRegionVirtualSize(int& width, int& height) const override {
        width = regionWidth, height = regionHeight;
        return true;
    }
    bool IsWideScreen() const override { return wide; }

    std::vector<std::string> log;
    std::vector<std::vector<MovieVertex>> quads;
    const std::uint8_t* texels = nullptr;
    std::size_t texelBytes = 0;
    // Equal to kRestoredAntiAlias, so a movie that puts the mode back leaves this field as it
    // began.
    std::int32_t antiAlias = 4;
    bool capEnabled = true;
    int cap = 2;
    float refreshRate = 59.94f;
    int regionWidth = 640;
    int regionHeight = 448;
    bool wide = false;

private:
    // Declared last, so it is built after the recording fields and destroyed before them.
    ScopedService<iMovieRenderServices> mSlot;
};

}  // namespace movie_test
