/*
 * While tracing is on, writes a report line the first time a node type plays under a tree root and
 * the first time a locator is placed. AnimTrace_EnterTree sets the root that later
 * AnimTrace_NodePlayed calls are counted under, so it has to run before a tree's nodes are
 * reported. Both kinds of report share one set of what has been written, which is emptied when
 * tracing goes from off to on.
 */
#include "animation/qrt_runtime/anim_trace.h"

#include <iterator>
#include <set>
#include <utility>

#include "animation/anim_view_info.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/character_states.h"
#include "platform/os/os_report.h"

namespace QV::QRT {
namespace {

// By node type, as the dispatch tables order them.
constexpr const char* kNodeNames[] = {"Motion",         "Transition",
                                      "Sequence",       "RandomSelect",
                                      "Reverse",        "VariableBlend",
                                      "VariableSelect", "Blend",
                                      "FrameRate",      "FrameRange",
                                      "ScaleGMTrans",   "EventCheck",
                                      "Stitch",         "Add",
                                      "Subtract",       "Scale",
                                      "VariableScale",  "Repeat",
                                      "Overlay",        "VariableFrameRate",
                                      "FrameRateInt",   "VariableBlendPose",
                                      "Primary",        "VariableSelectFrame",
                                      "Ragdoll",        "AdjustPose"};
// Stops the build when a node type is added without a name, since the table is indexed by type.
static_assert(std::size(kNodeNames) == kChrCntlNodeTypes);

bool gEnabled = false;
const ChrCntl_AnimNode_s* gRoot = nullptr;

// What has been written: (tree root, node type), and the locators placed.
std::set<std::pair<const void*, std::uint8_t>>& Seen() {
    static std::set<std::pair<const void*, std::uint8_t>> seen;
    return seen;
}

}  // namespace

void AnimTrace_Enable(bool on) {
    // Turning tracing on while it is already on keeps the record, so nothing is reported twice.
    if (on && !gEnabled) {
        Seen().clear();
    }
    gEnabled = on;
}

bool AnimTrace_Enabled() {
    return gEnabled;
}

void AnimTrace_EnterTree(const ChrCntl_AnimNode_s* root) {
    // Kept even while tracing is off, so the root is known if tracing starts later.
    gRoot = root;
}

const char* AnimTrace_NodeName(std::uint8_t type) {
    return type < std::size(kNodeNames) ? kNodeNames[type] : nullptr;
}

void AnimTrace_NodePlayed(const ChrCntl_AnimViewInfo_s* view, std::uint8_t type) {
    // The insertion comes last, so nothing is marked as written while tracing is off or for a type
    // without a name.
    if (!gEnabled || type >= std::size(kNodeNames) || !Seen().emplace(gRoot, type).second) {
        return;
    }
    const char* state = nullptr;
    if (view != nullptr && view->character != nullptr && view->character->m_nameNodeHash != nullptr) {
        if (const QRTNameNode* named = view->character->m_nameNodeHash->FindByNode(gRoot)) {
            state = named->m_pName;
        }
    }
    OSReport("vantor: animation: state %s plays a %s node\n", state != nullptr ? state : "(none)", kNodeNames[type]);
}

void AnimTrace_LocatorPlaced(const ChrCntl_Locator_s& locator, std::int32_t index, std::int32_t modelIndex) {
    // 0xFF lies beyond the node types accepted above, so a locator's entry cannot match a node's.
    if (!gEnabled || !Seen().emplace(&locator, 0xFF).second) {
        return;
    }
    OSReport("vantor: animation: locator %d of model %d placed on bone %d\n", static_cast<int>(index),
             static_cast<int>(modelIndex), static_cast<int>(locator.boneIndex));
}

}  // namespace QV::QRT
