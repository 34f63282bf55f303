// Character ("RCB") and motion-bank ("BNK") images: big-endian blocks whose pointer fields hold offsets
// from the image start, listed by a relocation table. Hook-up checks every entry (inside the image,
// aligned, listed once) and every record a pointer reaches, then reads the image into native records;
// a bad image is refused with a diagnostic naming the image and offset, and nothing is registered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "animation/qrt_runtime/character_states.h"
#include "animation/qrt_runtime/chr_image_limits.h"

namespace QV::QRT {

// Storage of one node parameter record of any type.
struct alignas(4) ChrCntl_NodeInfoStorage {
    std::byte bytes[20];
};

// What a character image holds besides the shared character record.
struct CharacterImageStore {
    std::deque<std::vector<std::uint32_t>> filterWords;
    std::deque<SkeletonFilter> filters;
};

struct StateRef {
    const char* stateName = nullptr;  // in the image
    const ChrCntl_AnimNode_s* stateTree = nullptr;
};

// A bank read from its image; the image must outlive it (names and clip data stay in the image).
struct MotionBank {
    std::string name;
    std::int32_t version = 0;
    std::uint32_t sourceCharNameId = 0;
    std::uint32_t chrInfoNameID[4] = {};
    std::int32_t flags = 0;
    std::uint32_t maxInstVars = 0;
    // The clips' shared decompression buffer inside the image: set when flags is non-zero and the size
    // above 0, else null.
    const std::uint8_t* sharedBuffer = nullptr;
    std::int32_t numBytesShared = 0;
    std::vector<StateRef> states;
    std::vector<ChrCntl_MotionRef_s*> motions;
    std::vector<const ChrCntl_StateTransition_s*> transitions;
    // Clip data of each motion, bound to its motion when the bank is registered.
    std::vector<const std::uint8_t*> clipData;
    std::vector<std::uint32_t> clipBytes;

    std::deque<ChrCntl_AnimNode_s> nodes;
    std::deque<std::vector<const ChrCntl_AnimNode_s*>> children;
    std::deque<ChrCntl_NodeInfoStorage> infos;
    std::deque<ChrCntl_MotionRef_s> motionStore;
    std::deque<std::vector<ChrCntl_EventInfo_s>> events;
    std::deque<std::vector<ChrCntl_EventParam>> params;
    std::deque<ChrCntl_StateTransition_s> rules;
    std::deque<ChrCntl_ConditionNode_s> conditions;
    std::deque<std::vector<const ChrCntl_ConditionNode_s*>> conditionChildren;
};

// image is the character at the asset's byte 16 on.
[[nodiscard]] std::unique_ptr<ChrCntl_ChrInfo_s> Character_HookUpImage(const char* name, const std::uint8_t* image,
                                                                       std::uint32_t size, CharacterImageStore& store,
                                                                       std::string* error);
[[nodiscard]] std::unique_ptr<MotionBank> MotionBank_HookUpImage(const char* name, const std::uint8_t* image,
                                                                 std::uint32_t size, std::string* error);

// Adds the bank's states, clips and rules to the character, and takes them away again. A clip whose data
// the decoders would read past is left unbound; false then, with the first such clip named in error.
bool Character_RegisterMotionBank(MotionBank& bank, ChrCntl_ChrInfo_s& character, std::string* error = nullptr);
void Character_UnregisterMotionBank(MotionBank& bank, ChrCntl_ChrInfo_s& character);

}  // namespace QV::QRT
