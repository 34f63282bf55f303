// The frame driver of the renderer: brings the module passes up at start-up and, every frame, has the
// module manager call RenderUpdate once on every module and then Render once per view.
#pragma once
#include <cstdint>

#include "assets/zone/camera_man_services.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "framework/messages/event_handler.h"
#include "framework/modules/render_scene.h"
#include "framework/services/game_render.h"

struct cRenderViewPort {
    enum : std::uint32_t { IN_USE = 0x1, SUSPENDED = 0x4, OWN_REGION = 0x8 };

    void Reset();

    const char* mpRegionName = nullptr;
    std::uint32_t mFlags = 0;
    std::int32_t mRegionX = 0, mRegionY = 0, mRegionWidth = 256, mRegionHeight = 128;
    float mRegionAspect = 0.0f;
    std::uint32_t mRegionFlags = 0;
    std::uint32_t mWorldIndex = 0;
    std::uint32_t mViewID = 0;
    RENDERVIEW_TYPE mViewType = RENDERVIEW_NONE;
    sCameraUpdate mUpdate;  // the camera built for the port, kept while its selection has none
};

// A screen-dump request slot: the path is written at the start of the frame after the one that asked.
struct cScreenDump {
    static constexpr int kPathSize = 128;
    bool mActive = false;
    char mPath[kPathSize] = {};  // empty: no request
};

// A one-shot dump handed to a writer, then the finish call.
struct cScreenDumpCB {
    void (*mWriteCB)(const char* bytes, int count) = nullptr;
    void (*mFinishCB)() = nullptr;
};

namespace ZTS {
// Ties the render framework to the bus: the render message drives Update, the ticks the modules.
class cRenderFrameWorkBridge final : public CEventHandler {
public:
    cRenderFrameWorkBridge();
    ~cRenderFrameWorkBridge() override;
    void HandleEvents(CMsg& msg) override;

    CEventId mRenderMsgId;
    std::uint16_t mDirectorsCam = 0xFFFF;  // the bridge's camera slot, 0xFFFF when none was free
    bool mDirectorsCameraActive = false;
};
}  // namespace ZTS

class cRenderFrameWork final : public iGameRender {
public:
    static constexpr int kViewPorts = 16;

    [[nodiscard]] static cRenderFrameWork* GetMe();

    void AppInit(long argc, char** argv) override;
    void AppDeInit() override;
    void GameInit() override;
    void GameDeInit() override;
    void Update() override;
    void RelocatorsInit() {}
    void CliInit() {}

    // Brings the scene and the material manager up on the render heaps.
    void EngineInit();
    void ViewPortsUpdate();
    // The screen-dump steps of a frame: before drawing, and once it is drawn.
    void ScreenDumpBeginFrame();
    void ScreenDumpEndFrame();
    // Fills a view's camera, projection and culling matrices from a camera update.
    void ViewInit(sRenderView& view, const sCameraUpdate* update);
    // The colour scale as the region's copy colour: each component x 128, clamped to a byte.
    [[nodiscard]] static std::uint32_t CopyColour(const cVector& scale);
    void GameTimeHandler(const cTime& time) { mGameTime = time; }
    void RenderTimeHandler(const cTime& time) { mRenderTime = time; }
    void SetColourScale(const cVector& scale) { mColourScale = scale; }
    cRenderViewPort* ViewPortCreate();
    void ViewPortDestroy(cRenderViewPort* port);
    [[nodiscard]] float GetRenderAspect() const { return mRenderAspect; }
    void SetRenderAspect(float aspect) { mRenderAspect = aspect; }
    [[nodiscard]] float GetDisplayAspect() const { return mDisplayAspect; }
    void SetDisplayAspect(float aspect) { mDisplayAspect = aspect; }
    [[nodiscard]] const sRenderScene& GetRenderScene() const { return mRenderScene; }

    cRenderViewPort mViewPorts[kViewPorts];
    cRenderViewPort* mpViewPortMain = nullptr;
    sRenderScene mRenderScene;
    cTime mGameTime{0};
    cTime mRenderTime{0};
    cVector mColourScale{1.0f, 1.0f, 1.0f, 1.0f};
    float mRenderAspect = 4.0f / 3.0f;
    float mDisplayAspect = 4.0f / 3.0f;
    bool mbLoading = false;
    ZTS::cRenderFrameWorkBridge* mZTS_RenderFrameWorkBridge = nullptr;
    cScreenDump mScreenDump[2];
    std::int32_t mScreenDumpBuffer = 0;  // the request slot of the current frame
    cScreenDumpCB mScreenDumpCB;

private:
    cRenderFrameWork() = default;
};
