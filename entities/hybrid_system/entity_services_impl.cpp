// The hybrid manager behind the entity services that lower subsystems call. Entities are named to them by
// their entity-name hash.
#include "entities/entity_services.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"
#include "framework/services/flow_entity_services.h"

namespace {

// One object stands behind both interfaces. Hybrids cross them as name hashes, with 0 for none,
// and each call looks the hash up again, so callers hold no pointer that could outlive the hybrid.
class HybridEntityServices final : public iEntityServices, public iFlowEntityServices {
public:
    HybridEntityServices() {
        Service<iEntityServices>::Install(this);
        Service<iFlowEntityServices>::Install(this);
    }

    std::uint32_t FindHybrid(const char* name) override { return Find(name); }
    // An unknown hash also gives false, so false does not prove that the hybrid exists.
    bool IsHybridOff(std::uint32_t hybrid) const override {
        const Hybrid* found = gHybridManager.GetpHybridFromEntityNameHash(hybrid);
        return found != nullptr && found->IsOff();
    }
    void SwitchHybridOff(std::uint32_t hybrid) override {
        // Hash 0 is what Find returns on a miss and what unnamed hybrids carry, so it must not
        // reach the lookup.
        if (Hybrid* found = hybrid != 0 ? gHybridManager.GetpHybridFromEntityNameHash(hybrid) : nullptr) {
            found->SetOff(1);
        }
    }

    void SwitchOffActiveHybridsOfType(const std::uint32_t type, const std::uint32_t keep) override {
        if (type == 0) {
            return;
        }
        // Switching off moves a hybrid to the inactive list: take its successor first.
        for (Hybrid* hybrid = gHybridManager.ActiveHybrids(); hybrid != nullptr;) {
            Hybrid* next = hybrid->mpNext;
            // Hybrids waiting to load or unload are left alone. The keep test compares name
            // hashes, so it spares each hybrid with that hash; a keep of 0 spares the unnamed
            // ones.
            if (!hybrid->HasState(HybridState::kDeferredLoading) &&
                !hybrid->HasState(HybridState::kDeferredUnloading) && hybrid->mTypeID == type &&
                hybrid->mEntityNameHash != keep) {
                hybrid->SetOff(1);
            }
            hybrid = next;
        }
    }

    // The chapter and the player belong to the script hybrids, which are not part of this program yet.
    std::int32_t GetCurrentChapter() const override { return 0; }
    bool HasActivePlayer() const override { return false; }
    void DeferrForUnload_Hybrids(std::int32_t buffer) override { gHybridManager.DeferrForUnload_Hybrids(buffer); }
    std::uint32_t FindHybrid(const char* name) const override { return Find(name); }
    cVector GetHybridPosition(std::uint32_t hybrid) const override {
        const Hybrid* found = gHybridManager.GetpHybridFromEntityNameHash(hybrid);
        // A missing hybrid reads as the origin, which the caller cannot tell from a hybrid placed
        // there.
        return found != nullptr ? found->mPosition.wa : cVector(0.0f, 0.0f, 0.0f, 1.0f);
    }
    void TeleportParty(std::uint32_t) override {}
    void TeleportPlayer(std::uint32_t) override {}
    // The buffer id is not used: any prepared buffer makes the manager go through its deferred
    // hybrids.
    void StreamPrepared(std::int32_t) override { gHybridManager.LinkDeferredHybrids(); }
    void Sleep_Hybrids(std::int32_t buffer) override { (void)gHybridManager.Sleep_Hybrids(buffer); }
    void Wake_Hybrids(std::int32_t buffer) override { (void)gHybridManager.Wake_Hybrids(buffer); }

private:
    [[nodiscard]] static std::uint32_t Find(const char* name) {
        const Hybrid* found = gHybridManager.GetpHybridFromEntityName(name, 0);
        return found != nullptr ? found->mEntityNameHash : 0;
    }
};

// Its constructor installs both services during static initialisation, and static storage keeps
// the installed pointers valid while the program runs.
HybridEntityServices gHybridEntityServices;

}  // namespace
