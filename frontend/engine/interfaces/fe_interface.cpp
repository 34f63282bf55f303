/*
 * Joins the front-end engine to the game: it supplies package data, keeps render state per loaded
 * package, draws objects and feeds pad and pointer input back. Drawing runs on tables indexed by
 * render context. BeginPackageRendering fills entry 0 with the view, GenerateRenderContext builds
 * a group's entry from its parent's, and RenderObject reads the entry its object names, so a
 * parent has to be generated before its children. Texts drawn are recorded as they go and stay
 * listed until the next RenderUpdate.
 */
#include "frontend/engine/interfaces/fe_interface.h"

#include <algorithm>

#include "foundation/maths/matrix.h"
#include "framework/text/rundel_database.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_input.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_asset_manager.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "input/input_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

// A text's layout through its render context; a context turns or mirrors nothing the checks rely on.
FETextBounds TextOnScreen(const FETextBounds& b, const FEMatrix4& context) {
    const auto at = [&context](const float x, const float y) {
        FEVector3 out;
        FEMultMatrix(out, context, FEVector3{x, y, 0.0f});
        return out;
    };
    const FEVector3 topLeft = at(b.left, b.top);
    const FEVector3 bottomRight = at(b.right, b.bottom);
    const FEVector3 boxLeft = at(b.boxLeft, b.top);
    const FEVector3 boxRight = at(b.boxRight, b.top);
    // Starting from a copy keeps the fields that are not positions, such as drawn.
    FETextBounds out = b;
    // Min and max keep left below right and top below bottom even if a scale is negative. Only two
    // opposite corners are transformed, so the result would not enclose a rotated text.
    out.left = std::min(topLeft.x, bottomRight.x);
    out.right = std::max(topLeft.x, bottomRight.x);
    out.top = std::min(topLeft.y, bottomRight.y);
    out.bottom = std::max(topLeft.y, bottomRight.y);
    out.boxLeft = std::min(boxLeft.x, boxRight.x);
    out.boxRight = std::max(boxLeft.x, boxRight.x);
    return out;
}

constexpr char16_t kNotFound[] = u"NOTFOUND";
constexpr std::uint32_t kNoLabel = 0xFFFFFFFFu;

// The active region's virtual size in pixels, or 0 × 0 with none active.
void ActiveRegionSize(float& w, float& h) {
    w = 0.0f;
    h = 0.0f;
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        w = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
        h = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    }
}

// Clamp both to 0..255, multiply, divide by 255 rounding down.
std::int32_t Mix(const std::int32_t parent, const std::int32_t own) {
    // 255 leaves the other value as it is, and 128 with 128 gives 16384 / 255 = 64.
    return std::clamp(std::clamp(parent, 0, 255) * std::clamp(own, 0, 255) / 255, 0, 255);
}

}  // namespace

// The callback is a static member shared by all strings, so it is set once here and not per
// string.
FEInterface::FEInterface() {
    FEString::pLabelCallback = &FEInterface::LabelCallback;
}

FEInterface::~FEInterface() {
    // A callback that someone else has put in since is left alone.
    if (FEString::pLabelCallback == &FEInterface::LabelCallback) {
        FEString::pLabelCallback = nullptr;
    }
}

// The platform base comes up first and the package manager second; DeInit takes them down in the
// opposite order.
void FEInterface::Init(FEngine* engine) {
    cFEInterfacePlatform::Init();
    cFEPackageManager::Init(engine);
    for (std::int32_t i = 0; i < kPointers; ++i) {
        m_PlayerPointers[i].Init(i, m_PointerTexNames[i], nullptr);
    }
    // White is neutral in Mix, so groups directly under the view keep their own colour.
    // BeginPackageRendering does not set this entry, so it has to be done here.
    mRenderContextColour[0] = FEColor(255, 255, 255, 255);
    SetCurrentPointerToGeneric();
}

// Restarts only the pointers; package records and the package manager carry on untouched.
void FEInterface::Reinit() {
    for (std::int32_t i = 0; i < kPointers; ++i) {
        m_PlayerPointers[i].Deinit();
        m_PlayerPointers[i].Init(i, m_PointerTexNames[i], nullptr);
    }
}

