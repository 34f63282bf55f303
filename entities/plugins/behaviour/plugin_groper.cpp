/*
 * Publishes one 32-bit value as a named SCUBI variable, either global or under a path made for the
 * owning hybrid. SetVarName is the centre: Init and Tweak go through it to replace the writer, and
 * SetValue sends new values to the current one. Without a name there is no writer, and values are
 * ignored.
 */
#include "entities/plugins/behaviour/plugin_groper.h"

#include <cstdint>
#include <cstdio>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"
#include "render/framework/scubi/scubi.h"

void PluginGroper::Init(HybridPluginSeed* seed) {
    const auto* groper = static_cast<const PluginSeedGroper*>(seed);
    // Must be null before SetVarName, which destroys any writer it finds. Value and scope are also
    // set first because SetVarName reads them.
    mpWriter = nullptr;
    mValue = groper->mValue;
    mbGlobal = groper->mGlobal != 0;
    mpVarName = groper->mpVarName;
    SetVarName(mpVarName, mpHybrid);
}

void PluginGroper::DestroyWriter() {
    if (mpWriter != nullptr) {
        SCUBI::WriterDestroy(mpWriter, PluginNow());
        mpWriter = nullptr;
    }
}

void PluginGroper::SetVarName(const char* name, Hybrid* owner) {
    DestroyWriter();
    // The pointer is kept, not a copy, and Tweak uses it again when the scope changes, so the
    // string must stay alive.
    mpVarName = name;
    if (name == nullptr) {
        return;
    }
    // A type named "Door" with its owner at 0x12345678 gives "Door//12345678". snprintf cuts
    // longer paths to 95 characters.
    char path[96] = {};
    if (!mbGlobal) {
        const char* type = owner != nullptr ? gHybridManager.GetpHybridName(owner->mTypeID) : nullptr;
        // The low 32 bits of the owner's address keep two hybrids of one type apart.
        std::snprintf(path, sizeof path, "%s//%08x", type != nullptr ? type : "",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(owner)));
    }
    // One time is used for creation and first value, so the variable has a value from the moment
    // it exists.
    const cTime now = PluginNow();
    mpWriter = SCUBI::WriterCreate(nullptr, mbGlobal ? nullptr : path, name, "U32", now, 4, 0, 0);
    if (mpWriter != nullptr) {
        SCUBI::WriterUpdate(mpWriter, &mValue, now);
    }
}

void PluginGroper::SetValue(std::uint32_t value) {
    if (mpWriter != nullptr) {
        SCUBI::WriterUpdate(mpWriter, &value, PluginNow());
    }
}

void PluginGroper::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case 0:
            SetVarName(static_cast<const char*>(value), mpHybrid);
            break;
        case 1:
            SetValue(*static_cast<const std::uint32_t*>(value));
            break;
        case 2:
            mbGlobal = *static_cast<const std::uint32_t*>(value) != 0;
            // The path is fixed when a writer is created, so a change of scope needs a new one
            // under the same name.
            SetVarName(mpVarName, mpHybrid);
            break;
        default:
            break;
    }
}

namespace {

HybridAttributeEntry gPluginGroperMetaTags[] = {
    AttrString(0, "VarName", SeedOffset(&PluginSeedGroper::mpVarName)),
    AttrU32(1, "Value", SeedOffset(&PluginSeedGroper::mValue)),
    AttrU32(2, "Global", SeedOffset(&PluginSeedGroper::mGlobal)),
    AttrEnd(),
};
HybridAttributeTable gPluginGroperAttributeTable(gPluginGroperMetaTags);
HybridPluginInfo gPluginGroperInfo("PluginGroper", &PluginGroper::mBaseID, PluginGroper::kEnum, sizeof(PluginGroper),
                                   sizeof(PluginSeedGroper), &gPluginGroperAttributeTable, &HybridPluginSeed_Init);

}  // namespace
