// The character data the frame runtime reads: skeletons with their per-model mapping to frame slots, pose
// adjustments and motions. Native records, checked when the character and bank images are read.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace QV::QRT {

struct Bone {
    static constexpr std::int32_t kBindAnimated = 1;
    std::int32_t parent = -1;
    std::int32_t bindTableIdx = 0;
    std::int32_t bindSourceIdx = 0;
    std::int32_t bindType = 0;
    std::uint32_t flags = 0;
};

struct Skeleton {
    std::uint32_t nameID = 0;
    std::int32_t numBones = 0;
    std::vector<Bone> bones;
    // The inverse bind pose, one rigid row-major 4x4 matrix a bone; empty when the image holds none (the
    // bind pose is then every bone at the character's origin).
    std::vector<std::array<float, 16>> invBindMats;
    // One table per model: entry j is the frame slot of skeleton bone j, entry numBones the slots used.
    std::vector<std::vector<std::int32_t>> mappingTables;
    // Bone name hashes, ascending, with the bone each names.
    std::vector<std::pair<std::uint32_t, std::int32_t>> boneIndexLookupTable;
};

}  // namespace QV::QRT

enum ChrCntl_MotionOut : std::int32_t { CHRCNTL_PLAY_TILL_LAST = 0, CHRCNTL_LOOP = 1, CHRCNTL_HOLD = 2 };
enum ChrCntl_MotionIn : std::int32_t { CHRCNTL_PLAY_LOOP = 0, CHRCNTL_HOLD_FIRST = 1 };

// The float slots of one playing tree. Reading or writing a slot grows the array to it (new slots 0.0).
struct ChrCntl_InstVars {
    [[nodiscard]] float Get(std::int32_t slot);
    void Set(std::int32_t slot, float value);

    std::vector<float> mStorage;
};

// How a transition leaves one state and enters the next.
struct ChrCntl_TransitionInfo_s {
    float delay = 0.0f;
    float duration = 0.0f;
    ChrCntl_MotionOut outType = CHRCNTL_PLAY_TILL_LAST;
    ChrCntl_MotionIn inType = CHRCNTL_PLAY_LOOP;
    std::int32_t flags = 0;
};

struct ChrCntl_PoseDelta_s {
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float translation[3] = {};
    std::int32_t boneIdx = 0;
};

struct ChrCntl_PoseAdjustment_s {
    std::int32_t adjustmentId = 0;
    std::vector<ChrCntl_PoseDelta_s> poseDeltas;
};

enum ChrCntl_EventParamTypes : std::int32_t {
    CHRCNTL_EVENT_PARAM_INT = 0,
    CHRCNTL_EVENT_PARAM_FLOAT = 1,
    CHRCNTL_EVENT_PARAM_STRING = 2,
    CHRCNTL_EVENT_PARAM_ENUM = 3,
};

struct ChrCntl_EventParam {
    std::int32_t type = CHRCNTL_EVENT_PARAM_INT;
    std::int32_t intVal = 0;
    float floatVal = 0.0f;
    const char* stringVal = nullptr;  // in the bank's image
};

struct ChrCntl_EventParamBlock {
    std::uint8_t numParams = 0;
    std::int8_t exclusionTimeIdx = -1;
    std::int8_t exclusionHistoryIdx = -1;
    const ChrCntl_EventParam* params = nullptr;
};

// A timed marker of a clip or a rule.
struct ChrCntl_EventInfo_s {
    float frameNum = 0.0f;
    const char* eventName = nullptr;  // in the bank's image
    ChrCntl_EventParamBlock paramBlock;
};

// One clip. compression: low 16 bits the encoding, high 16 bits the frame flags.
struct ChrCntl_Motion_s {
    static constexpr std::int32_t kUncompressed = 3;
    std::int32_t numFrames = 0;
    std::int32_t modelIndex = 0;
    std::int32_t compression = 0;
    const std::uint8_t* compressedData = nullptr;  // null until the bank is registered
    std::uint32_t dataSize = 0;
};

struct ChrCntl_MotionRef_s {
    std::int32_t id = 0;
    std::int32_t version = 0;
    std::int32_t isLooping = 0;
    std::int32_t gameMovementFlags = 0;
    std::int32_t gameMovementBone = -1;  // frame slot of the root-motion bone; negative: none
    std::int32_t skeletonFilterId = 0;
    std::int32_t animatedUVFilterId = 0;
    ChrCntl_Motion_s motion;
    std::int32_t numEvents = 0;
    const ChrCntl_EventInfo_s* events = nullptr;
};
