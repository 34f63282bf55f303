/*
 * Answers text requests by name or id by passing them on to TxData. Names are hashed to string ids
 * first, so both kinds of request end in the same search.
 */
#include "framework/text/rundel_database.h"

#include "framework/text/tx_data.h"

namespace KRELL {

constinit StartUpObject<CRundelDataBase> gRundelDataBaseStartUp{"KRELL::gRundelDataBase"};
constinit CRundelDataBase& gRundelDataBase = gRundelDataBaseStartUp.Object();
namespace {
const StartUpFallback gRundelDataBaseOwnStartUp(gRundelDataBaseStartUp);
}  // namespace

bool CRundelDataBase::Ready(const char* tableFileName) const {
    return TxData::Instance().Ready(TxData::GetFilenameHash(tableFileName));
}

const char16_t* CRundelDataBase::GetLocalizedString(const char* name, const char*) const {
    return TxData::GetLocalizedString(TxData::GetLocalizedStringHash(name));
}

std::int32_t CRundelDataBase::GetStringIndex(const char* name, const char*) const {
    const std::uint32_t id = TxData::GetLocalizedStringHash(name);
    // The id keeps its bits in the signed result, and the overload taking an id casts it back, so
    // ids from 0x80000000 up travel as negative numbers.
    return TxData::GetLocalizedString(id) != nullptr ? static_cast<std::int32_t>(id) : kNoString;
}

const char16_t* CRundelDataBase::GetLocalizedString(std::int32_t id, const char*) const {
    return TxData::GetLocalizedString(static_cast<std::uint32_t>(id));
}

}  // namespace KRELL
