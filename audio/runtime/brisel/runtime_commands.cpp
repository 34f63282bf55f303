/*
 * Carries out the runtime's system commands. Each function in Do takes the main object and at most
 * one further parameter, a value to apply or an answer to fill, and returns a bool. Settings go to
 * the sound manager, the map streamer, the back end module or globals, while SystemCommand objects
 * are executed on the sound manager under the CMTLockMain guard. EventOf finds the event record
 * for the commands that test or change one. True does not by itself mean that something changed:
 * some commands return it even when their target was not found.
 */
#include "audio/runtime/brisel/runtime_commands.h"

#include <algorithm>

#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/brisel/category_data.h"
#include "audio/runtime/brisel/sound_semaphore.h"
#include "audio/runtime/brisel/system_command.h"
#include "foundation/image/image_view.h"

namespace audio::BriselRT::TbSysCommand {

// Both pointers are null until SetDrawFunctions stores a pair, so a caller has to test them first.
void (*gDrawLine)() = nullptr;
void (*gDrawRect)() = nullptr;

namespace {

constexpr const char* kCommandFile = "TbSysCommand";

// The event record a command names, or null; a slot that holds no category is reported.
CEventData* EventOf(BriselMain& main, const std::uint32_t slot, const std::uint32_t event) {
    // A slot at or past kCategorySlots is not looked up and is reported like an empty one.
    // MapEvent's answer goes back as it is, so the callers test for null.
    const CCategoryContainer* container = slot < kCategorySlots ? main.GetMapStreamer().GetContainer(slot) : nullptr;
    if (container == nullptr || container->GetCategory() == nullptr) {
        AudioAssert(kCommandFile, 0, "Category %u holds no category data.", slot);
        return nullptr;
    }
    return container->MapEvent(TbAudioEvent(slot, event));
}

// A volume change: the stored volume, then the back end told under the guard (which answers 0).
bool StoreVolume(BriselMain& main, const EVolumeControl which, const std::uint32_t percent, const bool clamp) {
    // 75 becomes 0.75. A percentage of 150 is held to 1.0 with clamp and stored as 1.5 without it.
    float volume = static_cast<float>(percent) / 100.0f;
    if (clamp) {
        volume = std::clamp(volume, 0.0f, 1.0f);
    }
    TbSoundManager& sound = main.GetSoundManager();
    sound.mVolumes[which] = volume;
    const CMTLockMain guard(__FILE__, __LINE__);
    // The volume is already stored at this point, so a false result does not mean that the old one
    // is still in place.
    return SystemCommand::UpdateAllVolumes().Execute(&sound) != 0;
}

// Only the switch is written: mVolumes keeps its value for when the switch is turned on again, and
// no command is executed, unlike in StoreVolume.
bool StoreToggle(BriselMain& main, const EVolumeControl which, const bool on) {
    main.GetSoundManager().mVolumeToggles[which] = on ? 1 : 0;
    return true;
}

bool ReadVolume(BriselMain& main, const EVolumeControl which, std::uint32_t& answer) {
    // The fraction of a percent is cut off, not rounded: a stored 0.755 answers 75. The step
    // through int gives a small negative product a defined result, which a direct cast to unsigned
    // would not.
    answer = static_cast<std::uint32_t>(static_cast<int>(100.0f * main.GetSoundManager().mVolumes[which]));
    return true;
}

}  // namespace

namespace Do {

bool RegisterMemoryBankData(BriselMain& main, const TRegisterBankDataInfo& info) {
    int slot = -1;
    // A negative size is refused before the cast, which would turn -1 into 4294967295. The slot
    // then stays -1, and mpSlot, when given, is written on failure as well as on success.
    const bool done = info.mSize >= 0 && main.GetMapStreamer().RegisterMemoryBankData(
                                             info.mName, info.mData, static_cast<std::uint32_t>(info.mSize), slot);
    if (info.mpSlot != nullptr) {
        *info.mpSlot = slot;
    }
    return done;
}

bool UnregisterBank(BriselMain& main, const std::uint32_t& slot) {
    return main.GetMapStreamer().UnregisterBank(slot);
}

bool RegisterStreamingBankHeader(BriselMain& main, const TRegisterBankHeaderInfo& info) {
    int slot = -1;
    const bool done = main.GetMapStreamer().RegisterStreamingBankHeader(info.mName, info.mData, info.mSize, slot);
    if (info.mpSlot != nullptr) {
        *info.mpSlot = slot;
    }
    return done;
}

bool FixUpCategoryData(BriselMain& main, const TRegisterCategoryDataInfo& info) {
    const IGameInfo* names = main.GetMapStreamer().mpGameInfo;
    // The name only labels the view; without a name source or a match the label is the plain word
    // category.
    const char* name = names != nullptr ? names->Lookup(info.mNameHash) : nullptr;
    if (info.mData == nullptr || info.mSize < 0) {
        return false;
    }
    Image::ImageView view = Image::ImageView::InConsoleMemory(name != nullptr ? name : "category", info.mData,
                                                              static_cast<std::uint32_t>(info.mSize));
    // The qualifier is needed: inside Do the plain name means this function, which takes other
    // parameters.
    return BriselRT::FixUpCategoryData(view);
}

bool RegisterFixedUpCategoryData(BriselMain& main, const TRegisterCategoryDataInfo& info) {
    // Here a negative size is passed on as 0 instead of ending the command, and slot 0, not -1,
    // means failure.
    const std::uint32_t slot = main.GetMapStreamer().RegisterFixedUpCategoryData(
        info.mBankPath, info.mData, static_cast<std::uint32_t>(std::max(info.mSize, 0)), info.mNameHash);
    if (info.mpSlot != nullptr) {
        *info.mpSlot = slot;
    }
    return slot != 0;
}

bool FlushCategoryData(BriselMain& main, const std::uint32_t& slot) {
    // Slot 0 is what a failed RegisterFixedUpCategoryData hands out, so flushing it does nothing.
    // The command reports success whether or not a category was removed.
    if (slot != 0) {
        (void)main.GetMapStreamer().RemoveCategory(slot);
    }
    return true;
}

bool ImmediateBankLoad(BriselMain& main, const bool& now) {
    main.GetMapStreamer().mLoadBanksImmediately = now;
    return true;
}

bool QueryPlaceholderProperties(BriselMain& main, IPlaceholderQuery* const& query) {
    bool more = query != nullptr;
    main.GetPlaceHolderManager().ForEachInUse([&](PlaceHolder& instance) {
        // ForEachInUse cannot be broken off, so once the receiver answers false, or when there is
        // no receiver, the remaining instances are visited and skipped.
        if (!more) {
            return;
        }
        const PlaceHolderProperties& p = instance.Properties();
        TPlaceholderProperty property;
        property.mCategoryId = p.GetCategoryId();
        property.mEventId = p.mpEventData != nullptr ? p.mpEventData->mEventID.Get() : 0;
        property.mFlags = p.mFlags;
        property.mFilterFlags = p.mFilterFlags;
        property.mHandle = p.mPhHandle;
        // The property lives on the stack for this one call; a receiver that needs it later must
        // keep a copy.
        more = query->Query(property);
    });
    return true;
}

bool Nothing(BriselMain&) {
    return true;
}

bool NothingFalse(BriselMain&) {
    return false;
}

bool SetOffScreenDucking(BriselMain& main, const TbOffScreenDucking& ducking) {
    main.GetSoundManager().mOffScreenDucking = ducking;
    return true;
}

bool SetLowPassFilter(BriselMain& main, const TbLowPassFilter& filter) {
    main.GetOrvikModule().SetLowPassFilter(filter.mCutoff);
    return true;
}

bool Set3DReverbInfo(BriselMain& main, const T3DReverbInfo& info) {
    main.GetOrvikModule().Set3DReverbInfo(info);
    return true;
}

bool SetMemoryView(BriselMain&, IMemoryView* const& view) {
    AudioAllocSetMemoryView(view);
    return true;
}

bool SetBankType(BriselMain& main, const char* const& text) {
    main.GetMapStreamer().SetBankType(text);
    return true;
}

bool SetBankUserDataNotification(BriselMain& main, INotifyBnkUserData* const& receiver) {
    main.SetNotificationUserData(receiver);
    return true;
}

bool SetGameInfo(BriselMain& main, IGameInfo* const& names) {
    main.GetMapStreamer().mpGameInfo = names;
    return true;
}

// The debug commands from here to DisableDebugTraceChannel work on the global gAudioDebug and
// ignore the main object, so gAudioDebug must be set before the first of them runs.
bool SetDebugBreakFunction(BriselMain&, const AudioBreakFn& fn) {
    gAudioDebug->SetDebugBreakFunction(fn);
    return true;
}

bool SetDebugTraceFunction(BriselMain&, const AudioTraceFn& fn) {
    gAudioDebug->SetDebugTraceFunction(fn);
    return true;
}

bool SetDebugBreakActive(BriselMain&, const bool& on) {
    gAudioDebug->SetDebugBreakActive(on);
    return true;
}

bool SetDebugTraceActive(BriselMain&, const bool& on) {
    gAudioDebug->SetDebugTraceActive(on);
    return true;
}

bool EnableDebugTraceChannel(BriselMain&, const int& channel) {
    gAudioDebug->EnableTrace(channel, true);
    return true;
}

bool DisableDebugTraceChannel(BriselMain&, const int& channel) {
    gAudioDebug->EnableTrace(channel, false);
    return true;
}

bool PauseAll(BriselMain& main) {
    const CMTLockMain guard(__FILE__, __LINE__);
    return SystemCommand::PauseAll().Execute(&main.GetSoundManager()) != 0;
}

bool RestartAll(BriselMain& main) {
    const CMTLockMain guard(__FILE__, __LINE__);
    return SystemCommand::RestartAll().Execute(&main.GetSoundManager()) != 0;
}

bool SetDistanceMapping(BriselMain& main, const float& multiplier) {
    main.GetSoundManager().mDistanceMultiplier = multiplier;
    return true;
}

bool GetNumberOfPlayingChannels(BriselMain& main, std::uint32_t& answer) {
    const CMTLockMain guard(__FILE__, __LINE__);
    answer = static_cast<std::uint32_t>(main.GetOrvikModule().GetNumberOfPlayingChannels());
    return true;
}

// The answer keeps what the caller put there even though the result is true, so it needs a value
// before the call.
bool LeaveUnchanged(BriselMain&, std::uint32_t&) {
    return true;  // the back end answers no such query
}

bool GetSizeOfUsedMemory(BriselMain&, std::uint32_t& answer) {
    answer = AudioGetUsedMemory();
    return true;
}

bool GetMaxMemory(BriselMain&, std::uint32_t& answer) {
    answer = AudioGetMaxMemory();
    return true;
}

bool GetPercentageOfUsedMemory(BriselMain&, float& answer) {
    // The base is the assigned memory, not AudioGetMaxMemory: 3 MB used of 12 MB assigned gives
    // 25. With nothing assigned the answer is 0, which avoids a division by zero.
    const std::uint32_t assigned = AudioAssigned();
    answer = assigned != 0 ? 100.0f * static_cast<float>(AudioGetUsedMemory()) / static_cast<float>(assigned) : 0.0f;
    return true;
}

bool FillMemoryReport(BriselMain&, const TMemoryReport& report) {
    (void)AudioGetMemoryReport(report.mBuffer, report.mSize);
    return true;
}

bool GetHeapStatus(BriselMain&) {
    AudioAllocGetHeapStatus();
    return true;
}

bool SetDrawFunctions(BriselMain&, const DrawFunctions& functions) {
    gDrawLine = functions.mLine;
    gDrawRect = functions.mRect;
    return true;
}

bool SetDroppable(BriselMain& main, const bool& droppable) {
    main.GetSoundManager().mDropDroppable = droppable;
    return true;
}

bool SetMasterVolume(BriselMain& main, const std::uint32_t& percent) {
    return StoreVolume(main, eMasterVolume, percent, false);
}

bool SetSpeechVolume(BriselMain& main, const std::uint32_t& percent) {
    return StoreVolume(main, eSpeechVolume, percent, false);
}

// Writes the same effects volume as SetSFXVolume, so the later call wins; of the two, only this
// one can store more than 1.0.
bool SetUser2Volume(BriselMain& main, const std::uint32_t& percent) {
    return StoreVolume(main, eEffectsVolume, percent, false);
}

bool SetSFXVolume(BriselMain& main, const std::uint32_t& percent) {
    return StoreVolume(main, eEffectsVolume, percent, true);
}

bool SetMusicVolume(BriselMain& main, const std::uint32_t& percent) {
    return StoreVolume(main, eMusicVolume, percent, true);
}

bool ToggleMaster(BriselMain& main, const bool& on) {
    return StoreToggle(main, eMasterVolume, on);
}

bool ToggleMusic(BriselMain& main, const bool& on) {
    return StoreToggle(main, eMusicVolume, on);
}

bool ToggleSpeech(BriselMain& main, const bool& on) {
    return StoreToggle(main, eSpeechVolume, on);
}

bool ToggleSFX(BriselMain& main, const bool& on) {
    return StoreToggle(main, eEffectsVolume, on);
}

bool GetSFXVolume(BriselMain& main, std::uint32_t& answer) {
    return ReadVolume(main, eEffectsVolume, answer);
}

bool GetMusicVolume(BriselMain& main, std::uint32_t& answer) {
    return ReadVolume(main, eMusicVolume, answer);
}

bool SetPathCallback(BriselMain& main, void (*const& callback)()) {
    main.GetSoundManager().mpPathCallback = callback;
    return true;
}

bool GetCategoryLoadInfo(BriselMain&, bool& answer) {
    answer = true;
    return true;
}

bool DoesEventExistInCategory(BriselMain& main, const TbAudioEvent& event) {
    // Category 0 is turned down before EventOf and so raises no report. Any other slot without
    // category data is still reported there, even though this is only a query.
    return event.GetCategory() != 0 && EventOf(main, event.GetCategory(), event.GetEvent()) != nullptr;
}

bool SetAllocFailCallback(BriselMain&, const AudioFailFn& fn) {
    AudioFail = fn;
    return true;
}

bool SetEventCategoryId(BriselMain& main, const HandleValue& value) {
    return main.GetPlaceHolderManager().FindPlaceHolder(value.mHandle) != nullptr;
}

bool SetConcurrentInstanceLimit(BriselMain& main, const EventValue<std::int8_t>& value) {
    if (CEventData* event = EventOf(main, value.mCategory, value.mEvent)) {
        // The limit goes into the event record, so it belongs to the event and not to one
        // instance. The cast keeps the bits: -1 is stored as 255. An event that is not found is
        // passed over and still answered with true.
        event->mInstanceLimit = static_cast<std::uint8_t>(value.mValue);
    }
    return true;
}

bool SetMinRetriggerTime(BriselMain& main, const EventValue<int>& value) {
    if (CEventData* event = EventOf(main, value.mCategory, value.mEvent)) {
        event->mMinRetriggerTime.Set(static_cast<std::uint32_t>(value.mValue));
    }
    return true;
}

bool RegisterReverbPresetData(BriselMain& main, const ReverbPresetData& data) {
    // The range test has to come first: when it fails, the back end is not called and never sees a
    // preset at or past eMaxReverb. SetReverb relies on the same order.
    return data.mPreset < static_cast<std::uint32_t>(eMaxReverb) &&
           main.GetOrvikModule().RegisterReverbPresetData(data.mData, static_cast<EReverbPreset>(data.mPreset),
                                                          data.mSize);
}

bool SetReverb(BriselMain& main, const ReverbSetting& setting) {
    return setting.mPreset < static_cast<std::uint32_t>(eMaxReverb) &&
           main.GetOrvikModule().SetReverb(static_cast<EReverbPreset>(setting.mPreset), setting.mDecay,
                                           setting.mDamping, setting.mVolume);
}

bool SetReverbLevel(BriselMain& main, const float& volume) {
    return main.GetOrvikModule().SetReverbLevel(volume);
}

// The back end takes no speaker setting: the record's mask names none it acts on.
bool SetSpeakerConfig(BriselMain& main, TbSpeaker::Config* const& config) {
    const TbSoundSystemInfo info(config);
    const CMTLockMain guard(__FILE__, __LINE__);
    return SystemCommand::SetSystemInfo(info).Execute(&main.GetSoundManager()) != 0;
}

bool AsyncBankLoadingBuffer(BriselMain& main, const ISharedBuffer* const& buffer) {
    main.GetOrvikModule().SetAsyncBuffer(buffer);
    return true;
}

bool SetFileFat(BriselMain& main, IFileFat* const& fat) {
    main.GetOrvikModule().SetFat(fat);
    return true;
}

bool SetCriticalDebugHandler(BriselMain& main, ICriticalDebug* const& handler) {
    main.GetOrvikModule().SetCriticalDebugHandler(handler);
    return true;
}

bool SetStreamingDebugHandler(BriselMain& main, IStreamingDebug* const& handler) {
    main.GetOrvikModule().SetStreamingDebugHandler(handler);
    return true;
}

bool QueryBankControl(BriselMain& main, IBankLoadControl*& answer) {
    // The caller gets the main object's own back end module through its bank loading interface,
    // not a copy, so the pointer must not be deleted or used after that module is gone.
    answer = &main.GetOrvikModule();
    return true;
}

}  // namespace Do
}  // namespace audio::BriselRT::TbSysCommand
