/*
 * Runs the renderer's life cycle and its frame. AppInit and GameInit bring up the engine, the
 * modules and the message bridge, and their DeInit counterparts take them down. The bridge turns
 * loop messages into calls: a render message leads to Update, which has ViewPortsUpdate turn the
 * usable ports into views and then lets the modules render each one. mRenderScene carries the
 * views from one step to the next and is refilled every frame that is not loading. Screen dumps
 * span two frames through a pair of request slots.
 */
#include "render/framework/render_framework.h"

#include <cmath>
#include <cstdio>

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/named_new.h"
#include "framework/clocks/clocks.h"
#include "framework/loop/loop_messages.h"
#include "framework/modules/module_manager.h"
#include "render/framework/camera_man.h"
#include "render/framework/debug_console.h"
#include "render/framework/gropers.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/memory/resources.h"
#include "render/framework/models/model_render.h"
#include "render/framework/shadows/shadow_render.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace {

// Sets GAMERENDER during static initialisation, before main runs. GetMe builds its instance on
// first use, so this does not depend on the order in which source files are initialised.
struct GameRenderInstaller {
    GameRenderInstaller() { GAMERENDER = cRenderFrameWork::GetMe(); }
};
GameRenderInstaller gGameRenderInstaller;

}  // namespace

// Everything but the region flags returns to its default, mFlags included, so callers set mFlags
// after this call and a reused port keeps the region flags of its last use.
void cRenderViewPort::Reset() {
    const std::uint32_t keepRegionFlags = mRegionFlags;
    *this = cRenderViewPort{};
    mRegionFlags = keepRegionFlags;
}

cRenderFrameWork* cRenderFrameWork::GetMe() {
    static cRenderFrameWork instance;
    return &instance;
}

void cRenderFrameWork::AppInit(long, char**) {
    CameraMan::Reset();
    cHeapManager* heaps = cHeapManager::GetMe();
    cModelRender::AppInit(heaps->GetHeap(0));
    RelocatorsInit();
    EngineInit();
    LayerManager::Init();
    CliInit();
    // The modules' PreInit takes the game heap for now: the stream module's buffers alone are larger than
    // the first render heap, which the modules are handed once the frame's start-up is complete.
    cModuleManager::GetMe()->PreInit(KRELL::GlobalAllocator::GetSingleton());
    // The first free port is taken. Null means that all ports are in use, and the later code
    // accepts that.
    mpViewPortMain = ViewPortCreate();
    if (mpViewPortMain != nullptr) {
        mpViewPortMain->mViewType = RENDERVIEW_FULL;
    }
    // ViewPortsUpdate uses mRenderAspect for every port without a region of its own.
    const float aspect = Screen::m_TVAspectType == eTVASPECT_16_9 ? 16.0f / 9.0f : 4.0f / 3.0f;
    mDisplayAspect = aspect;
    mRenderAspect = aspect;
    mScreenDumpBuffer = 0;
    mScreenDump[0] = cScreenDump{};
    mScreenDump[1] = cScreenDump{};
    mScreenDumpCB = cScreenDumpCB{};
}

void cRenderFrameWork::EngineInit() {
    PlatformResource::SetCurrentContext(0);
    cHeapManager* heaps = cHeapManager::GetMe();
    KRELL::LocalAllocator* first = heaps->GetHeap(0);
    KRELL::LocalAllocator* second = heaps->GetHeap(1);
    const std::uint32_t secondSize = heaps->GetHeapSize(1);
    // The size is tested before the subtraction, which is unsigned: a heap smaller than the
    // reserve would wrap round to a huge size. A failed start is only traced, and the remaining
    // steps still run.
    if (second == nullptr || secondSize <= cHeapManager::kSceneHeapReserve ||
        !Scene::Init(first, second, secondSize - cHeapManager::kSceneHeapReserve, 2)) {
        PlatformTrace("cRenderFrameWork::EngineInit - the scene could not start\n");
    }
    if (!EngineTextureManager::Init(first, first)) {
        PlatformTrace("cRenderFrameWork::EngineInit - the texture manager could not start\n");
    }
    EngineMaterialManager::Init(first);
    // A scale of 1 becomes 128 per component in CopyColour.
    SetColourScale(cVector(1.0f, 1.0f, 1.0f, 1.0f));
}

