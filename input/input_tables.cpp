/*
 * Constant data that tells a cControlMapper which controls feed which abstract items. A type table
 * is indexed by item number, and the mapper tests bit 0 of its entry to choose between a control's
 * button bit and its analogue byte. A preset table is a run of words pairing a control with an
 * item, split into numbered presets by separators and closed by kEnd. Item numbers in a preset
 * must stay below the item count of the matching type table, as the mapper ignores larger ones.
 */
#include "input/input_tables.h"

#include "input/mapping/control_mapper.h"
#include "input/pad/device_desc.h"

namespace InputTables {

using Preset::Map;

// Items 2 to 15, 18 and 19 are digital. Item 22 is not, so eControlB feeds it from an analogue
// byte where the device describes one, and from the button bit otherwise.
const std::uint8_t sGameInputs[kGameItems + 1] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                  1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0xFF};
// A 2 has bit 0 clear, so the mapper handles it like a 0. Items 2 and 5, which carry it, are the
// ones fed by the stick axes.
const std::uint8_t sMenuInputs[kMenuItems + 1] = {0, 0, 2, 0, 0, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0xFF};
// Items past 32 are fed by no preset; the table still covers all 53, so no item reads past its end.
const std::uint8_t sDebugCamInputs[kDebugCamItems + 1] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0 to 17
    2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0,                 // 18 to 30
    0, 0,                                                  // 31, 32
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};

// The mapper doesn't stop at the first match, so one control may feed several items: in preset 0
// eControl1 drives both 11 and 2. Presets are numbered by counting separators, so inserting one
// renumbers those after it.
const std::uint32_t sGamePresets[] = {
    // 0: the board game
    Map(eControlPlus, 7), Map(eControlMinus, 8), Map(eControlA, 9), Map(eControlB, 10), Map(eControl1, 11),
    Map(eControl1, 2), Map(eControlDpadleft, 3), Map(eControlDpadup, 4), Map(eControlDpadright, 5),
    Map(eControlDpaddown, 6), Map(eControlPlus, 12), Map(eControlZ, 13), Map(eControlB, 22), Preset::kSeparator,
    // 1: mini-games
    Map(eControlA, 9), Map(eControlB, 10), Map(eControlA, 11), Map(eControlPlus, 12), Map(eControlZ, 13), Preset::kEnd};

// Plus and Minus share item 12, and pressing either sets it. With a single preset here, any preset
// index selects this same list.
const std::uint32_t sMenuPresets[] = {
    Map(eControlDpadup, 0),  Map(eControlDpaddown, 1),  Map(eControlDpadleft, 3),  Map(eControlDpadright, 4),
    Map(eControlA, 6),       Map(eControl1, 7),         Map(eControlB, 9),         Map(eControlHome, 10),
    Map(eControl2, 11),      Map(eControlPlus, 12),     Map(eControlMinus, 12),    Map(eControlLstickx, 5),
    Map(eControlLsticky, 2), Map(eControlSensor0x, 13), Map(eControlSensor0y, 14), Preset::kEnd};

// Selecting preset 1 lands directly on kEnd, so the walk ends at once and every item stays zero
// and unwritten.
const std::uint32_t sDebugCamPresets[] = {Map(eControlMinus, 0),
                                          Map(eControlZ, 1),
                                          Map(eControlHome, 2),
                                          Map(eControlPlus, 2),
                                          Map(eControl1, 15),
                                          Map(eControl2, 14),
                                          Map(eControlC, 16),
                                          Map(eControlA, 17),
                                          Map(eControlB, 13),
                                          Map(eControlX, 12),
                                          Map(eControlY, 13),
                                          Map(eControlTriggerLeft, 14),
                                          Map(eControlTriggerRight, 15),
                                          Map(eControlLstickx, 21),
                                          Map(eControlLsticky, 18),
                                          Map(eControlDpadleft, 28),
                                          Map(eControlDpadright, 29),
                                          Map(eControlDpadup, 31),
                                          Map(eControlDpaddown, 32),
                                          Preset::kSeparator,  // 1: empty
                                          Preset::kEnd};

}  // namespace InputTables
