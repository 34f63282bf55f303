// A playing instance of a sound event, from the player's request until its sound has ended, faded out
// or been stopped: it chooses its sound and sample, filters itself (retrigger time, instance limit,
// range), fades, fills the back end's sample description and follows its voice. Three kinds: a single
// voice, a multi instance that plays the event's sounds one after another as children, and a stitched
// instance that plays segments back to back on one stream.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/audio_event.h"
#include "audio/runtime/brisel/placeholder_pickers.h"
#include "audio/runtime/brisel/placeholder_properties.h"
#include "audio/runtime/brisel/snd_callback.h"

namespace audio::BriselRT {

class PlaceHolderManager;
class TbMapStreamer;
class TbOrvik;
class TbSoundManager;
struct TbSoundSampleInfo;

class PlaceHolder : public ISndCallback {
public:
    explicit PlaceHolder(PlaceHolderManager& manager) : mManager(manager) {}
    ~PlaceHolder() override = default;
    PlaceHolder(const PlaceHolder&) = delete;
    PlaceHolder& operator=(const PlaceHolder&) = delete;

    // The new handle, or 0 (nothing to play, or waiting for the sample's bank).
    std::uint32_t Init(CCategoryContainer* container, CEventData* eventData, const TbAudioEvent& request,
                       PlaceHolder* parent);
    // Stops the voice and drops the handle.
    void Deinit();

    // Whether the instance is a candidate to sound this pass.
    virtual bool ProcessPositionAndPriority();
    virtual int PlaySample(std::uint32_t /*now*/) { return 0; }
    virtual bool FinishedPlaying(std::uint32_t now);
    virtual int Stop();
    virtual void StopPlaying();
    void StopNoFade();
    int Pause();
    int UnPause();
    void SetVolume(std::uint32_t volume);
    [[nodiscard]] std::uint32_t GetVolume() const;
    void SetPitch(std::uint32_t pitch);

    virtual std::int8_t ChooseStartOrStopSound(CSoundData* /*sounds*/, PlaceHolder* /*child*/) { return -1; }
    [[nodiscard]] virtual bool IsStartOrStopSound(std::int8_t /*index*/) const { return false; }
    [[nodiscard]] virtual bool IsEventFlagSet(std::uint32_t flag) const;
    virtual void SetEventFlag(std::uint32_t flag);
    [[nodiscard]] virtual bool IsSoundFlagSet(std::int8_t index, const CSoundData* sound, std::uint32_t flag) const;
    virtual void SetSoundFlag(std::int8_t index, CSoundData* sound, std::uint32_t flag);
    virtual void RemoveSoundFlag(std::int8_t index, CSoundData* sound, std::uint32_t flag);
    virtual bool FillBasicSampleInfo(TbSoundSampleInfo& info);
    virtual bool InitSound();
    virtual void InitFadeIn();
    // True when the voice has ended (and the instance with it).
    virtual bool ProcessFinishedVoice();

    // The sample description for a voice start; false when the voice must not start.
    bool FillSampleInfo(std::uint32_t now, TbSoundSampleInfo& info);
    // Sends position, volume, distances, pitch and pause changes to the playing voice.
    void Respatialise();
    // Fades, the finished voice, then the start of the voice: one admitted pass.
    void ProcessPlaying(std::uint32_t now);
    void SetPlayingFlag(bool playing);

    [[nodiscard]] PlaceHolderProperties& Properties() { return mProperties; }
    [[nodiscard]] const PlaceHolderProperties& Properties() const { return mProperties; }
    [[nodiscard]] PlaceHolderSoundManager& SoundState() { return mSoundManager; }
    // The state the sounds are chosen through: the parent's for a child.
    [[nodiscard]] PlaceHolderSoundManager& ChoiceState();
    // The instance whose marks and start and stop sounds count: the parent for a child.
    [[nodiscard]] PlaceHolder& Owner() { return mProperties.mpParent != nullptr ? *mProperties.mpParent : *this; }
    [[nodiscard]] PlaceHolderManager& Manager() const { return mManager; }

