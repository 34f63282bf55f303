// What a playing instance answers to the back end and the stream players while its voice plays: the
// next sample of a back-to-back or segmented sound, the start's result and the end of a sample.
#pragma once

namespace audio::BriselRT {

namespace Bank {
class CBank;
}

class ISndCallback {
public:
    virtual ~ISndCallback() = default;
    virtual void StartedCallback(int /*result*/) {}
    // The next sample to play back to back; bank null or number -1 when there is none.
    virtual void SoundCallback(Bank::CBank*& /*bank*/, int& /*sampleNumber*/) {}
    [[nodiscard]] virtual bool Complete() { return false; }
    virtual void CompletedCallback(void* /*handle*/, void* /*user*/, bool /*aborted*/) {}
    virtual void OnSoundFinishedPlaying() {}
    // The next section of a segmented stream: its file offset and sample number; false when none.
    virtual bool GetNextSampleCallback(int& /*streamOffset*/, int& /*sampleNumber*/) { return false; }
};

}  // namespace audio::BriselRT
