// What the host records for its tests while a game plays (the speaker's samples, the remotes' commands)
// stays out of what operator new serves: in the game program that is the game heap, and a record grown
// there crept up with every sound the remote played until the heap had no room for the game's own blocks.
// This executable replaces operator new so that it can count what the host asks of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/wpad/wpad.h"
#include "platform/wpad/wpad_host.h"

namespace {

thread_local bool tCounting = false;
thread_local std::size_t tCountedBytes = 0;

void* Take(const std::size_t size) {
    if (tCounting) {
        tCountedBytes += size;
    }
    return std::malloc(size != 0 ? size : 1);
}

// Counts what the calling thread asks of operator new while it lives.
class OperatorNewCount {
public:
    OperatorNewCount() {
        tCountedBytes = 0;
        tCounting = true;
    }
    ~OperatorNewCount() { tCounting = false; }
    OperatorNewCount(const OperatorNewCount&) = delete;
    OperatorNewCount& operator=(const OperatorNewCount&) = delete;
    [[nodiscard]] static std::size_t Bytes() { return tCountedBytes; }
};

}  // namespace

void* operator new(const std::size_t size) {
    void* block = Take(size);
    if (block == nullptr) {
        std::abort();  // built without exceptions
    }
    return block;
}
void* operator new[](const std::size_t size) {
    return operator new(size);
}
void* operator new(const std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace {

class HostRecordsHeapTest : public testing::Test {
protected:
    void SetUp() override {
        Host::Wpad::Reset();
        Host::Wpad::ClearLogs();
        Host::Wpad::Connect(0, WPAD_DEV_CORE);
        ASSERT_TRUE(Host::Wpad::IsConnected(0));
    }
    void TearDown() override {
        Host::Wpad::ClearLogs();
        Host::Wpad::Reset();
    }
};

TEST_F(HostRecordsHeapTest, TheSpeakersSamplesTakeNothingFromOperatorNew) {
    static_cast<void>(WPADControlSpeaker(0, WPAD_SPEAKER_ON, nullptr));
    static_cast<void>(WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr));
    ASSERT_TRUE(WPADCanSendStreamData(0));
    // A minute and more of sound at the remote's rate, in its 20-byte packets of two samples a byte.
    constexpr std::uint16_t kPacket = 20;
    constexpr int kPackets = 10000;
    const std::uint8_t packet[kPacket] = {0x12, 0x34};
    {
        const OperatorNewCount count;
        for (int i = 0; i < kPackets; ++i) {
            ASSERT_EQ(WPADSendStreamData(0, packet, kPacket), WPAD_ERR_NONE);
        }
        EXPECT_EQ(OperatorNewCount::Bytes(), 0u);
    }
    EXPECT_EQ(Host::Wpad::SpeakerPacketCount(0), static_cast<std::uint32_t>(kPackets));
    EXPECT_EQ(Host::Wpad::SpeakerOutput(0).size(), static_cast<std::size_t>(kPackets) * kPacket * 2);
}

TEST_F(HostRecordsHeapTest, TheRemotesCommandLogsTakeNothingFromOperatorNew) {
    {
        const OperatorNewCount count;
        for (int i = 0; i < 5000; ++i) {
            WPADControlMotor(0, i % 2 == 0 ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP);
            static_cast<void>(WPADControlSpeaker(0, i % 2 == 0 ? WPAD_SPEAKER_ON : WPAD_SPEAKER_OFF, nullptr));
        }
        EXPECT_EQ(OperatorNewCount::Bytes(), 0u);
    }
    EXPECT_EQ(Host::Wpad::MotorLog().size(), Host::Wpad::kLogLimit);
    EXPECT_EQ(Host::Wpad::SpeakerLog().size(), Host::Wpad::kLogLimit);
}

}  // namespace
