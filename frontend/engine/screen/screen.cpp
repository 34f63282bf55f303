/*
 * Runs one step and one draw of the current screen, with the shared overlay objects fitted around
 * it. A step updates the movie player, lets the overlay layers hold the screen back, then
 * activates the implementation if needed and processes it. A draw alternates between the
 * implementation's two layers and the two overlay layers. Both work through gSharedObjects, whose
 * static lists must be filled before PostInitialise, since that call initialises whatever they
 * hold at that moment.
 */
#include "frontend/engine/screen/screen.h"

#include <cstddef>
#include <cstring>

#include "framework/movie/movie_player_controller.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace FE {

namespace {

// An index outside 0 to kMaxRegions - 1 gives null, so each caller has its own answer for having
// no region.
const RenderRegion* ActiveRegion() {
    const long active = RenderRegionManager::active_RenderRegion;
    return active >= 0 && active < RenderRegionManager::kMaxRegions ? &RenderRegionManager::RenderRegionList[active]
                                                                    : nullptr;
}

}  // namespace

DefaultScreenImplmentation gDefaultScreenImp;
SharedObjects gSharedObjects;

int IScreenImplementation::Activate(Screen* /*screen*/) {
    // The counter starts at -1, so the first activation makes it 0.
    ++ms_ScreenActivationIndex;
    return 1;
}

int IScreenImplementation::Process(Screen* screen) {
    return screen != nullptr && screen->IsActive() ? 1 : 0;
}

int IScreenImplementation::RenderLayer0(Screen* screen) {
    return screen != nullptr && screen->IsActive() ? 1 : 0;
}

int IScreenImplementation::RenderLayer1(Screen* screen) {
    return screen != nullptr && screen->IsActive() ? 1 : 0;
}

// The debug font's material and font come with the render framework's fonts; the overlays start here.
int IScreenImplementation::PostInitialise() {
    gSharedObjects.Initialise();
    return 1;
}

int DefaultScreenImplmentation::Activate(Screen* screen) {
    (void)IScreenImplementation::Activate(screen);
    return 1;
}

int DefaultScreenImplmentation::Process(Screen* screen) {
    return IScreenImplementation::Process(screen) != 0 ? 1 : 0;
}

int DefaultScreenImplmentation::RenderLayer0(Screen* screen) {
    return IScreenImplementation::RenderLayer0(screen) != 0 ? 1 : 0;
}

void Screen::ReadRegionSize() {
    // Without an active region the last known size stays, which is 0 by 0 for a screen that has
    // never read one.
    if (const RenderRegion* region = ActiveRegion()) {
        m_ScreenWidth = static_cast<float>(region->VirtualWidth);
        m_ScreenHeight = static_cast<float>(region->VirtualHeight);
    }
}

void Screen::Initialise(const ScreenImplementationAssignment* row) {
    if (row == nullptr) {
        return;
    }
    // The strict comparison leaves room for the terminator: 31 characters fit the name, 7 the type
    // name. A screen whose name is too long is still set up, but AddFlow cannot find it by that
    // name.
    if (row->m_ScreenName != nullptr && std::strlen(row->m_ScreenName) < kNameSize) {
        std::strcpy(m_Name, row->m_ScreenName);
    }
    if (row->m_pImpTypeName != nullptr && std::strlen(row->m_pImpTypeName) < kTypeNameSize) {
        std::strcpy(m_pImpTypeName, row->m_pImpTypeName);
    }
    m_pImplementation = row->m_pScreenImplementation;
    ReadRegionSize();
}

void Screen::Process() {
    if (auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr()) {
        movies->Update();
    }
    // The || stops at the first false, so when layer 0 holds the screen back, layer 1 is not
    // processed in this step either.
    if (!gSharedObjects.ProcessObjects(this, 0) || !gSharedObjects.ProcessObjects(this, 1)) {
        return;
    }
    if (m_pImplementation == nullptr) {
        return;
    }
    // Activation is tried again in each step that gets here until the implementation returns
    // non-zero. The size is read first so that Activate sees the current region, and IsActive() is
    // still false while Activate runs.
    if (!m_bActive) {
        ReadRegionSize();
        m_bActive = m_pImplementation->Activate(this) != 0;
    }
    (void)m_pImplementation->Process(this);
}

void Screen::Render() {
    if (auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr()) {
        movies->RenderUpdate();
    }
    Screen* current = m_spCurrentScreen;
    // Without a current screen or an implementation the overlays are still drawn, so their Render
    // must accept a null screen.
    IScreenImplementation* imp = current != nullptr ? current->m_pImplementation : nullptr;
    if (imp != nullptr) {
        (void)imp->RenderLayer0(current);
    }
    gSharedObjects.RenderObjects(current, 0);
    if (imp != nullptr) {
        (void)imp->RenderLayer1(current);
    }
    gSharedObjects.RenderObjects(current, 1);
}

float Screen::MapToScreenX(const float x) {
    const RenderRegion* region = ActiveRegion();
    // With a virtual width of 640, an x of 50 gives 320; without a region the result is 0.
    return region != nullptr ? x * static_cast<float>(region->VirtualWidth) / 100.0f : 0.0f;
}

float Screen::MapToScreenY(const float y) {
    const RenderRegion* region = ActiveRegion();
    return region != nullptr ? y * static_cast<float>(region->VirtualHeight) / 100.0f : 0.0f;
}

void SharedObjects::Initialise() {
    for (const int layer : {0, 1}) {
        for (ISharedObject* object : Layer(layer)) {
            if (object == nullptr) {
                break;
            }
            object->Initialise();
        }
    }
}

void SharedObjects::DeInitialise() {
    // Layer 1 goes first and each list runs backwards, so an object goes down before those
    // initialised ahead of it.
    for (const int layer : {1, 0}) {
        const List& list = Layer(layer);
        std::size_t count = 0;
        // The size test comes before the element is read, so a full list of 24 needs no null at
        // its end.
        while (count < list.size() && list[count] != nullptr) {
            ++count;
        }
        while (count-- > 0) {
            list[count]->DeInitialise();
        }
    }
}

bool SharedObjects::ProcessObjects(Screen* screen, const int layer) {
    bool goOn = true;
    for (ISharedObject* object : Layer(layer)) {
        if (object == nullptr) {
            break;
        }
        // A super modal object shuts out the others in both layers. If it sits in layer 1, layer 0
        // processes nothing and returns true, which is what lets Screen::Process reach layer 1,
        // where the object runs and stops the step.
        if (m_SuperModalInstance != nullptr) {
            if (object == m_SuperModalInstance) {
                (void)object->Process(screen, layer);
                goOn = false;
            }
            continue;
        }
        // A modal object stops the screen whatever its Process returns, but the other overlays are
        // still processed.
        if (object == m_ModalInstance) {
            (void)object->Process(screen, layer);
            goOn = false;
            continue;
        }
        // A zero is remembered rather than ending the loop, so the later objects of this layer
        // still get their step.
        if (object->Process(screen, layer) == 0) {
            goOn = false;
        }
    }
    return goOn;
}

void SharedObjects::RenderObjects(Screen* screen, const int layer) {
    if (!m_bOSDRenderable) {
        return;
    }
    for (ISharedObject* object : Layer(layer)) {
        if (object == nullptr) {
            break;
        }
        if (m_bGameOSDHidden && (object == m_pSubtitles || object == m_pPrompts)) {
            continue;
        }
        object->Render(screen, layer);
    }
}

}  // namespace FE