void cRenderFrameWork::AppDeInit() {
    // The modules go first, while the managers are still open; those then close in the reverse
    // order of EngineInit.
    cModuleManager::GetMe()->PostDeInit();
    cModelRender::AppDeInit();
    EngineMaterialManager::Close();
    EngineTextureManager::Close();
    Scene::Close();
    ViewPortDestroy(mpViewPortMain);
    mpViewPortMain = nullptr;
    CameraMan::Reset();
}

void cRenderFrameWork::GameInit() {
    cModuleManager::GetMe()->Init();
    cModelRender::GameInit();
    // The bridge links its messages in its constructor, so loop messages are handled from here on,
    // after the modules' Init. The pointer is overwritten without a test, so each GameInit needs
    // its GameDeInit.
    mZTS_RenderFrameWorkBridge = new ("RFW::GameInit::Bridge") ZTS::cRenderFrameWorkBridge;
    mZTS_RenderFrameWorkBridge->mDirectorsCam = CameraMan::CameraCreate();
}

void cRenderFrameWork::GameDeInit() {
    cModuleManager::GetMe()->DeInit();
    // Only a number below kSlots is a camera that can be destroyed. The test comes before the
    // delete because the number is stored in the bridge.
    if (mZTS_RenderFrameWorkBridge != nullptr && mZTS_RenderFrameWorkBridge->mDirectorsCam < CameraMan::kSlots) {
        CameraMan::CameraDestroy(mZTS_RenderFrameWorkBridge->mDirectorsCam);
    }
    delete mZTS_RenderFrameWorkBridge;
    mZTS_RenderFrameWorkBridge = nullptr;
    cModelRender::GameDeInit();
}

void cRenderFrameWork::Update() {
    GameTimeHandler(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME_RENDER]);
    ShadowRender::mSingleton.BeginFrame();
    ScreenDumpBeginFrame();
    // While loading, no views are built and no module is called, but the shadow, light and screen
    // dump steps still run.
    if (!mbLoading) {
        ViewPortsUpdate();
        cModuleManager* manager = cModuleManager::GetMe();
        manager->RenderUpdate(mRenderScene, mGameTime);
        Scene::shaderTime = static_cast<float>(mGameTime.mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
        iGropers* gropers = Service<iGropers>::Get();
        // Views are drawn from last to first, so view 0 comes at the end. The index is signed so
        // that a count of 0 starts at -1 and skips the loop.
        for (auto i = static_cast<std::int32_t>(mRenderScene.mViewCount) - 1; i >= 0; --i) {
            sRenderView& view = mRenderScene.mViews[i];
            // Set again for each view: ViewInit has already run for all of them, which leaves the
            // region of the last one active.
            if (RenderRegionManager::Find(view.mRegionHandle) != nullptr) {
                RenderRegionManager::SetCulling_Params(view.mRegionHandle, view.mRenderMat, view.mCullMat,
                                                       view.mCullScisMat, view.mCullTileMatrices);
                RenderRegionManager::SetActiveRenderRegion(view.mRegionHandle);
            }
            if (gropers != nullptr) {
                // The one gropers service is shared by the views, so it gets this view's time and
                // camera before the modules draw.
                gropers->SetTime(view.mTime);
                gropers->SetCamera(view.mCam);
            }
            manager->Render(view, mGameTime);
        }
    }
    cLights::Singleton.has_changed = false;  // light changes are picked up once a frame
    ScreenDumpEndFrame();
}

