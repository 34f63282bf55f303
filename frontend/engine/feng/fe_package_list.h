// The engine's running packages, kept in ascending priority (equal priorities in the order added).
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_list.h"

class FEPackage;

class FEPackageList {
public:
    void AddPackage(FEPackage* package);
    void AddPackageAfter(FEPackage* package, FEPackage* after);  // at the head for null; ignores priority
    // Name compared without regard to case; the controller mask must be exactly the pad's bit.
    [[nodiscard]] FEPackage* FindPackage(const char* name, std::uint8_t pad) const;
    bool RemovePackage(FEPackage* package);
    void ReplaceParentLinks(const FEPackage* old, FEPackage* replacement);
    [[nodiscard]] FEPackage* GetFirstPackage() const;

    FEList Packages;
};