void FEInterface::DeInit() {
    for (cVNGameScenePointer& pointer : m_PlayerPointers) {
        pointer.Deinit();
    }
    mPackageInfo.clear();
    cFEPackageManager::Destroy();
    cFEInterfacePlatform::DeInit();
}

const std::uint8_t* FEInterface::GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                                bool& release) {
    // The bytes stay with the asset manager, so the engine is told not to free them. A name that
    // is not found gives null and size 0.
    release = false;
    *block = nullptr;
    std::uint32_t found = 0;
    const void* data = cFEngAssetManager::mSingleton.FindPackage(name, &found);
    size = data != nullptr ? found : 0;
    return static_cast<const std::uint8_t*>(data);
}

void* FEInterface::StartPackageDataLoad(const char* name) {
    std::uint8_t* block = nullptr;
    std::size_t size = 0;
    bool release = false;
    // The data pointer itself serves as the load handle, so nothing is allocated and null means
    // the package is not there. The cast only drops const to fit the handle type.
    return const_cast<std::uint8_t*>(GetPackageData(name, &block, size, release));
}

std::uint8_t* FEInterface::DoPackageDataLoad(void* handle, std::size_t& size) {
    std::uint32_t found = 0;
    size = 0;
    // The handle is the asset's data: its size comes from the asset list.
    if (handle != nullptr && cFEngAssetManager::mSingleton.SizeOf(handle, &found)) {
        size = found;
    }
    return static_cast<std::uint8_t*>(handle);
}

void FEInterface::FinishPackageDataLoad(void* /*handle*/, bool& release) {
    release = false;
}

void FEInterface::PackageWasLoaded(FEPackage* package) {
    if (package == nullptr) {
        return;
    }
    // The record is made before the package manager is told, so GetRenderInfo already finds the
    // package during that call. Loading the same package again resets its record.
    mPackageInfo[package] = FEPackageRenderInfo{};
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->PackageWasLoaded(package);
        // The screen current once the package manager has seen the package.
        mPackageInfo[package].pScreen = cFEPackageManager::mInstance->mpCurrentScreen;
    }
}

bool FEInterface::PackageWillUnload(FEPackage* package) {
    if (package != nullptr) {
        // The objects are unloaded while the render record and the package manager's knowledge of
        // the package still exist; both go afterwards.
        FEngObjectUnloader unloader(this);
        package->ForAllObjects(unloader);
    }
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->PackageWillBeUnloaded(package);
    }
    // Records are keyed by address, so one left behind could be taken for a later package
    // allocated at the same place. Returning true lets the engine delete the package.
    mPackageInfo.erase(package);
    return true;
}

void FEInterface::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                      FEPackage* package) {
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->NotificationMessage(msg, object, param, package);
    }
}

void FEInterface::NotifySoundMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                     FEPackage* package) {
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->NotifySoundMessage(msg, object, param, package);
    }
}

FEPackageRenderInfo* FEInterface::GetRenderInfo(const FEPackage* package) {
    const auto it = mPackageInfo.find(package);
    return it != mPackageInfo.end() ? &it->second : nullptr;
}

// A package without a record falls back to context 0, the view.
std::uint32_t FEInterface::DefaultContext(const FEPackage* package) {
    const FEPackageRenderInfo* info = GetRenderInfo(package);
    return info != nullptr ? info->DefaultContext : 0;
}

std::uint8_t* FEInterface::AddToDisplayList(const FEMatrix4& m) {
    cMatrix matrix;
    matrix.xa = cVector(m.m11, m.m12, m.m13, m.m14);
    matrix.ya = cVector(m.m21, m.m22, m.m23, m.m24);
    matrix.za = cVector(m.m31, m.m32, m.m33, m.m34);
    matrix.wa = cVector(m.m41, m.m42, m.m43, m.m44);
    // The returned reference is kept beside the context's matrix and handed to the drawing calls,
    // so the two tables must be updated together.
    return Scene::Add_Matrix(&matrix);
}