// Handles a request over two frames. With slot 0 active, this frame hides the console and its end
// flips mScreenDumpBuffer to 1; the next frame finds slot 0 as the previous one and writes its
// path. While the console is showing, the path is kept and tried again at the next frame start.
void cRenderFrameWork::ScreenDumpBeginFrame() {
    iDebugConsole* console = Service<iDebugConsole>::Get();
    if (mScreenDump[mScreenDumpBuffer].mActive && console != nullptr) {
        console->SetActiveFlag(false);  // kept out of the next picture
    }
    // The previous frame's request: that frame was drawn without the console.
    cScreenDump& previous = mScreenDump[mScreenDumpBuffer ^ 1];
    if (previous.mPath[0] != '\0' && (console == nullptr || !console->GetActiveFlag())) {
        if (!Scene::ScreenDump(previous.mPath) && console != nullptr) {
            // The fixed text, line break and terminator need 26 characters, so 32 beyond the path
            // are enough.
            char line[cScreenDump::kPathSize + 32];
            std::snprintf(line, sizeof line, "Error dumping screen to %s\n", previous.mPath);
            console->Print(line);
        }
        // Cleared after a failure too, so a request is tried once.
        previous.mPath[0] = '\0';
    }
    // Both callbacks must be set. mFinishCB runs whether or not the dump succeeded, and the reset
    // makes the request good for one picture.
    if (mScreenDumpCB.mWriteCB != nullptr && mScreenDumpCB.mFinishCB != nullptr) {
        static_cast<void>(Scene::ScreenDump(mScreenDumpCB.mWriteCB));
        mScreenDumpCB.mFinishCB();
        mScreenDumpCB = cScreenDumpCB{};
    }
}

void cRenderFrameWork::ScreenDumpEndFrame() {
    // Without an active request the slots do not flip, so a path still waiting stays in the
    // previous slot.
    if (mScreenDump[mScreenDumpBuffer].mActive) {
        mScreenDump[mScreenDumpBuffer].mActive = false;
        mScreenDumpBuffer ^= 1;
    }
}

std::uint32_t cRenderFrameWork::CopyColour(const cVector& scale) {
    const auto component = [](float c) {
        const float v = c * 128.0f;
        // Clamped before the conversion: a huge scale must not overflow it.
        return static_cast<std::uint32_t>(v <= 0.0f ? 0.0f : (v >= 255.0f ? 255.0f : v));
    };
    return component(scale.x) | component(scale.y) << 8 | component(scale.z) << 16 | component(scale.w) << 24;
}

void cRenderFrameWork::ViewPortsUpdate() {
    using namespace KRELL::Clocks;
    mRenderScene.mViewCount = 0;
    // Only 8 views exist: ports beyond them are left out.
    for (int i = 0; i < kViewPorts && mRenderScene.mViewCount < static_cast<std::uint32_t>(sRenderScene::kMaxViews);
         ++i) {
        // Skipped ports leave no gap, so a view's index can differ from its port's index.
        cRenderViewPort& port = mViewPorts[i];
        if ((port.mFlags & cRenderViewPort::IN_USE) == 0 || (port.mFlags & cRenderViewPort::SUSPENDED) != 0) {
            continue;
        }
        sRenderView& view = mRenderScene.mViews[mRenderScene.mViewCount];
        // Without a camera in the port's selection the port keeps its update of the last frame.
        CameraMan::CameraBuild(&port.mUpdate, static_cast<std::uint16_t>(port.mWorldIndex),
                               m_Clocks[CLOCK_GAME_RENDER]);
        // The port's index decides, not the view's: port 0 follows the game render clock, the
        // others the render clock.
        view.mTime = m_Clocks[i == 0 ? CLOCK_GAME_RENDER : CLOCK_RENDER];
        float aspect = mRenderAspect;
        if ((port.mFlags & cRenderViewPort::OWN_REGION) != 0) {
            // An own region is created anew each frame. Other ports share the region active at
            // this moment, and only there is the colour scale applied.
            view.mRegionHandle = static_cast<std::int32_t>(
                RenderRegionManager::Create(port.mpRegionName, port.mRegionX, port.mRegionY, port.mRegionWidth,
                                            port.mRegionHeight, 6, 0, 6, 0x30, 0, 0));
            aspect = port.mRegionAspect;
        } else {
            view.mRegionHandle = static_cast<std::int32_t>(RenderRegionManager::active_RenderRegion);
            static_cast<void>(RenderRegionManager::SetCopyRGBA(view.mRegionHandle, CopyColour(mColourScale)));
        }
        view.mViewType = port.mViewType;
        view.mViewID = static_cast<std::int32_t>(port.mViewID);
        // Needed before ViewInit, which derives the vertical angle from it.
        view.mCam.mAspect = aspect;
        ViewInit(view, &port.mUpdate);
        ++mRenderScene.mViewCount;
    }
}

