/*
 * Computes the block at compile time and gives it to a start-up object as the value to copy; the
 * public reference is bound to that object's storage.
 */
#include "programs/startup/maximum_obj_data.h"

namespace {

constexpr cMaximumObjData MakeMaximumObjData() {
    cMaximumObjData values{};
    // With four-byte floats, byte 40 + 12 = 52 makes this element 13.
    values[MaximumObjDataLayout::kRotationW] = 1.0f;
    return values;
}

constexpr cMaximumObjData kMaximumObjData = MakeMaximumObjData();

}  // namespace

constinit StartUpObject<cMaximumObjData> MaximumObjDataStartUp{"MaximumObjData", &StartUpCopy<kMaximumObjData>};
constinit const cMaximumObjData& MaximumObjData = MaximumObjDataStartUp.Object();

namespace {
const StartUpFallback gMaximumObjDataOwnStartUp(MaximumObjDataStartUp);
}  // namespace
