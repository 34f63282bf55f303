/*
 * Ties the streaming objects to the module's life cycle and to the frame. PreInit sets up the zone
 * manager, the stream, the queue, the slots and the asset manager, and PostDeInit releases those
 * that need it in reverse order. LoadUpdate runs the zone manager first, then the slots and their
 * group managers, and the queue after them, so a load queued early in the call is there when the
 * queue is processed.
 */
#include "assets/stream/sov_module.h"

#include "assets/manager/asset_manager.h"
#include "assets/stream/slot.h"
#include "assets/stream/sov_allocator.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/zone/zone_manager.h"
#include "foundation/threads/sync_task.h"
#include "framework/modules/render_scene.h"

namespace SOV {

namespace sov_module {

StreamQueueHandler gStreamQueueHandler;
SOVModule gSOVModule;

}  // namespace sov_module

SOVModule& GetSOVModule() {
    return sov_module::gSOVModule;
}

eCallResult SOVModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    ZoneManager::It().AppInit(allocator);
    Stream::AppInit(allocator);
    // The handler is reset before the stream manager is given its address.
    sov_module::gStreamQueueHandler.Reset();
    AsyncStreamManager::It().Reset(&sov_module::gStreamQueueHandler);
    GlobalSlotManager::It().Reset();
    gVoskAssetManager.Init(allocator);
    return eCALL_SUCCESS;
}

eCallResult SOVModule::PostDeInit() {
    gVoskAssetManager.DeInit();
    Stream::AppDeInit();
    ZoneManager::It().AppDeInit();
    return eCALL_SUCCESS;
}

eCallResult SOVModule::Init() {
    ZoneManager::It().Init();
    // Clear forgets the heap pointers without shutting the heaps down, so no buffer may still be
    // lent when Init runs.
    gSovAllocator.Clear();
    return eCALL_SUCCESS;
}

eCallResult SOVModule::DeInit() {
    ZoneManager::It().DeInit();
    return eCALL_SUCCESS;
}

eCallResult SOVModule::Flush() {
    ZoneManager::It().Flush();
    return eCALL_SUCCESS;
}

eCallResult SOVModule::LoadUpdate(const cTime& time) {
    ZoneManager& zones = ZoneManager::It();
    zones.DeferredDestruction();
    zones.Update(time);
    GlobalSlotManager& slots = GlobalSlotManager::It();
    // Counted before the slots run, so all updates below see the same new frame number.
    ++slots.mFrameCount;
    for (int id = 0; id < slots.mSlotNum; ++id) {
        slots.mSlotList[static_cast<std::size_t>(id)].Update();
    }
    for (int g = 0; g < slots.mSlotGroupNum; ++g) {
        iSlotGroupManager* manager = slots.mSlotGroupList[static_cast<std::size_t>(g)].mSlotGroupManager;
        if (manager != nullptr && manager->IsManagerInitialised()) {
            manager->Update();
        }
    }
    AsyncStreamManager::It().Process();
    SYNCTASK_run();
    return eCALL_SUCCESS;
}

eCallResult SOVModule::RenderUpdate(sRenderScene& scene, const cTime& time) {
    ZoneManager::It().RenderUpdate(scene, time);
    return eCALL_SUCCESS;
}

eCallResult SOVModule::Render(sRenderView& view, const cTime&) {
    // Views of other worlds report success without drawing any zone.
    if (view.mWorldIndex == 0) {
        ZoneManager::It().Render();
    }
    return eCALL_SUCCESS;
}

}  // namespace SOV
