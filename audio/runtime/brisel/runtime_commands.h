// What the audio services ask of the event runtime beyond playing events: registering category data and
// banks, volumes and toggles, reverb, distances, off-screen ducking, debug hooks, memory queries and event
// limits. A command carries its parameters and runs at once through BriselMain::SystemCommand.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_event.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/orvik_module.h"

namespace audio::BriselRT {

// The commands hold or pass these types by pointer or reference, so this header needs their names
// but not their definitions.
class BriselMain;
class IGameInfo;
class INotifyBnkUserData;

// SetValueX copies this struct but not what it points at, so the name, the data and the slot
// variable must still exist when the command executes. The slot comes back through a pointer
// because the Do function receives the struct as const.
struct TRegisterBankDataInfo {
    const char* mName = nullptr;
    char* mData = nullptr;
    int mSize = 0;
    int* mpSlot = nullptr;  // receives the bank slot
};

// The header table is checked against its size when it registers.
struct TRegisterBankHeaderInfo {
    const char* mName = nullptr;
    char* mData = nullptr;
    int* mpSlot = nullptr;
    std::uint32_t mSize = 0;
};

// Both FixUpCategoryData and RegisterFixedUpCategoryData take this struct, so the command chosen,
// not a field in here, decides which of the two runs.
struct TRegisterCategoryDataInfo {
    const char* mBankPath = nullptr;  // the current language's speech bank, or null
    void* mData = nullptr;
    int mSize = 0;
    std::uint32_t* mpSlot = nullptr;  // receives the category slot
    std::uint32_t mNameHash = 0;
};

// A caller that sets one field still sends the other at its default, a cutoff of -1 or a duck
// volume of 0, since the command passes the whole struct.
struct TbLowPassFilter {
    int mCutoff = -1;
    float mDuckVolume = 0.0f;
};

// The buffer belongs to the caller: the command carries its address and size and neither allocates
// nor frees it.
struct TMemoryReport {
    void* mBuffer = nullptr;
    int mSize = 0;
};

// What a live instance tells a query.
struct TPlaceholderProperty {
    std::uint32_t mCategoryId = 0;
    std::uint32_t mEventId = 0;
    std::uint32_t mFlags = 0;
    std::uint32_t mFilterFlags = 0;
    // Wide enough for a pointer, unlike the 32-bit mHandle of HandleValue, so copying it into one
    // drops the upper half on a 64-bit build.
    std::uintptr_t mHandle = 0;
};

// The caller implements this and hands its address to QueryPlaceholderProperties. The command
// keeps the bare pointer and does not delete it, so the object must outlive Execute.
class IPlaceholderQuery {
public:
    virtual ~IPlaceholderQuery() = default;
    // False stops the query.
    virtual bool Query(const TPlaceholderProperty& property) = 0;
};

namespace TbSysCommand {

// Lets the runtime run any request through one virtual call without knowing its parameter type.
// Execute is const, so a command object can be run again with the same parameter.
class Command {
public:
    virtual ~Command() = default;
    [[nodiscard]] virtual bool Execute(BriselMain& main) const = 0;
};

// One command: its parameter and what it does.
template <class T, bool (*Run)(BriselMain&, const T&)>
class SetValueX final : public Command {
public:
    // Takes a copy, so a temporary argument is fine. For a pointer type the copy is of the address
    // alone, and the object behind it must live until Execute returns.
    explicit SetValueX(const T& value) : mValue(value) {}
    // Run is part of the type and is fixed at compile time. Two aliases with the same T and Run
    // are therefore one and the same type: SetSpeechVolume and SetUser1Volume cannot be overloaded
    // apart or told apart by a cast.
    [[nodiscard]] bool Execute(BriselMain& main) const override { return Run(main, mValue); }

private:
    T mValue;
};

// A query: the answer goes where the caller says.
template <class T, bool (*Run)(BriselMain&, T&)>
class GetValue final : public Command {
public:
    // Binds to the caller's variable without copying it, so that variable must outlive the
    // command. A temporary or a const object does not compile here.
    explicit GetValue(T& answer) : mValue(answer) {}
    // Writing the answer from a const method compiles because const does not reach through a
    // reference member. The wrapper does not clear the answer first, so whatever Run leaves
    // unwritten keeps the caller's earlier value.
    [[nodiscard]] bool Execute(BriselMain& main) const override { return Run(main, mValue); }

private:
    T& mValue;
};

// For requests without a parameter or an answer: the bool from Execute is all the caller gets
// back.
template <bool (*Run)(BriselMain&)>
class Plain final : public Command {
public:
    [[nodiscard]] bool Execute(BriselMain& main) const override { return Run(main); }
};

// An event's record in a category slot: the slot, the event, and the value to write.
template <class T>
struct EventValue {
    std::uint32_t mCategory = 0;
    std::uint32_t mEvent = 0;
    // Value-initialized, so a record given only its slot and event carries 0. With T as int8_t, as
    // in SetConcurrentInstanceLimit, the range is -128 to 127: a limit of 200 does not fit and
    // would arrive as -56.
    T mValue{};
};

struct HandleValue {
    std::uint32_t mHandle = 0;
    std::uint32_t mId = 0;
};

// The order matters in a positional initializer: {data, 3, 512} means preset 3 and a block of 512
// bytes, and swapped constants would still compile. The block itself is not copied into the
// command.
struct ReverbPresetData {
    char* mData = nullptr;
    std::uint32_t mPreset = 0;
    int mSize = 0;  // bytes of the block
};

// The three floats sit side by side, so a positional initializer with volume, decay and damping in
// the wrong order compiles without complaint.
struct ReverbSetting {
    std::uint32_t mPreset = 0;
    float mVolume = 0.0f;
    float mDecay = 0.0f;
    float mDamping = 0.0f;
};

// Both pointers travel together: a command built with one of them set carries null for the other.
struct DrawFunctions {
    void (*mLine)() = nullptr;
    void (*mRect)() = nullptr;
};

// These are namespace-level variables, not members of BriselMain, so the whole process shares one
// pair.
extern void (*gDrawLine)();
extern void (*gDrawRect)();

namespace Do {
// Each function here is a template argument of an alias below, so its signature must match
// exactly: const T& for SetValueX, T& for GetValue and no second parameter for Plain. Changing a
// parameter type means changing the alias with it.
bool RegisterMemoryBankData(BriselMain&, const TRegisterBankDataInfo&);
// Serves both UnregisterMemoryBank and UnregisterStreamingBankHeader. It receives a bare number,
// so it cannot tell from the call which of the two names was used.
bool UnregisterBank(BriselMain&, const std::uint32_t&);
bool RegisterStreamingBankHeader(BriselMain&, const TRegisterBankHeaderInfo&);
bool FixUpCategoryData(BriselMain&, const TRegisterCategoryDataInfo&);
bool RegisterFixedUpCategoryData(BriselMain&, const TRegisterCategoryDataInfo&);
bool FlushCategoryData(BriselMain&, const std::uint32_t&);
bool ImmediateBankLoad(BriselMain&, const bool&);
// T is itself a pointer here, so const T& reads as a reference to a constant pointer. The object
// behind it is not const and can be changed through the call.
bool QueryPlaceholderProperties(BriselMain&, IPlaceholderQuery* const&);
// Several aliases share this function and NothingFalse. Giving one of those commands real work
// means pointing its alias at a new function, since an edit here would change the others too.
bool Nothing(BriselMain&);
bool NothingFalse(BriselMain&);
bool SetOffScreenDucking(BriselMain&, const TbOffScreenDucking&);
bool SetLowPassFilter(BriselMain&, const TbLowPassFilter&);
bool Set3DReverbInfo(BriselMain&, const T3DReverbInfo&);
bool SetMemoryView(BriselMain&, IMemoryView* const&);
// The command stores the address of the text, not its characters, so a string built on the fly
// must stay alive until Execute returns.
bool SetBankType(BriselMain&, const char* const&);
bool SetBankUserDataNotification(BriselMain&, INotifyBnkUserData* const&);
bool SetGameInfo(BriselMain&, IGameInfo* const&);
bool SetDebugBreakFunction(BriselMain&, const AudioBreakFn&);
bool SetDebugTraceFunction(BriselMain&, const AudioTraceFn&);
bool SetDebugBreakActive(BriselMain&, const bool&);
bool SetDebugTraceActive(BriselMain&, const bool&);
bool EnableDebugTraceChannel(BriselMain&, const int&);
bool DisableDebugTraceChannel(BriselMain&, const int&);
bool PauseAll(BriselMain&);
bool RestartAll(BriselMain&);
bool SetDistanceMapping(BriselMain&, const float&);
bool GetNumberOfPlayingChannels(BriselMain&, std::uint32_t&);
bool LeaveUnchanged(BriselMain&, std::uint32_t&);
bool GetSizeOfUsedMemory(BriselMain&, std::uint32_t&);
bool GetMaxMemory(BriselMain&, std::uint32_t&);
bool GetPercentageOfUsedMemory(BriselMain&, float&);
bool FillMemoryReport(BriselMain&, const TMemoryReport&);
bool GetHeapStatus(BriselMain&);
bool SetDrawFunctions(BriselMain&, const DrawFunctions&);
bool SetDroppable(BriselMain&, const bool&);
// Volumes are unsigned integers, unlike the floats of the reverb commands. A fraction passed in
// parentheses is truncated, so SetMasterVolume(0.5f) would carry 0.
bool SetMasterVolume(BriselMain&, const std::uint32_t&);
// Also behind SetUser1Volume, so the speech and user 1 volumes are one setting, and a call through
// either name reaches the same function.
bool SetSpeechVolume(BriselMain&, const std::uint32_t&);
bool SetUser2Volume(BriselMain&, const std::uint32_t&);
bool SetSFXVolume(BriselMain&, const std::uint32_t&);
bool SetMusicVolume(BriselMain&, const std::uint32_t&);
bool ToggleMaster(BriselMain&, const bool&);
bool ToggleMusic(BriselMain&, const bool&);
bool ToggleSpeech(BriselMain&, const bool&);
// Also behind ToggleUser2, although user 2 has a volume function of its own. Its toggle is
// therefore shared with the effects while its volume is set separately.
bool ToggleSFX(BriselMain&, const bool&);
bool GetSFXVolume(BriselMain&, std::uint32_t&);
bool GetMusicVolume(BriselMain&, std::uint32_t&);
bool SetPathCallback(BriselMain&, void (*const&)());
// Two bools come back from this command: the answer, written to the caller's variable, and the
// result of Execute. They are separate and must not be mixed up.
bool GetCategoryLoadInfo(BriselMain&, bool&);
// Shaped as a setter with a const event, so there is no answer variable and the caller reads the
// bool that Execute returns.
bool DoesEventExistInCategory(BriselMain&, const TbAudioEvent&);
bool SetAllocFailCallback(BriselMain&, const AudioFailFn&);
bool SetEventCategoryId(BriselMain&, const HandleValue&);
bool SetConcurrentInstanceLimit(BriselMain&, const EventValue<std::int8_t>&);
bool SetMinRetriggerTime(BriselMain&, const EventValue<int>&);
bool RegisterReverbPresetData(BriselMain&, const ReverbPresetData&);
// A reference to the caller's pointer, so the pointer variable itself can be overwritten, not just
// the object it points at.
bool QueryBankControl(BriselMain&, IBankLoadControl*&);
bool SetReverb(BriselMain&, const ReverbSetting&);
bool SetReverbLevel(BriselMain&, const float&);
bool SetSpeakerConfig(BriselMain&, TbSpeaker::Config* const&);
// The buffer is const as well as the pointer, unlike the interface pointers around it, so it can
// be called only through const methods.
bool AsyncBankLoadingBuffer(BriselMain&, const ISharedBuffer* const&);
bool SetFileFat(BriselMain&, IFileFat* const&);
bool SetCriticalDebugHandler(BriselMain&, ICriticalDebug* const&);
bool SetStreamingDebugHandler(BriselMain&, IStreamingDebug* const&);
}  // namespace Do

using RegisterMemoryBankData = SetValueX<TRegisterBankDataInfo, Do::RegisterMemoryBankData>;
using UnregisterMemoryBank = SetValueX<std::uint32_t, Do::UnregisterBank>;
using RegisterStreamingBankHeader = SetValueX<TRegisterBankHeaderInfo, Do::RegisterStreamingBankHeader>;
using UnregisterStreamingBankHeader = SetValueX<std::uint32_t, Do::UnregisterBank>;
using FixUpCategoryData = SetValueX<TRegisterCategoryDataInfo, Do::FixUpCategoryData>;
using RegisterFixedUpCategoryData = SetValueX<TRegisterCategoryDataInfo, Do::RegisterFixedUpCategoryData>;
using FlushCategoryData = SetValueX<std::uint32_t, Do::FlushCategoryData>;
using ImmediateBankLoad = SetValueX<bool, Do::ImmediateBankLoad>;
using QueryPlaceholderProperties = SetValueX<IPlaceholderQuery*, Do::QueryPlaceholderProperties>;
using QueryCategoryProperties = Plain<Do::Nothing>;
using QueryMP3Properties = Plain<Do::Nothing>;
using SetOffScreenDucking = SetValueX<TbOffScreenDucking, Do::SetOffScreenDucking>;
using SetLowPassFilter = SetValueX<TbLowPassFilter, Do::SetLowPassFilter>;
using Set3DReverbInfo = SetValueX<T3DReverbInfo, Do::Set3DReverbInfo>;
using SetMemoryView = SetValueX<IMemoryView*, Do::SetMemoryView>;
using SetBankType = SetValueX<const char*, Do::SetBankType>;
using ReportBankMemoryData = Plain<Do::Nothing>;
using SetBankUserDataNotification = SetValueX<INotifyBnkUserData*, Do::SetBankUserDataNotification>;
using SetGameInfo = SetValueX<IGameInfo*, Do::SetGameInfo>;
using SetDebugBreakFunction = SetValueX<AudioBreakFn, Do::SetDebugBreakFunction>;
using SetDebugTraceFunction = SetValueX<AudioTraceFn, Do::SetDebugTraceFunction>;
using SetDebugBreakActive = SetValueX<bool, Do::SetDebugBreakActive>;
using SetDebugTraceActive = SetValueX<bool, Do::SetDebugTraceActive>;
using EnableDebugTraceChannel = SetValueX<int, Do::EnableDebugTraceChannel>;
using DisableDebugTraceChannel = SetValueX<int, Do::DisableDebugTraceChannel>;
using PauseAll = Plain<Do::PauseAll>;
using RestartAll = Plain<Do::RestartAll>;
using SetDistanceMapping = SetValueX<float, Do::SetDistanceMapping>;
using SetListenerDopplerScale = Plain<Do::NothingFalse>;
using GetMaxNumberOfChannels = GetValue<std::uint32_t, Do::LeaveUnchanged>;
using GetNumberOfPlayingChannels = GetValue<std::uint32_t, Do::GetNumberOfPlayingChannels>;
using GetSizeOfUsedMemory = GetValue<std::uint32_t, Do::GetSizeOfUsedMemory>;
using GetMaxMemory = GetValue<std::uint32_t, Do::GetMaxMemory>;
using GetPercentageOfUsedMemory = GetValue<float, Do::GetPercentageOfUsedMemory>;
using FillMemoryReport = SetValueX<TMemoryReport, Do::FillMemoryReport>;
using GetHeapStatus = Plain<Do::GetHeapStatus>;
using SetDrawFunctions = SetValueX<DrawFunctions, Do::SetDrawFunctions>;
using DrawMemoryUsage = Plain<Do::NothingFalse>;
using GetMemoryName = Plain<Do::NothingFalse>;
using SetHalfRate = Plain<Do::NothingFalse>;
using SetEAX = Plain<Do::NothingFalse>;
using SetGeometryInfo = Plain<Do::NothingFalse>;
using GetSampleLength = Plain<Do::NothingFalse>;
using SetDroppable = SetValueX<bool, Do::SetDroppable>;
using SetMasterVolume = SetValueX<std::uint32_t, Do::SetMasterVolume>;
using SetSpeechVolume = SetValueX<std::uint32_t, Do::SetSpeechVolume>;
using SetUser1Volume = SetValueX<std::uint32_t, Do::SetSpeechVolume>;
using SetUser2Volume = SetValueX<std::uint32_t, Do::SetUser2Volume>;
using SetSFXVolume = SetValueX<std::uint32_t, Do::SetSFXVolume>;
using SetMusicVolume = SetValueX<std::uint32_t, Do::SetMusicVolume>;
using ToggleMaster = SetValueX<bool, Do::ToggleMaster>;
using ToggleMusic = SetValueX<bool, Do::ToggleMusic>;
using ToggleSpeech = SetValueX<bool, Do::ToggleSpeech>;
using ToggleUser1 = SetValueX<bool, Do::ToggleSpeech>;
using ToggleSFX = SetValueX<bool, Do::ToggleSFX>;
using ToggleUser2 = SetValueX<bool, Do::ToggleSFX>;
using GetSFXVolume = GetValue<std::uint32_t, Do::GetSFXVolume>;
using GetMusicVolume = GetValue<std::uint32_t, Do::GetMusicVolume>;
using StartOutput = Plain<Do::Nothing>;
using SetPathCallback = SetValueX<void (*)(), Do::SetPathCallback>;
using SetConcurrentCallback = Plain<Do::Nothing>;
using GetCategoryLoadInfo = GetValue<bool, Do::GetCategoryLoadInfo>;
using DoesEventExistInCategory = SetValueX<TbAudioEvent, Do::DoesEventExistInCategory>;
using SetAllocFailCallback = SetValueX<AudioFailFn, Do::SetAllocFailCallback>;
using SetEventCategoryId = SetValueX<HandleValue, Do::SetEventCategoryId>;
using SetConcurrentInstanceLimit = SetValueX<EventValue<std::int8_t>, Do::SetConcurrentInstanceLimit>;
using SetMinRetriggerTime = SetValueX<EventValue<int>, Do::SetMinRetriggerTime>;
using RegisterReverbPresetData = SetValueX<ReverbPresetData, Do::RegisterReverbPresetData>;
using QueryBankControl = GetValue<IBankLoadControl*, Do::QueryBankControl>;
using SetReverb = SetValueX<ReverbSetting, Do::SetReverb>;
using SetReverbLevel = SetValueX<float, Do::SetReverbLevel>;
using SetSpeakerConfig = SetValueX<TbSpeaker::Config*, Do::SetSpeakerConfig>;
using AsyncBankLoadingBuffer = SetValueX<const ISharedBuffer*, Do::AsyncBankLoadingBuffer>;
using SetFileFat = SetValueX<IFileFat*, Do::SetFileFat>;
using SetCriticalDebugHandler = SetValueX<ICriticalDebug*, Do::SetCriticalDebugHandler>;
using SetStreamingDebugHandler = SetValueX<IStreamingDebug*, Do::SetStreamingDebugHandler>;

}  // namespace TbSysCommand
}  // namespace audio::BriselRT
