// The render pass: running packages from the bottom of the stack up, their visible objects collected per
// priority level, sorted by depth and handed to the game to draw.
#include <cstring>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

// Draws what has been collected for one priority level and empties the sorter for the next. It
// uses pInterface without a test, which Render's early return makes possible. An empty sorter
// causes no call to the game.
void FEngine::FlushSorter() {
    if (Sorter.Count() > 0) {
        Sorter.SortObjects();
        pInterface->RenderObjectList(Sorter.Entries(), Sorter.Count());
    }
    Sorter.Clear();
}

void FEngine::Render() {
    if (pInterface == nullptr) {
        return;
    }
    FEMatrix4 view;
    pInterface->GetViewTransformation(&view);
    const FEMatrix4 identity;
    uGroupContext = 0;
    Sorter.Clear();
    // The sorter is empty at this point, so the starting value has no effect on what is drawn.
    std::int32_t level = -1;
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
        // Neighbouring packages of equal priority share one batch and are depth-sorted together.
        // Priorities 0, 0, 1 give two batches, the second drawn after the first whatever the
        // depths.
        if (p->Priority != level) {
            FlushSorter();
            level = p->Priority;
        }
        // This pair brackets the collecting of a package's objects. The drawing happens in
        // FlushSorter, outside the pair.
        pInterface->BeginPackageRendering(p);
        for (auto* o = static_cast<FEObject*>(p->Objects.GetHead()); o != nullptr; o = o->GetNext()) {
            if (o->Type == FE_Group) {
                RenderGroup(o, identity, view, 0, p);
            } else {
                RenderObject(o, view, 0, p);
            }
        }
        pInterface->EndPackageRendering(p);
    }
    // The last level has no following package to set off its flush.
    FlushSorter();
    for (std::uint32_t i = 0; i < NumMice; ++i) {
        pInterface->DrawMousePointer(Mouse[i], i);
    }
    // Update reads this to choose the dirty flags that packages hold, then clears it.
    bRenderedRecently = bExecuting;
}

// Puts one object in the sorter, keyed by its depth after the matrix. Context 0 means that it is
// in no group.
void FEngine::RenderObject(FEObject* object, const FEMatrix4& matrix, const std::uint16_t context, FEPackage* package) {
    if (object->GetColor().a == 0 || !pInterface->IsFEObjectVisible(object)) {
        return;
    }
    const FEVector3 pivot = object->GetPivot();
    const FEVector3 position = object->GetPosition();
    FEVector3 at;
    FEMultMatrix(at, matrix, FEVector3{pivot.x + position.x, pivot.y + position.y, pivot.z + position.z});
    object->RenderContext = context;
    // Objects at or behind the viewer are left out. The key needs this too, since negative floats
    // would sort backwards: 1.0 is 0x3F800000 and 2.0 is 0x40000000, in the right order.
    if (at.z > 0.0f) {
        std::uint32_t key = 0;
        std::memcpy(&key, &at.z, sizeof(key));  // positive floats order like their bit patterns
        if (!Sorter.Add(object, key, package)) {
            OSReport("front end: more than 1024 objects at one priority; object 0x%08X not drawn\n", object->NameHash);
        }
    }
}

// Works out a group's matrix and passes it down to its children. The group itself is not sorted or
// drawn, and skipping it skips everything inside.
void FEngine::RenderGroup(FEObject* group, const FEMatrix4& parentMatrix, const FEMatrix4& viewMatrix,
                          const std::uint16_t context, FEPackage* package) {
    if ((group->Flags & FEObjFlags::kHidden) != 0 || group->GetColor().a == 0 ||
        !pInterface->IsFEObjectVisible(group)) {
        return;
    }
    FEMatrix4 local = group->GetRotation().GetMatrix();
    const FEVector3 pivot = group->GetPivot();
    const FEVector3 position = group->GetPosition();
    FEVector3 moved;
    // Rotates about the pivot: move the pivot to the origin, rotate, move back, then add the
    // position. With pivot (10, 0, 0) and a half turn about z, moved.x is 10 and m41 is 20 plus
    // position.x, so the pivot itself lands on -10 + 20 = 10 and stays put.
    FEMultMatrix(moved, local, FEVector3{-pivot.x, -pivot.y, -pivot.z});
    local.m41 = moved.x + pivot.x + position.x;
    local.m42 = moved.y + pivot.y + position.y;
    local.m43 = moved.z + pivot.z + position.z;
    FEMatrix4 groupMatrix;
    // Kept without the view, because nested groups build on it. The view enters through
    // drawMatrix, so it is applied once however deep the nesting goes.
    FEMultMatrix(groupMatrix, local, parentMatrix);
    FEMatrix4 drawMatrix;
    FEMultMatrix(drawMatrix, groupMatrix, viewMatrix);
    // Numbers start at 1 in every render. A top-level group records context 0 and gives its
    // children 1; a group nested first in it records 1 and gives out 2. A parent's context is thus
    // generated before those of its nested groups.
    const std::uint16_t own = ++uGroupContext;
    group->RenderContext = context;
    pInterface->GenerateRenderContext(own, group, package);
    for (FEObject* child = static_cast<FEGroup*>(group)->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        if (child->Type == FE_Group) {
            RenderGroup(child, groupMatrix, viewMatrix, own, package);
        } else {
            RenderObject(child, drawMatrix, own, package);
        }
    }
}
