// The visibility cells of the models that the render plug-ins keep. The entity core asks through this
// slot; the render plug-ins' library installs it.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "render/framework/visibility/visibility.h"

class HybridPlugin;

class iHybridRenderCells {
public:
    virtual ~iHybridRenderCells() = default;
    // For a render plug-in of the given enumeration value: true when it keeps a model, with cells the
    // model's mask (null when the model has none).
    [[nodiscard]] virtual bool ModelCells(const HybridPlugin& plugin, std::uint32_t enumValue,
                                          const Visibility::CellMask*& cells) const = 0;
};
