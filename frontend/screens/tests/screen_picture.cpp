/*
 * Renders the running front-end packages off screen and returns the frame as a picture. Open
 * starts the scene, begins one region frame and loads the fonts and textures the packages name;
 * Draw renders into that frame, ends it and rasterises the display list it left. Open must come
 * before the front end starts, and Draw works once for each Open. Close undoes it all, including
 * after an Open that failed halfway. Font and texture bytes are held by the object for as long as
 * they are registered.
 */
#include "frontend/screens/tests/screen_picture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "framework/text/font_data_manager.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/manager/fe_manager.h"
#include "render/framework/layer_manager.h"
#include "render/framework/render_framework.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "tools/formats/rpm7_writer.h"

namespace ScreenTest {

namespace {

// The GX hardware expects texture data on 32-byte boundaries, which a vector's storage doesn't
// promise.
constexpr std::size_t kTextureAlign = 32;

// A file that is missing or can't be opened gives an empty vector, and callers test for that
// instead of an error.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kSwatchNames[2] = {"FeWhite", "FeShade"};
// Our pictures the dialogs show, as the disc's build draws them.
constexpr const char* kDialogPictures[] = {"dialog_card", "card_advance", "card_birthday", "card_surprise",
                                           "card_free",   "card_goback",  "card_great",    "card_jail",
                                           "card_payup",  "card_repairs", "card_twist",    "owner_tag_1",
                                           "owner_tag_2", "owner_tag_3",  "owner_tag_4",   "money_note"};
// The mini-game carousel's pictures (its arrows, which other packages share, are left out, as the boards').
constexpr const char* kCarouselPictures[] = {
    "minigame_gotojail",     "minigame_trainride",          "minigame_gotohospital", "minigame_bankdividend",
    "minigame_getoutofjail", "minigame_electedchairperson", "minigame_advancetogo",  "minigame_nearestrailroad",
    "minigame_schooltax",    "minigame_doctorsfee",         "minigame_saleofstock",  "minigame_christmasfund",
    "minigame_locked"};
// Read by the same index as mFont, so the two must have the same number of entries.
constexpr const char* kFontNames[] = {"Body.gfn", "Large.gfn"};
// The screens' bevelled button and framed panel, a mortgaged card's strip and the notices' mouldings.
constexpr const char* kScreenPictures[] = {"front_button", "front_panel",      "mortgage_strip",
                                           "notice_edge",  "notice_edge_side", "notice_corner"};

// A swatch as our texture tool writes it from its source.
std::vector<std::uint8_t> SwatchFile(const std::string& name, std::string& error) {
    std::ifstream in("data/demo/frontend/" + name + ".model", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Tools::RpmModel model;
    std::vector<Tools::RpmChecker> checkers;
    // Empty bytes mean failure. A source that parses but holds no checker also ends here, so the
    // error text isn't sure to be filled.
    if (!Tools::ParseRpmSource(text.str(), model, error, &checkers) || checkers.empty()) {
        return {};
    }
    return Tools::WriteCheckerTexture(checkers[0]);
}

}  // namespace

ScreenPicture::ScreenPicture() = default;

ScreenPicture::~ScreenPicture() {
    Close();
}

testing::AssertionResult ScreenPicture::Open() {
    // Set before anything can fail, so that Close cleans up after an Open that returned early.
    mOpen = true;
    if (!scene_test::OpenScene(mMemory)) {
        return testing::AssertionFailure() << "the scene did not start";
    }
    LayerManager::Init();
    if (!scene_test::BeginRegionFrame("fe", kWidth, kHeight, mRegion)) {
        return testing::AssertionFailure() << "no region";
    }
    mFrameOpen = true;
    // The display aspect is shared render state; it's kept here for Close to put back, so the 4:3
    // used for pictures doesn't leak into other tests.
    mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
    cRenderFrameWork::GetMe()->SetDisplayAspect(4.0f / 3.0f);

    mFonts = std::make_unique<KRELL::FontDataManager>();
    // The disc's two fonts: the body's and the larger one the most-read dialogs name.
    for (std::size_t i = 0; i < mFont.size(); ++i) {
        mFont[i] = ReadFile(std::string(VANTOR_DEMO_TOOLS_DIR) + "/" + kFontNames[i]);
        // An empty file stops the test before registration is tried. The bytes stay in mFont,
        // since Close unregisters each font by this data pointer.
        if (mFont[i].empty() ||
            mFonts->RegisterFontResource(kFontNames[i], mFont[i].data(), static_cast<std::int32_t>(mFont[i].size())) < 0) {
            return testing::AssertionFailure() << "the demo disc's font " << kFontNames[i];
        }
    }
    // The swatches from their sources; the deed, token, dialog and carousel pictures as the disc's build draws them.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const char* name : kSwatchNames) {
        std::string error;
        files.emplace_back(name, SwatchFile(name, error));
        if (files.back().second.empty()) {
            return testing::AssertionFailure() << "the front-end swatch " << name << " " << error;
        }
    }
    for (int square = 0; square < 40; ++square) {
        char name[16];
        // Two digits with a leading zero, deed_00 to deed_39, unlike the tokens below, which run
        // from token_1 to token_30 without padding.
        std::snprintf(name, sizeof name, "deed_%02d", square);
        files.emplace_back(name, ReadFile(std::string(VANTOR_DEMO_TOOLS_DIR) + "/frontend/" + name + ".tga"));
        if (files.back().second.empty()) {
            return testing::AssertionFailure() << "the deed picture " << name;
        }
    }
    for (int token = 1; token <= 30; ++token) {
        const std::string name = "token_" + std::to_string(token);
        files.emplace_back(name, ReadFile(std::string(VANTOR_DEMO_TOOLS_DIR) + "/frontend/" + name + ".tga"));
        if (files.back().second.empty()) {
            return testing::AssertionFailure() << "the token picture " << name;
        }
    }
    // Adds the entry even when the file is missing and reports whether it had bytes, so the caller
    // can name the picture that failed.
    const auto built = [&files](const char* name) {
        files.emplace_back(name, ReadFile(std::string(VANTOR_DEMO_TOOLS_DIR) + "/frontend/" + name + ".tga"));
        return !files.back().second.empty();
    };
    for (const char* name : kDialogPictures) {
        if (!built(name)) {
            return testing::AssertionFailure() << "the dialog picture " << name;
        }
    }
    for (const char* name : kCarouselPictures) {
        if (!built(name)) {
            return testing::AssertionFailure() << "the carousel picture " << name;
        }
    }
    for (const char* name : kScreenPictures) {
        if (!built(name)) {
            return testing::AssertionFailure() << "the screens' picture " << name;
        }
    }
    // Sized once, before any load, so the swatches don't move while their bytes and identifiers
    // are in use.
    mSwatches.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        Swatch& swatch = mSwatches[i];
        const std::vector<std::uint8_t>& file = files[i].second;
        swatch.block.assign(file.size() + kTextureAlign, 0);
        const auto at = reinterpret_cast<std::uintptr_t>(swatch.block.data());
        // Bytes to the next boundary: an address 8 past one skips 24, and the outer remainder
        // turns 32 into 0 for an aligned address. The skip is at most 31, so the file still fits
        // in the block's 32 spare bytes.
        const std::size_t skip = (kTextureAlign - at % kTextureAlign) % kTextureAlign;
        swatch.bytes = std::span<std::uint8_t>(swatch.block.data() + skip, file.size());
        std::copy(file.begin(), file.end(), swatch.bytes.begin());
        // Each picture is registered under a .tga name, the swatches too, though their bytes came
        // from a .model source: FeWhite becomes FeWhite.tga.
        swatch.id.SetFileName((files[i].first + ".tga").c_str(), "TGA");
        if (!gVoskAssetManager.AssetLoad(swatch.bytes.data(), static_cast<std::uint32_t>(swatch.bytes.size()),
                                         swatch.id)) {
            return testing::AssertionFailure() << "the picture " << files[i].first;
        }
    }
    return testing::AssertionSuccess();
}

