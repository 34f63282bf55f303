// The part of the game interface that knows the screen: the front end's virtual screen, docking to the
// television safe area, the transform of one object, and the sums behind drawing images.
#pragma once
#include <cstdint>

#include <cstddef>

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "frontend/engine/interfaces/fe_handle_table.h"

class FEObject;
class FEImage;
class FEString;
class FEEffect;
namespace KRELL::RFW {
struct RenderInfo;
}

namespace FEResourceType {
inline constexpr std::uint32_t kImage = 1;
inline constexpr std::uint32_t kFont = 2;
}  // namespace FEResourceType

namespace FEStringFormat {
inline constexpr std::uint32_t kCentre = 0x1;
inline constexpr std::uint32_t kRight = 0x2;
inline constexpr std::uint32_t kMiddle = 0x4;
inline constexpr std::uint32_t kBottom = 0x8;
}  // namespace FEStringFormat

namespace FEDockFlags {
inline constexpr std::uint32_t kLeft = 0x1;
inline constexpr std::uint32_t kRight = 0x2;
inline constexpr std::uint32_t kTop = 0x4;
inline constexpr std::uint32_t kBottom = 0x8;
}  // namespace FEDockFlags

// a × b: a applied first (row vectors).
[[nodiscard]] FEMatrix4 FEThen(const FEMatrix4& a, const FEMatrix4& b);
[[nodiscard]] FEMatrix4 FEScaleMatrix(float x, float y, float z);
[[nodiscard]] FEMatrix4 FETranslationMatrix(float x, float y, float z);

// Where a drawn text lies, in the front end's units before its render context: the box it wraps in and
// the rectangle its laid-out lines take.
struct FETextBounds {
    float boxLeft = 0.0f;
    float boxRight = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool wordBroken = false;  // a word wider than the box, broken to fit
    bool drawn = false;       // a hidden text, or one without its font, is not laid out
};

class cFEInterfacePlatform : public FEGameInterface {
public:
    static constexpr float kNarrowWidth = 960.0f;
    static constexpr float kWideWidth = 1280.0f;
    static constexpr float kHeight = 720.0f;
    static constexpr float kWideAspect = 14.0f / 9.0f;

    // Reads the active render region's size for the image cull test.
    void Init();
    void DeInit() {}
    void Update() {}
    ~cFEInterfacePlatform() override = default;

    // 960 × 720 below the 14:9 display aspect, else 1280 × 720 (the answer: widescreen).
    static bool DetermineFEngScreenDimensions(float* screenW, float* screenH, bool forceWidescreen);
    // The object's position after docking to the safe area (flags 0x1/0x2 left/right, 0x4/0x8 top/bottom);
    // also written back into the object, which keeps its docked place.
    static void DockPosition(const FEVector3& pos, const FEVector3& pivot, std::uint32_t flags, float screenW,
                             float screenH, bool widescreen, float* posX, float* posY);
    static void AdjustPositionsDueToDocking(FEObject& object, std::uint32_t flags, float screenW, float screenH,
                                            bool widescreen, float* posX, float* posY);
    // Maps the object's unit quad (corners ±1) to its place in its parent's front-end space.
    [[nodiscard]] static FEMatrix4 MakeFEngTransform(FEObject& object, std::uint32_t flags);

    [[nodiscard]] bool DoesPointTouchObject(float x, float y, FEObject* object);
    [[nodiscard]] bool DoesPointTouchObject(float x, float y, FEObject* object, float centreX, float centreY) override;

    // Whether an image whose transformed corners are tl and br shows on a w × h region.
    [[nodiscard]] static bool ImageShows(const FEVector3& tl, const FEVector3& br, float w, float h);
    // An image's vertex colour: red, green, blue at the 0-128 scale from the top byte down, then alpha.
    [[nodiscard]] static std::uint32_t ImageVertexColour(const FEColor& colour);

    // Resources: textures with their materials, and fonts with their outline companions.
    bool LoadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) override;
    bool ReloadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) override;
    void UnloadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) override;
    // An image whose UserParam names its package (a package handle) hosts the package whose data its
    // Handle names (a package-data handle); once loaded, the Handle names the hosted package.
    bool LoadImage(FEImage* image, FEObject* object) override;
    void UnLoadImage(FEImage* image) override;
    bool LoadAnimImage(FEObject* image, FEObject* object) override;
    [[nodiscard]] FEngImageHandle* GetImageHandle(const FEImage* image);
    void CopyHandleToImage(FEImage* image, std::uint32_t handle);

    void RenderImage(FEImage* image, const FEMatrix4& contextMatrix, const std::uint8_t* contextTransform,
                     const FEColor& contextColour);
    // With `bounds`, also says where the text was laid out.
    void RenderString(FEString* string, const std::uint8_t* contextTransform, const FEColor& contextColour,
                      FETextBounds* bounds = nullptr);
    void RenderEffect(FEEffect* effect, const FEMatrix4& contextMatrix);
    // Fills a font description for the string (its clip box, text, scales and placement) and, with a
    // line-break array, the break index of up to `capacity` lines.
    // `text` stands in for the string's own (another language's, to measure it in the same box).
    void CreateRenderInfo(KRELL::RFW::RenderInfo* info, FEString* string, std::uint32_t* lineBreaks,
                          std::size_t capacity, const std::uint8_t* contextTransform, const char16_t* text = nullptr);
    // The words the string shows: its label's text from the tables loaded now, else its own.
    [[nodiscard]] static const char16_t* ShownText(const FEString& string);
    // Where `text` would be laid out in the string's box, without drawing it; not drawn (no bounds) for a
    // hidden string or one without its font.
    [[nodiscard]] FETextBounds MeasureString(FEString* string, const char16_t* text,
                                             const std::uint8_t* contextTransform);

    // The file name's last path component: what textures and fonts are known by.
    [[nodiscard]] static const char* BaseName(const char* fileName);

    [[nodiscard]] FEHandleTable& Handles() { return mHandles; }
    [[nodiscard]] const FEHandleTable& Handles() const { return mHandles; }

    // The active render region's virtual size in pixels, 0 × 0 with none active.
    static void ActiveRegionVirtualSize(float& w, float& h);

    [[nodiscard]] bool IsLayerFilteringOn() const { return mLayerFilteringOn; }
    void SetLayerFilteringOn(bool on) { mLayerFilteringOn = on; }

    [[nodiscard]] static float ScreenRenderWidth() { return sScreenRenderWidth; }
    [[nodiscard]] static float ScreenRenderHeight() { return sScreenRenderHeight; }

protected:
    bool mLayerFilteringOn = false;
    FEHandleTable mHandles;

private:
    static inline float sScreenRenderWidth = 0.0f;
    static inline float sScreenRenderHeight = 0.0f;
};