void FEInterface::BeginPackageRendering(FEPackage* /*package*/) {
    float regionW = 0.0f;
    float regionH = 0.0f;
    ActiveRegionSize(regionW, regionH);
    float screenW = 0.0f;
    float screenH = 0.0f;
    DetermineFEngScreenDimensions(&screenW, &screenH, false);
    // Maps front-end units, with their origin in the middle, to region pixels from the corner. For
    // a 1280 × 720 region and a 640 × 480 screen the scale is 2 and 1.5 and the shift 640 and 360,
    // so (-320, -240) lands on (0, 0). GetMouseInfo does the reverse.
    mRenderContexts[0] = FEThen(FEScaleMatrix(regionW / screenW, regionH / screenH, 1.0f),
                                FETranslationMatrix(regionW / 2.0f, regionH / 2.0f, 0.0f));
    mRenderContextMatRef[0] = AddToDisplayList(mRenderContexts[0]);
    mRenderContextVisible[0] = true;
}

void FEInterface::GenerateRenderContext(const std::uint16_t c, FEObject* group, FEPackage* package) {
    // Context 0 is the view; numbers past the tables (groups beyond the 127th of a frame) are skipped.
    if (c == 0 || c >= kContexts || group == nullptr) {
        return;
    }
    float screenW = 0.0f;
    float screenH = 0.0f;
    const bool wide = DetermineFEngScreenDimensions(&screenW, &screenH, false);
    float posX = 0.0f;
    float posY = 0.0f;
    AdjustPositionsDueToDocking(*group, group->Flags, screenW, screenH, wide, &posX, &posY);
    const FEVector3 size = group->GetSize();
    const FEVector3 pivot = group->GetPivot();
    // A group's size is used as a scale. It is applied before the pivot is taken off, so the pivot
    // counts in scaled units: with size 2, pivot 10 and position 100, local x 5 becomes 10, then
    // 0, is unmoved by the rotation, and ends at 110.
    FEMatrix4 m = FEScaleMatrix(size.x, size.y, 1.0f);
    m = FEThen(m, FETranslationMatrix(-pivot.x, -pivot.y, 0.0f));
    // The conjugate of a unit quaternion is the opposite turn; leaving it out would spin groups
    // the wrong way.
    m = FEThen(m, Conjugate(group->GetRotation()).GetMatrix());
    m = FEThen(m, FETranslationMatrix(pivot.x + posX, pivot.y + posY, 0.0f));
    // A group with no context of its own hangs under the package's default, which is how a hosted
    // package follows its host.
    std::uint32_t parent = group->RenderContext != 0 ? group->RenderContext : DefaultContext(package);
    // A parent outside the tables is replaced by the view, whereas RenderObject skips an object
    // with such a number.
    if (parent >= kContexts) {
        parent = 0;
    }
    // The group's own transform applies first and the parent's after it, so moving a parent
    // carries its children along.
    mRenderContexts[c] = FEThen(m, mRenderContexts[parent]);
    mRenderContextMatRef[c] = AddToDisplayList(mRenderContexts[c]);

    const FEColor& from = mRenderContextColour[parent];
    const FEColor own = group->GetColor();
    const FEColor mixed(Mix(from.b, own.b), Mix(from.g, own.g), Mix(from.r, own.r), Mix(from.a, own.a));
    // If red, green or blue mixes to 0, the parent's colour is taken whole, alpha included. Under
    // a white parent a group of r 200, g 0, b 0, a 128 passes on plain white at alpha 255.
    mRenderContextColour[c] = (mixed.r == 0 || mixed.g == 0 || mixed.b == 0) ? from : mixed;
    mRenderContextVisible[c] = mRenderContextVisible[parent];
}

bool FEInterface::GetContextTransform(const std::uint32_t context, FEMatrix4& matrix) {
    // Any number within the table succeeds; one not generated this frame gives the matrix left
    // there earlier.
    if (context >= kContexts) {
        return false;
    }
    matrix = mRenderContexts[context];
    return true;
}