    PlaceHolder* mpRankNext = nullptr;  // the ranked list of one pass
    bool mRanked = false;

protected:
    [[nodiscard]] TbSoundManager& Sound() const;
    [[nodiscard]] TbOrvik& Orvik() const;
    [[nodiscard]] TbMapStreamer& MapStreamer() const;
    [[nodiscard]] static std::uint32_t Now();
    // Checks 1 to 4 of a voice start: -1 to go on, else the answer.
    int CheckBeforeStart(std::uint32_t now);
    // Starts the voice from a filled description: 1, or 0 after stopping the instance.
    int StartVoice(std::uint32_t now, std::uint32_t extraMask);
    void InitVolume();
    void InitPitch();
    bool SetLengthms();
    bool CheckForBankReady();
    void SetOutOfRange(bool out);
    void SetTooManyPlaying(bool tooMany);
    // The event's limit is set and as many instances as it allows already play.
    [[nodiscard]] bool InstanceLimitReached() const;
    [[nodiscard]] float ChangeDistPriority();
    void UpdateLoopAutoFade(std::uint32_t now);
    [[nodiscard]] float CalcRandomPan() const;
    [[nodiscard]] std::int8_t CalcRandomReverb();
    // The chosen sample's bank slot and its resolved sample number; false when unknown.
    bool ResolveSampleNumber(std::uint32_t& number);
    void FillOffScreenDucking(TbSoundSampleInfo& info) const;

    PlaceHolderManager& mManager;
    PlaceHolderProperties mProperties;
    PlaceHolderSamplePicker mSamplePicker;
    PlaceHolderSoundManager mSoundManager;
};

class PlaceHolderSingle final : public PlaceHolder {
public:
    using PlaceHolder::PlaceHolder;
    int PlaySample(std::uint32_t now) override;
};

// The multi and stitched kinds keep their played marks, cycle flag and start and stop sounds in their
// own state, so their order restarts with each instance.
class PlaceHolderOwnMarks : public PlaceHolder {
public:
    using PlaceHolder::PlaceHolder;
    std::int8_t ChooseStartOrStopSound(CSoundData* sounds, PlaceHolder* child) override;
    [[nodiscard]] bool IsStartOrStopSound(std::int8_t index) const override;
    [[nodiscard]] bool IsEventFlagSet(std::uint32_t flag) const override { return mProperties.IsFlagSet(flag); }
    void SetEventFlag(std::uint32_t flag) override { mProperties.SetFlag(static_cast<std::uint16_t>(flag)); }
    [[nodiscard]] bool IsSoundFlagSet(std::int8_t index, const CSoundData* sound, std::uint32_t flag) const override;
    void SetSoundFlag(std::int8_t index, CSoundData* sound, std::uint32_t flag) override;
    void RemoveSoundFlag(std::int8_t index, CSoundData* sound, std::uint32_t flag) override;
};

class PlaceHolderMulti final : public PlaceHolderOwnMarks {
public:
    using PlaceHolderOwnMarks::PlaceHolderOwnMarks;
    bool InitSound() override { return true; }
    int PlaySample(std::uint32_t now) override;
    bool FinishedPlaying(std::uint32_t) override { return false; }
    bool ProcessFinishedVoice() override { return true; }
    bool ProcessPositionAndPriority() override;
    int Stop() override;
    void StopPlaying() override;

    int PlaySound(std::uint32_t now);

private:
    bool CreatePlaceHolder(SoundItem& item);
    void StopChildren();
    [[nodiscard]] bool AnyChildAlive() const;
    // Holds the children while the instance is paused and starts none, the sequence keeping its time.
    [[nodiscard]] bool HoldChildren(std::uint32_t now);

    std::uint32_t mPausedAt = 0;  // when the instance was seen paused; 0 while it plays
};

class PlaceHolderStitched final : public PlaceHolderOwnMarks {
public:
    using PlaceHolderOwnMarks::PlaceHolderOwnMarks;
    int PlaySample(std::uint32_t now) override;
    bool FinishedPlaying(std::uint32_t) override { return false; }
    bool ProcessFinishedVoice() override { return false; }
    bool FillBasicSampleInfo(TbSoundSampleInfo& info) override;
    void InitFadeIn() override;

    void StartedCallback(int result) override;
    void SoundCallback(Bank::CBank*& bank, int& sampleNumber) override;
    void OnSoundFinishedPlaying() override;
    bool GetNextSampleCallback(int& streamOffset, int& sampleNumber) override;

private:
    // The last segment was handed out (or is due): true when no further one follows.
    bool NoFurtherSegment();
};

}  // namespace audio::BriselRT
