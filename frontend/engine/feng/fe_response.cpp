/*
 * Stores the responses to one message as an array in which each entry may own a copied name.
 * SetCount replaces the whole array, after which SetParamName and CopyFrom fill it in. A
 * conditional is a flat run of entries, and FindConditionBranchTarget finds where it continues by
 * counting nested levels.
 */
#include "frontend/engine/feng/fe_response.h"

#include "frontend/engine/feng/fe_memory.h"

// Because this is noexcept, a null from the pool makes the new expression yield null without
// running the constructor.
void* FEMessageResponse::operator new(std::size_t) noexcept {
    return NodePool().Take();
}
void FEMessageResponse::operator delete(void* p) {
    NodePool().Give(p);
}
ObjectPool<FEMessageResponse, 64>& FEMessageResponse::NodePool() {
    static ObjectPool<FEMessageResponse, 64> pool("FEMessageResponse");
    return pool;
}

FEMessageResponse::~FEMessageResponse() {
    FreeResponses();
}

void FEMessageResponse::FreeResponses() {
    // The names go first, since the array holds the only pointers to them.
    for (std::uint32_t i = 0; i < Count; ++i) {
        FEngFree(pResponseList[i].ParamName);
    }
    FEngFree(pResponseList);
    pResponseList = nullptr;
    Count = 0;
}

bool FEMessageResponse::SetCount(const std::uint32_t count) {
    FreeResponses();
    if (count == 0) {
        return true;
    }
    pResponseList = FEngMallocArray<FEResponse>(count, "FEMessageResponse");
    if (pResponseList == nullptr) {
        return false;
    }
    // The fresh memory must get null names, or a later FreeResponses would free garbage. Count is
    // set after this, so a failed allocation leaves an empty list.
    for (std::uint32_t i = 0; i < count; ++i) {
        pResponseList[i] = FEResponse{};
    }
    Count = count;
    return true;
}

bool FEMessageResponse::SetParamName(const std::uint32_t index, const char* name) {
    if (index >= Count) {
        return false;
    }
    FEResponse& r = pResponseList[index];
    // The old name is freed before the new one is copied, so name must not point into it. A null
    // name just clears the entry, and a failed allocation leaves it without a name.
    FEngFree(r.ParamName);
    r.ParamName = nullptr;
    if (name == nullptr) {
        return true;
    }
    const std::size_t length = FEngStrLen(name);
    r.ParamName = static_cast<char*>(FEngMallocImpl(length + 1, "FEResponse::SetParam", __FILE__, __LINE__));
    if (r.ParamName == nullptr) {
        return false;
    }
    FEngMemCpy(r.ParamName, name, length + 1);
    return true;
}

// The other object must be a different one, as SetCount frees this list first. On failure MsgID
// and the entries copied so far remain.
bool FEMessageResponse::CopyFrom(const FEMessageResponse& other) {
    MsgID = other.MsgID;
    if (!SetCount(other.Count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < Count; ++i) {
        const FEResponse& s = other.pResponseList[i];
        pResponseList[i].ResponseID = s.ResponseID;
        pResponseList[i].ResponseParam = s.ResponseParam;
        pResponseList[i].ResponseTarget = s.ResponseTarget;
        if (s.ParamName != nullptr && !SetParamName(i, s.ParamName)) {
            return false;
        }
    }
    return true;
}

void FEMessageResponse::Retarget(const std::uint32_t from, const std::uint32_t to) {
    for (std::uint32_t i = 0; i < Count; ++i) {
        FEResponse& r = pResponseList[i];
        if (r.ResponseTarget == from) {
            r.ResponseTarget = to;
        }
        // An entry with a name does not use its number, so a chance match there is left alone.
        if (r.ParamName == nullptr && r.ResponseParam == from) {
            r.ResponseParam = to;
        }
    }
}

std::int32_t FEMessageResponse::FindResponse(const std::uint32_t id) const {
    for (std::uint32_t i = 0; i < Count; ++i) {
        if (pResponseList[i].ResponseID == id) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t FEMessageResponse::FindConditionBranchTarget(const std::uint32_t index) const {
    if (index + 1 >= Count) {
        return Count;
    }
    // IDs 768 and 769 open a level, 1281 closes one, and 1280 counts only at the level of the
    // starting conditional. For the IDs 768, 768, 1281, 1280, 1281 and index 0, depth goes 1, 2, 1
    // and the result is 3.
    std::uint32_t depth = 1;
    for (std::uint32_t i = index + 1; i < Count; ++i) {
        const std::uint32_t id = pResponseList[i].ResponseID;
        if (id == 768 || id == 769) {
            ++depth;
        } else if (id == 1280 && depth == 1) {
            return i;
        } else if (id == 1281 && --depth == 0) {
            return i;
        }
    }
    return Count;
}
