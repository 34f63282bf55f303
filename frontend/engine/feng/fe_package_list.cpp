/*
 * Keeps running packages in a linked list ordered by priority and finds, removes and relinks them.
 * The list holds the packages' own nodes, so a package is linked and unlinked without being copied
 * or deleted here.
 */
#include "frontend/engine/feng/fe_package_list.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"

FEPackage* FEPackageList::GetFirstPackage() const {
    return static_cast<FEPackage*>(Packages.GetHead());
}

void FEPackageList::AddPackage(FEPackage* package) {
    // Walking back from the tail stops at the first package of equal or lower priority: with 1, 3,
    // 5 present, a new 3 goes between 3 and 5. A null result means the head.
    FEMinNode* after = Packages.GetTail();
    while (after != nullptr && static_cast<FEPackage*>(after)->Priority > package->Priority) {
        after = after->prev;
    }
    Packages.AddNode(after, package);
}

void FEPackageList::AddPackageAfter(FEPackage* package, FEPackage* after) {
    Packages.AddNode(after, package);
}

FEPackage* FEPackageList::FindPackage(const char* name, const std::uint8_t pad) const {
    // A shift by 32 or more would be undefined. Pad 2 looks for a mask of exactly 4.
    if (pad > 31) {
        return nullptr;
    }
    const std::uint32_t hash = FEHashUpper(name);
    for (auto* p = GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
        if (p->nameHash == hash && p->Controllers == (1u << pad) && p->name != nullptr && name != nullptr &&
            FENamesEqualFolded(p->name, name)) {
            return p;
        }
    }
    return nullptr;
}

bool FEPackageList::RemovePackage(FEPackage* package) {
    if (package == nullptr || !Packages.IsInList(package)) {
        return false;
    }
    Packages.RemNode(package);
    return true;
}

void FEPackageList::ReplaceParentLinks(const FEPackage* old, FEPackage* replacement) {
    for (auto* p = GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
        if (p->pParentPackage == old) {
            p->pParentPackage = replacement;
        }
    }
}
