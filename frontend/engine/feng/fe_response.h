// Response lists: for one message, the short program an object or package runs when it arrives.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_object_pool.h"

struct FEResponse {
    // Responses whose parameter names a package rather than holding a number.
    [[nodiscard]] static bool TakesName(std::uint32_t id) { return id == 512 || id == 513 || id == 514 || id == 516; }

    std::uint32_t ResponseID = 0;
    std::uint32_t ResponseParam = 0;  // a number; unused for responses that take a name
    std::uint32_t ResponseTarget = 0;
    char* ParamName = nullptr;  // owned package name of the responses that take one
};

class FEMessageResponse : public FEMinNode {
public:
    FEMessageResponse() = default;
    FEMessageResponse(const FEMessageResponse&) = delete;
    FEMessageResponse& operator=(const FEMessageResponse&) = delete;
    ~FEMessageResponse() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p);
    [[nodiscard]] static ObjectPool<FEMessageResponse, 64>& NodePool();

    bool SetCount(std::uint32_t count);  // discards the old responses; false when no memory
    bool SetParamName(std::uint32_t index, const char* name);
    bool CopyFrom(const FEMessageResponse& other);  // names duplicated
    // Every target or numeric parameter equal to from becomes to.
    void Retarget(std::uint32_t from, std::uint32_t to);
    // Index of the first response with that ID, or -1.
    [[nodiscard]] std::int32_t FindResponse(std::uint32_t id) const;
    // Where a conditional at index continues: its else or end at the same level, or Count.
    [[nodiscard]] std::uint32_t FindConditionBranchTarget(std::uint32_t index) const;
    [[nodiscard]] FEMessageResponse* GetNext() const { return static_cast<FEMessageResponse*>(next); }

    std::uint32_t MsgID = 0;
    std::uint32_t Count = 0;
    FEResponse* pResponseList = nullptr;

private:
    void FreeResponses();
};
