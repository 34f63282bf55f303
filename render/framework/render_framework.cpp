#include "render/framework/render_framework.h"

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/named_new.h"
#include "framework/clocks/clocks.h"
#include "framework/loop/loop_messages.h"
#include "framework/modules/module_manager.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/memory/resources.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace {

struct GameRenderInstaller {
    GameRenderInstaller() { GAMERENDER = cRenderFrameWork::GetMe(); }
};
GameRenderInstaller gGameRenderInstaller;

}  // namespace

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
    EngineInit();
    LayerManager::Init();
    // The modules' PreInit takes the game heap for now: the stream module's buffers alone are larger than
    // the first render heap, which the modules are handed once the frame's start-up is complete.
    cModuleManager::GetMe()->PreInit(KRELL::GlobalAllocator::GetSingleton());
    mpViewPortMain = ViewPortCreate();
    if (mpViewPortMain != nullptr) {
        mpViewPortMain->mViewType = RENDERVIEW_FULL;
    }
    const float aspect = Screen::m_TVAspectType == eTVASPECT_16_9 ? 16.0f / 9.0f : 4.0f / 3.0f;
    mDisplayAspect = aspect;
    mRenderAspect = aspect;
}

void cRenderFrameWork::EngineInit() {
    PlatformResource::SetCurrentContext(0);
    cHeapManager* heaps = cHeapManager::GetMe();
    KRELL::LocalAllocator* first = heaps->GetHeap(0);
    KRELL::LocalAllocator* second = heaps->GetHeap(1);
    // The second heap keeps this much beside the display lists.
    constexpr std::uint32_t kSceneHeapReserve = 0x280400;
    const std::uint32_t secondSize = heaps->GetHeapSize(1);
    if (second == nullptr || secondSize <= kSceneHeapReserve ||
        !Scene::Init(first, second, secondSize - kSceneHeapReserve, 2)) {
        PlatformTrace("cRenderFrameWork::EngineInit - the scene could not start\n");
    }
    // The texture manager starts empty: its records live in the host's heap and need no start-up.
    EngineMaterialManager::Init(first);
    SetColourScale(cVector(1.0f, 1.0f, 1.0f, 1.0f));
}

void cRenderFrameWork::AppDeInit() {
    cModuleManager::GetMe()->PostDeInit();
    EngineMaterialManager::Close();
    Scene::Close();
    ViewPortDestroy(mpViewPortMain);
    mpViewPortMain = nullptr;
}

void cRenderFrameWork::GameInit() {
    cModuleManager::GetMe()->Init();
    mZTS_RenderFrameWorkBridge = new ("RFW::GameInit::Bridge") ZTS::cRenderFrameWorkBridge;
}

void cRenderFrameWork::GameDeInit() {
    cModuleManager::GetMe()->DeInit();
    delete mZTS_RenderFrameWorkBridge;
    mZTS_RenderFrameWorkBridge = nullptr;
}

void cRenderFrameWork::Update() {
    GameTimeHandler(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME_RENDER]);
    if (!mbLoading) {
        ViewPortsUpdate();
        cModuleManager* manager = cModuleManager::GetMe();
        manager->RenderUpdate(mRenderScene, mGameTime);
        for (auto i = static_cast<std::int32_t>(mRenderScene.mViewCount) - 1; i >= 0; --i) {
            sRenderView& view = mRenderScene.mViews[i];
            RenderRegionManager::SetActiveRenderRegion(view.mRegionHandle);
            manager->Render(view, mGameTime);
        }
    }
    cLights::Singleton.has_changed = false;  // light changes are picked up once a frame
}

void cRenderFrameWork::ViewPortsUpdate() {
    mRenderScene.mViewCount = 0;
    for (int i = 0; i < kViewPorts && mRenderScene.mViewCount < static_cast<std::uint32_t>(sRenderScene::kMaxViews);
         ++i) {
        const cRenderViewPort& port = mViewPorts[i];
        if ((port.mFlags & cRenderViewPort::IN_USE) == 0 || (port.mFlags & cRenderViewPort::SUSPENDED) != 0) {
            continue;
        }
        sRenderView& view = mRenderScene.mViews[mRenderScene.mViewCount];
        view.mTime = KRELL::Clocks::m_Clocks[i == 0 ? KRELL::Clocks::CLOCK_GAME_RENDER : KRELL::Clocks::CLOCK_RENDER];
        view.mRegionHandle = RenderRegionManager::active_RenderRegion;
        view.mViewType = port.mViewType;
        view.mViewID = port.mViewID;
        view.mWorldIndex = port.mWorldIndex;
        ++mRenderScene.mViewCount;
    }
}

cRenderViewPort* cRenderFrameWork::ViewPortCreate() {
    for (cRenderViewPort& port : mViewPorts) {
        if ((port.mFlags & cRenderViewPort::IN_USE) == 0) {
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