void cRenderFrameWork::ViewInit(sRenderView& view, const sCameraUpdate* update) {
    constexpr float kMaxFarPlane = 10000.0f;
    constexpr float kLodScale = 1.2f;
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const RenderRegion* region = RenderRegionManager::Find(view.mRegionHandle);
    // A view without a region of this frame still gets its camera; only the region's calls are left out.
    if (region != nullptr) {
        RenderRegionManager::SetActiveRenderRegion(view.mRegionHandle);
    }
    cCamera& cam = view.mCam;
    cam.mPos = update->Pos;
    cam.mDir = update->Dir;
    cam.mUp = update->Up;
    cam.mSide = update->Right;
    // The view slot keeps its planes between frames, so near is checked against the far plane of
    // before, and far then against the new near. A plane that fails its test leaves the old value.
    // With an old far of 1000, an update of 0.1 and 20000 gives 0.1 and 10000.
    if (update->Near >= 0.0f && update->Near < cam.mFar) {
        cam.mNear = update->Near;
    }
    if (update->Far > cam.mNear) {
        cam.mFar = update->Far < kMaxFarPlane ? update->Far : kMaxFarPlane;
    }
    // FovV is used as the full horizontal angle in degrees, while the camera stores half angles in
    // radians. With 90 and an aspect of 4/3, mHfov is 45 degrees, tanV is 0.75, mTanFov2 is 0.5625
    // and mLodScale2 is 1.44 / 0.5625 = 2.56.
    cam.mHfov = update->FovV * kDegrees * 0.5f;
    cam.mVfov = std::atan(std::tan(cam.mHfov) / cam.mAspect);
    const float tanV = std::tan(cam.mVfov);
    cam.mTanFov2 = tanV * tanV;
    cam.mFocusDistance = update->FocusDistance;
    cam.mFocusRange = update->FocusRange;
    cam.mBlurFactor = update->FocusDistance != 0.0f ? 1.0f : 0.0f;
    cam.mLodScale = kLodScale;
    cam.mLodScale2 = cam.mTanFov2 != 0.0f ? kLodScale * kLodScale / cam.mTanFov2 : 0.0f;
    cam.mLodOffset = 0.0f;
    cam.mCut = update->CutFlag;
    view.mWorldIndex = update->Index;
    cam.Update();
    // From here on everything needs the region. Without one, the slot's matrices stay as they
    // were.
    if (region == nullptr) {
        return;
    }
    if (update->ProjectionType == ORTHOGRAPHIC) {
        view.mProjMat =
            RenderRegionManager::SetOrthographicProjection(view.mRegionHandle, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        view.mProjMat = RenderRegionManager::SetPerspectiveProjection(
            view.mRegionHandle, 2.0f * cam.mVfov / kDegrees, cam.mAspect, static_cast<float>(region->Width),
            static_cast<float>(region->Height), cam.mNear, cam.mFar);
    }
    view.mRenderMat = cam.mView;
    view.mViewProjMat = cam.mView * view.mProjMat;
    view.mRenderMatRef = Scene::Add_Matrix(&view.mRenderMat);
    view.mCullMat = cam.mView * cam.BuildProjMat(1.0f, 1.0f);
    view.mCullScisMat = cam.mView * cam.BuildProjMat(static_cast<float>(region->Width) / 4090.0f,
                                                     static_cast<float>(region->Height) / 4090.0f);
    cMatrix tiles[4];
    const std::uint32_t flags = region->m_dFlags;
    // Two tiles are laid out as 2 by 1 and four as 2 by 2. Only count matrices are written, so the
    // others keep their old contents.
    const int count = (flags & RegionFlags::RR_FLAG_AA2) != 0 ? 2 : ((flags & RegionFlags::RR_FLAG_AA4) != 0 ? 4 : 0);
    if (count != 0) {
        cam.BuildTiledProjMat(1.0f, 1.0f, 2, count / 2, tiles);
        for (int t = 0; t < count; ++t) {
            view.mCullTileMatrices[t] = cam.mView * tiles[t];
        }
    }
    // A camera whose half angle has half the default's tangent gets zoom 2; one wider than the
    // default would fall below 1 and gets 1.
    const float zoom = std::tan(cCamera::default_hfov) / std::tan(cam.mHfov);
    static_cast<void>(RenderRegionManager::SetZoom(view.mRegionHandle, zoom < 1.0f ? 1.0f : zoom));
    RenderRegionManager::SetActiveRenderRegion(view.mRegionHandle);
    RenderRegionManager::SetCulling_Params(view.mRegionHandle, view.mRenderMat, view.mCullMat, view.mCullScisMat,
                                           view.mCullTileMatrices);
}

cRenderViewPort* cRenderFrameWork::ViewPortCreate() {
    for (cRenderViewPort& port : mViewPorts) {
        if ((port.mFlags & cRenderViewPort::IN_USE) == 0) {
            // Reset clears mFlags, so the port is marked as used only afterwards. The pointer
            // leads into mViewPorts and is given back through ViewPortDestroy, not deleted.
            port.Reset();
            port.mFlags = cRenderViewPort::IN_USE;
            return &port;
        }
    }
    return nullptr;
}

void cRenderFrameWork::ViewPortDestroy(cRenderViewPort* port) {
    if (port != nullptr) {
        port->Reset();
        port->mFlags = 0;
    }
}

namespace ZTS {

cRenderFrameWorkBridge::cRenderFrameWorkBridge() {
    LinkMsg(iMsgRunningTick, nullptr, 0x8000);
    LinkMsg(iMsgRunningPostTick, nullptr, 0x8000);
    LinkMsg(iMsgPausedTick, nullptr, 0x8000);
    // The render message is the bridge's own, so it is registered before it is linked; the
    // destructor unlinks it before unregistering.
    RegisterMsg(mRenderMsgId, "iMsgDoRender", "ZtCamera*");
    LinkMsg(mRenderMsgId, nullptr, 0x8000);
}

cRenderFrameWorkBridge::~cRenderFrameWorkBridge() {
    UnLinkMsg(mRenderMsgId);
    UnRegisterMsg(mRenderMsgId);
    UnLinkMsg(iMsgRunningTick);
    UnLinkMsg(iMsgRunningPostTick);
    UnLinkMsg(iMsgPausedTick);
}

// The clocks are handed over before the work that follows them. A running tick moves the
// simulation on and draws nothing; drawing waits for the render message. Loading is served after
// running ticks and also during paused ones, so it goes on while the game is paused.
void cRenderFrameWorkBridge::HandleEvents(CMsg& msg) {
    using namespace KRELL::Clocks;
    cRenderFrameWork* frame = cRenderFrameWork::GetMe();
    if (mRenderMsgId.Is(msg)) {
        frame->RenderTimeHandler(m_Clocks[CLOCK_RENDER]);
        GAMERENDER->Update();
    } else if (iMsgRunningTick.Is(msg)) {
        frame->RenderTimeHandler(m_Clocks[CLOCK_RENDER]);
        frame->GameTimeHandler(m_Clocks[CLOCK_GAME_RENDER]);
        cModuleManager::GetMe()->SimUpdate(m_Clocks[CLOCK_GAME]);
    } else if (iMsgRunningPostTick.Is(msg) || iMsgPausedTick.Is(msg)) {
        cModuleManager::GetMe()->LoadUpdate(m_Clocks[CLOCK_GAME]);
    }
}

}  // namespace ZTS
