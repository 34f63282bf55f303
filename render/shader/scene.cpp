#include "render/shader/scene.h"

bool Scene::Begin() {
    if (!rendering_enabled) {
        return false;
    }
    ++s_Counters.begun;
    s_Counters.inFrame = true;
    return true;
}

void Scene::End(bool) {
    ++s_Counters.ended;
    s_Counters.inFrame = false;
}

void Scene::WaitRender(bool) { ++s_Counters.waits; }

void Scene::SetMaxDisplayRate(bool enable, int rate) {
    MaxDisplayRate_Enable = enable;
    MaxDisplayRate = rate;
}

void Scene::AddResolvePrimitive(std::int16_t) { ++s_Counters.resolvePrimitives; }