// Can be called again without effect, so the destructor may follow an explicit Close.
void ScreenPicture::Close() {
    if (!mOpen) {
        return;
    }
    mOpen = false;
    for (Swatch& swatch : mSwatches) {
        // Open sizes the list before filling it, so after a failed load the later entries are
        // still empty and have nothing to unload.
        if (!swatch.bytes.empty()) {
            gVoskAssetManager.AssetUnLoad(swatch.bytes.data(), static_cast<std::uint32_t>(swatch.bytes.size()),
                                          swatch.id);
        }
    }
    gVoskAssetManager.Assets().Clear();
    for (const std::vector<std::uint8_t>& font : mFont) {
        // After an early failure the font manager may not exist or a font may not have been read.
        // Fonts are unregistered before the manager that holds them is destroyed.
        if (mFonts != nullptr && !font.empty()) {
            mFonts->UnregisterFontResource(font.data());
        }
    }
    mFonts.reset();
    scene_test::FinishFrames();
    scene_test::CloseScene();
    cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
}

Host::GXPicture ScreenPicture::Draw() {
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    // Only Open begins a frame. A second Draw has none to render into, so it records a failure and
    // returns the rasteriser's untouched buffer.
    if (!mFrameOpen) {
        ADD_FAILURE() << "one frame a test";
        return rasteriser.FrameBuffer();
    }
    // Rendering comes first, then the layer mapping, then the end of the scene; the display list
    // is rasterised only after that, when the frame's commands are complete.
    gFEngManager.mpFEngine->Render();
    LayerManager::UpdateLayerMapping();
    Scene::End(false);
    mFrameOpen = false;
    // EXPECT records a display list that fails to rasterise and still lets the picture be
    // returned.
    EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    return rasteriser.FrameBuffer();
}

}  // namespace ScreenTest