void FEInterface::GetViewTransformation(FEMatrix4* matrix) {
    if (matrix != nullptr) {
        // Identity, since the screen scale and centring already sit in context 0 and reach the
        // other contexts through their parents.
        matrix->Identify();
    }
}

void FEInterface::RenderObject(FEObject* object, FEPackage* package) {
    if (object == nullptr) {
        return;
    }
    const std::uint32_t c = object->RenderContext != 0 ? object->RenderContext : DefaultContext(package);
    if (c >= kContexts) {
        return;
    }
    // An image with UserParam set stands for a hosted package and draws nothing itself. It passes
    // its context on: if the host is in context 5, the hosted package's objects and groups with
    // context 0 use 5. The host must be handled before the hosted package's groups are generated
    // for them to pick this up.
    if (object->Type == FE_Image && object->UserParam != 0) {
        // A handle of another kind gives a null package, for which PackageWasLoaded stores no
        // record, so the lookup fails harmlessly.
        FEPackageRenderInfo* hosted = GetRenderInfo(Handles().Package(object->Handle));
        if (hosted != nullptr) {
            hosted->DefaultContext = c;
        }
        return;
    }
    if (!mRenderContextVisible[c]) {
        return;
    }
    switch (object->Type) {
        case FE_Image:
            RenderImage(static_cast<FEImage*>(object), mRenderContexts[c], mRenderContextMatRef[c],
                        mRenderContextColour[c]);
            break;
        case FE_String: {
            auto* string = static_cast<FEString*>(object);
            FETextBounds b;
            RenderString(string, mRenderContextMatRef[c], mRenderContextColour[c], &b);
            // The words drawn, which a table loaded after the package was read may give a label.
            const char16_t* const shown = ShownText(*string);
            if (b.drawn && shown[0] != 0) {
                // This is null for a text off the screen, which then skips the measuring in other
                // languages too.
                FEDrawnText* drawn = RecordText(package, shown, b, mRenderContexts[c]);
                // A text its screen shrinks to fit would be shrunk the same in any language.
                if (drawn != nullptr && mOtherLanguages && !string->FitsByScale) {
                    for (auto& [language, text] : mOtherLanguages(drawn->text)) {
                        // Each translation is measured with the same string object and matrix as
                        // the drawn one, so the bounds can be compared. It must be measured before
                        // the text is moved into the record.
                        const FETextBounds other = MeasureString(string, text.c_str(), mRenderContextMatRef[c]);
                        drawn->others.push_back({language, std::move(text), TextOnScreen(other, mRenderContexts[c])});
                    }
                }
            }
            break;
        }
        case FE_Effect:
            RenderEffect(static_cast<FEEffect*>(object), mRenderContexts[c]);
            break;
        default:
            break;  // animated images and the other kinds are not drawn here
    }
}

void FEInterface::CopyImageHandle(FEImage* dst, const FEImage* src) {
    if (src != nullptr) {
        CopyHandleToImage(dst, src->Handle);
    }
}

FEDrawnText* FEInterface::RecordText(const FEPackage* package, const char16_t* text, const FETextBounds& b,
                                     const FEMatrix4& context) {
    const FETextBounds screen = TextOnScreen(b, context);
    // The test needs screen positions, so the bounds go through the context first; the recorded
    // copy holds those positions and not the local ones.
    if (!ImageShows(FEVector3{screen.left, screen.top, 0.0f}, FEVector3{screen.right, screen.bottom, 0.0f},
                    ScreenRenderWidth(), ScreenRenderHeight())) {
        return nullptr;  // off the screen (a layout parked aside) nobody sees it
    }
    mDrawnTexts.push_back(FEDrawnText{package, text, screen, {}});
    // The pointer reaches into the vector, so it is good only until the next text is recorded or
    // RenderUpdate clears the list.
    return &mDrawnTexts.back();
}

void FEInterface::RenderUpdate() {
    mDrawnTexts.clear();
    for (cVNGameScenePointer& pointer : m_PlayerPointers) {
        pointer.RenderUpdate();
    }
}

