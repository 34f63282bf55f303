// The sound-effect service: it makes the category resources the category data announces, registers them
// with the event runtime and removes them, and makes and removes the emitters the game plays sound
// effects with.
#pragma once
#include <cstdint>

#include "audio/runtime/services/audio_resources.h"
#include "audio/runtime/services/cat_emitter.h"
#include "framework/services/audio_main.h"

namespace audio::services {

class SFXHandler final : public audio::SFXHandler {
public:
    // False without the services' runtime and lists.
    bool Init(AudioServiceLists* services);
    bool DeInit() { return true; }

    // Fixes the image up in place and lists its resource; true when listed (also when it already was).
    bool CreateFixedUpResource(int tag, void* data, unsigned int size);
    // The same for data its owner has fixed up already.
    bool CreateAlreadyFixedUpResource(int tag);
    // Registers the listed, fixed-up resource's data in a category slot of the runtime.
    bool RegisterFixedUpResource(const char* bankPath, int tag, void* data, unsigned int size);
    // Stops the category's instances, takes it out of the runtime and off the list.
    bool RemoveResource(int tag);
    [[nodiscard]] bool CheckResourceLoaded(int tag) const;
    // A memory bank, registered under its name without a three-letter extension.
    bool CreateBankResource(const char* name, int tag, void* data, unsigned int size);
    // A streamed bank's header table, registered as the path followed by the name; its size bounds it.
    bool CreateBankHeaderResource(const char* path, const char* name, int tag, void* data, unsigned int size);
    // Stops the instances using the bank and takes it out of the runtime and off the list.
    bool RemoveBankResource(int tag) { return RemoveBank(tag, BankResource::kMemoryBank); }
    bool RemoveBankHeaderResource(int tag) { return RemoveBank(tag, BankResource::kHeaderBank); }

    [[nodiscard]] IEmitter* CreateEmitter(int& categoryTag);
    [[nodiscard]] IEmitter* CreateSFXEmitter(int& categoryTag) override;
    void RemoveEmitter(IEmitter* emitter) override;
    // The playing stream's time in ms; -1 for no emitter or one of another kind.
    [[nodiscard]] long GetStreamCurrentTime(IEmitter* emitter) const;

private:
    [[nodiscard]] bool Ready() const;
    // Lists a new bank resource when the registration succeeds.
    template <class Register>
    bool AddBank(int tag, std::uint32_t typeId, void* data, unsigned int size, Register registration);
    bool RemoveBank(int tag, std::uint32_t typeId);
    template <class Kind>
    IEmitter* Make(int categoryTag);

    AudioServiceLists* mpServices = nullptr;
};

}  // namespace audio::services
