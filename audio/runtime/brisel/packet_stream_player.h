// Samples of a memory bank played back to back for a stitched instance. A one-channel XA sample goes to
// a sound-engine packet player as one packet, and once half of it has played the instance is asked for
// the next, so the samples join without a gap; any other sample plays as a bank voice, the next one
// started when the clock says the last has ended. Packet-stream handles carry bit 29.
#pragma once
#include <array>
#include <cstdint>

#include "audio/engine/sound_engine_services.h"
#include "audio/runtime/brisel/sound_bank.h"

struct SNDSAMPLEATTR;

namespace QV::Allocator {
class IAllocator;
}

namespace audio::BriselRT {

class ISndCallback;
class TbOrvik;
struct TbSoundSampleInfo;

inline constexpr int kPacketStreams = 10;
inline constexpr int kPacketEntries = 25;
inline constexpr std::uint32_t kPacketStopDelayMs = 1000;

class PacketStream {
public:
    PacketStream() = default;
    ~PacketStream() { Deinit(); }
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;

    // The handle, or -1 (the stream is free again).
    std::int32_t Start(std::int32_t handle, TbSoundSampleInfo& info, TbOrvik* backEnd);
    void Process();
    void Remove(bool stop);
    void Deinit();
    [[nodiscard]] bool IsPlaying() const { return mChannelHandle != -1 || mSNDControlHandle != -1; }

    std::int32_t mHandle = -1;
    std::int32_t mChannelHandle = -1;
    std::int32_t mSNDControlHandle = -1;
    float mCurrPitchFactor = 1.0f;
    bool mPaused = false;
    QV::Allocator::IAllocator* mpAlloc = nullptr;

    // Read by tests.
    [[nodiscard]] std::int32_t GetPatchNumber() const { return mPatchNumber; }
    [[nodiscard]] std::int32_t GetNextSubmitPosition() const { return mNextSubmitPosition; }
    [[nodiscard]] bool IsNonPacket() const { return mNonPacketStreamed; }

private:
    bool PacketPlay(const SNDSAMPLEATTR& attr, SNDPLAYOPTS& options);
    bool NonPacketPlay(SNDPLAYOPTS& options);
    bool FillPacketBuffer();
    bool FillNonPacketBuffer();
    bool GetNextPatch();
    void ProcessFrame(int frames);
    void OnFinish();
    static void FramesFunc(int player, int frames, void* stream);
    static void FinishFunc(const void* data, void* stream);

    Bank::CBank* mpBank = nullptr;
    std::int32_t mPatchNumber = 0;
    static constexpr Bank::CSampleFormat kUndescribed{22050, Bank::eFormatInvalid, Bank::eChannelInvalid,
                                                      Bank::eDefault};
    Bank::CSampleFormat mFormat = kUndescribed;
    ISndCallback* mpCallback = nullptr;
    void* mpPacket = nullptr;
    std::int32_t mCurrentPatchSize = 0;
    std::int32_t mStreamingPosition = 0;
    std::int32_t mNextSubmitPosition = 0;
    bool mLooping = false;
    bool mNonPacketStreamed = false;
    bool mComplete = false;
    bool mRemoveMe = false;
    std::uint32_t mStopTime = 0;
    std::uint32_t mCurrTime = 0;
    std::uint32_t mPrevTime = 0;
    SNDPLAYOPTS mOptions{};  // the start's options, for the timed mode's next voices
};

class PacketStreamPlayer {
public:
    PacketStreamPlayer() = default;
    PacketStreamPlayer(const PacketStreamPlayer&) = delete;
    PacketStreamPlayer& operator=(const PacketStreamPlayer&) = delete;

    void Init(QV::Allocator::IAllocator* alloc);
    void Deinit();
    std::int32_t Play(TbSoundSampleInfo& info, TbOrvik* backEnd);
    bool Stop(std::int32_t handle);
    void Process();
    [[nodiscard]] std::int32_t GetControlHandle(std::int32_t handle) const;
    void UpdatePitch(std::int32_t handle, float factor);
    [[nodiscard]] const PacketStream* Find(std::int32_t handle) const;

private:
    std::array<PacketStream, kPacketStreams> mPacketStream{};
    std::uint32_t mHandleIndex = 0;
    QV::Allocator::IAllocator* mpAlloc = nullptr;
};

}  // namespace audio::BriselRT