// Packs the menu input into bits: up and right together give 0x1 | 0x8 = 0x9. A direction only
// marks d-pad mode as pending; GetMouseInfo decides when it takes effect.
std::uint32_t FEInterface::GetJoyPadMask(const std::uint8_t controller) {
    const sLocalMenuInput& in = InputManager::GetControllerMenuInput(controller);
    std::uint32_t mask = 0;
    mask |= in.UpState ? 0x1u : 0u;
    mask |= in.DownState ? 0x2u : 0u;
    mask |= in.LeftState ? 0x4u : 0u;
    mask |= in.RightState ? 0x8u : 0u;
    mask |= in.BackState ? 0x20u : 0u;
    mask |= in.StartState ? 0x40u : 0u;
    if ((mask & 0xFu) != 0) {
        m_bDpadModeActivePending = true;
    }
    return mask;
}

// The first enabled pointer among the controller's players fills info and ends the search. With
// none enabled, or no active region, info is left as the caller passed it.
void FEInterface::GetMouseInfo(FEMouseInfo& info, const std::uint32_t controller) {
    float regionW = 0.0f;
    float regionH = 0.0f;
    ActiveRegionSize(regionW, regionH);
    std::int32_t players[InputManager::kPlayers] = {};
    const std::int32_t count = std::min(
        InputManager::GetPlayerIndicesFromControllerIndex(static_cast<std::int32_t>(controller), players), kPointers);
    for (std::int32_t i = 0; i < count; ++i) {
        cVNGameScenePointer* pointer = GetPointer(players[i]);
        if (pointer == nullptr) {
            continue;
        }
        // The update comes before the enabled test, so a disabled pointer met on the way is still
        // updated.
        pointer->Update();
        // An empty region is turned away here because its size is a divisor below.
        if (!pointer->mEnabled || regionW <= 0.0f || regionH <= 0.0f) {
            continue;
        }
        const cVector& at = pointer->GetPosition();
        float screenW = 0.0f;
        float screenH = 0.0f;
        DetermineFEngScreenDimensions(&screenW, &screenH, false);
        // Pixels from the corner become units from the centre: with a region 1280 wide and a
        // screen 640 wide, x 960 gives 320 / 640 * 320 = 160.
        const float x = (at.x - regionW / 2.0f) / (regionW / 2.0f) * (screenW / 2.0f);
        const float y = (at.y - regionH / 2.0f) / (regionH / 2.0f) * (screenH / 2.0f);
        // The fraction is cut towards zero, while the movement test below compares the full
        // values.
        info.XPos = static_cast<std::int16_t>(static_cast<std::int32_t>(x));
        info.YPos = static_cast<std::int16_t>(static_cast<std::int32_t>(y));
        info.ButtonMask = 0;
        const bool moved = x != mLastPointerX || y != mLastPointerY;
        mLastPointerX = x;
        mLastPointerY = y;
        // A pending d-pad press takes over only once the pointer rests or has left the screen;
        // while it keeps moving, the request stays pending.
        if ((pointer->IsOffScreen() || !moved) && m_bDpadModeActivePending) {
            m_bDpadModeActive = true;
            m_bDpadModeActivePending = false;
        }
        return;
    }
}

bool FEInterface::IsMouseEnabled(const std::uint32_t controller) const {
    std::int32_t players[InputManager::kPlayers] = {};
    const std::int32_t count =
        InputManager::GetPlayerIndicesFromControllerIndex(static_cast<std::int32_t>(controller), players);
    for (std::int32_t i = 0; i < std::min(count, kPointers); ++i) {
        // The player index is checked by hand because GetPointer is not const and cannot be called
        // from here.
        if (players[i] >= 0 && players[i] < kPointers && m_PlayerPointers[players[i]].mEnabled) {
            return true;
        }
    }
    return false;
}

bool FEInterface::IsMouseLeftBtnDown(const std::uint32_t controller) {
    std::int32_t players[InputManager::kPlayers] = {};
    const std::int32_t count =
        InputManager::GetPlayerIndicesFromControllerIndex(static_cast<std::int32_t>(controller), players);
    for (std::int32_t i = 0; i < std::min(count, kPointers); ++i) {
        const cVNGameScenePointer* pointer = GetPointer(players[i]);
        if (pointer != nullptr && pointer->GetButtonPressed()) {
            return true;
        }
    }
    return false;
}

