#include "framework/text/tx_data.h"

#include "foundation/hash/fnv.h"

namespace KRELL {

std::uint32_t TxData::GetLocalizedStringHash(const char* name) { return name == nullptr ? 0u : Hash::Fnv1Folded(name); }

const char16_t* TxData::GetLocalizedString(std::uint32_t) { return nullptr; }

}  // namespace KRELL
