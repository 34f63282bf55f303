#include "game/minigames/base/minigame_component.h"

void cMiniGameComponent::AddComponent(cMiniGameComponent* component) {
    cMiniGameComponent* last = this;
    while (last->mpNextComponent != nullptr) {
        last = last->mpNextComponent;
    }
    last->mpNextComponent = component;
}

void cMiniGameComponent::RemoveComponent(cMiniGameComponent* component) {
    for (cMiniGameComponent* node = this; node->mpNextComponent != nullptr; node = node->mpNextComponent) {
        if (node->mpNextComponent == component) {
            node->mpNextComponent = component->mpNextComponent;
            return;
        }
    }
}