bool FEInterface::MultiplePointersActive() {
    // Counts over all pointers, whichever controller they belong to.
    return std::count_if(m_PlayerPointers.begin(), m_PlayerPointers.end(),
                         [](const cVNGameScenePointer& p) { return p.mEnabled; }) >= 2;
}

void FEInterface::DrawMousePointer(FEMouse& /*mouse*/, const std::uint32_t controller) {
    std::int32_t players[InputManager::kPlayers] = {};
    const std::int32_t count = std::min(
        InputManager::GetPlayerIndicesFromControllerIndex(static_cast<std::int32_t>(controller), players), kPointers);
    for (std::int32_t i = 0; i < count; ++i) {
        if (const cVNGameScenePointer* pointer = GetPointer(players[i])) {
            pointer->Render();
        }
    }
}

void FEInterface::SetDpadModeActive(const bool active) {
    m_bDpadModeActive = active;
    // Dropping the pending request keeps an earlier press from switching the mode back on at the
    // next GetMouseInfo.
    m_bDpadModeActivePending = false;
}

cVNGameScenePointer* FEInterface::GetPointer(const long idx) {
    // As an unsigned value a negative index becomes very large, so one comparison rejects both
    // ends: -1 gives null just as kPointers does.
    return static_cast<unsigned long>(idx) < static_cast<unsigned long>(kPointers) ? &m_PlayerPointers[idx] : nullptr;
}

bool FEInterface::GetPointerEnabled(const long idx) {
    const cVNGameScenePointer* pointer = GetPointer(idx);
    return pointer != nullptr && pointer->mEnabled;
}

void FEInterface::SetPointerEnabled(const long idx, const bool enabled) {
    cVNGameScenePointer* pointer = GetPointer(idx);
    // Enable runs only on a real change, so repeating a call has no effect.
    if (pointer != nullptr && pointer->mEnabled != enabled) {
        pointer->Enable(enabled);
    }
}

void FEInterface::SetCurrentPointerEnabled(const bool enabled) {
    SetPointerEnabled(m_CurrentPointerIdx, enabled);
}

void FEInterface::SetCurrentPointerToGeneric() {
    // The old pointer is switched off before the index changes, as afterwards nothing here would
    // still refer to it. The newly chosen pointer is not switched on.
    SetCurrentPointerEnabled(false);
    m_CurrentPointerIdx = 0;
}

void FEInterface::SetCurrentPointerToPlayer(const long idx) {
    SetCurrentPointerEnabled(false);
    // The index is stored unchecked; GetPointer tests it on use, so one out of range makes later
    // enable calls do nothing.
    m_CurrentPointerIdx = idx;
}

// Fills a string's text from its label hash and marks it resolved whether or not the lookup
// succeeds.
void FEInterface::LabelCallback(FEString* string) {
    if (string == nullptr) {
        return;
    }
    // Static, so the hash is worked out only on the first call that gets here.
    static const std::uint32_t kUnlocalised = KRELL::TxData::GetLocalizedStringHash("UNLOCALIZED_TEXT");
    const char16_t* text = KRELL::gRundelDataBase.GetLocalizedString(static_cast<std::int32_t>(string->LabelHash),
                                                                     KRELL::CRundelDataBase::g_pFrontend);
    string->Flags |= kLabelResolvedFlag;
    if (text != nullptr) {
        string->string = text;
        string->Format |= kLocalisedFormat;
        return;
    }
    // Strings marked as unlocalised or without a label keep the text they have; any other label
    // missing from the table shows the not-found text.
    if (string->LabelHash != kUnlocalised && string->LabelHash != kNoLabel) {
        string->string = kNotFound;
    }
    // Clearing the bit matters when a string that was localised before is looked up again and
    // fails.
    string->Format &= ~kLocalisedFormat;
}
