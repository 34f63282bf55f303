// Incremental expansion of compressed stream images: literal runs and back-references through a
// 16 KB window that doubles as the staging area, so the destination is written only in whole window
// blocks. A call produces at most a budget of output bytes and resumes exactly where it stopped, so a
// large image expands over several loading ticks.
//
// The compressed bytes may lie inside the destination (in-place expansion from the far end of a
// stream buffer). Every block written is checked against the compressed bytes not yet read, every
// back-reference against the window and the output produced so far, and the produced length against
// the header: a bad file fails with a reason instead of expanding into garbage.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace SOV {

// Header magics (big-endian, the first two bytes of the file).
inline constexpr std::uint32_t kDepackMagicSkip = 0x11FB;    // three skipped bytes before a 3-byte length
inline constexpr std::uint32_t kDepackMagicLong15 = 0x15FB;  // 4-byte length
inline constexpr std::uint32_t kDepackMagicLong16 = 0x16FB;  // 4-byte length

enum class DepackStatus : std::uint8_t {
    Running,   // more input to expand
    Finished,  // the end command has run
    Failed,    // the input was refused; Error() says why
};

class ResourceDePacker {
public:
    static constexpr std::uint32_t kWindowSize = 16384;

    // Starts a decompression of the whole compressed file into the destination. Both may be parts of
    // one buffer; the destination must then start at or before the source.
    void Init(std::span<const std::byte> source, std::span<std::byte> destination);

    // Runs commands for at most budget output bytes; budget returns the part not spent (0 when the
    // budget stopped the call). True when decompression is over (finished or failed), false when it
    // stopped only for the budget.
    [[nodiscard]] bool Update(std::int32_t& budget);

    // Once Update has returned true: checks the produced length against the header and copies the
    // unfinished window block to the destination. True when the image is complete; a refused image
    // leaves Status() Failed.
    [[nodiscard]] bool Finish();

    [[nodiscard]] DepackStatus Status() const { return mStatus; }
    [[nodiscard]] bool Failed() const { return mStatus == DepackStatus::Failed; }
    [[nodiscard]] const std::string& Error() const { return mError; }
    [[nodiscard]] std::uint32_t GetDepackLength() const { return DepackLength; }
    [[nodiscard]] std::uint32_t Produced() const { return mProduced; }

    // The fast path decodes whole commands at a time while input, budget, output length and window room
    // allow, and leaves every other command to the command-at-a-time path; with it off that path runs
    // alone (tests hold the two to the same results).
    void SetFastPath(bool enabled) { mFastPath = enabled; }

    // The uncompressed length a stream file carries in bytes 2 to 5 (big-endian); false when the file
    // is shorter than that.
    [[nodiscard]] static bool ReadStreamLength(std::span<const std::byte> file, std::uint32_t& length);

private:
    [[nodiscard]] bool Run(std::uint32_t& left);
    void RunWholeCommands(std::uint32_t& left);
    bool Fail(const char* what);
    [[nodiscard]] std::uint8_t Take();
    void CopyLiterals(std::uint32_t count);
    void CopyBackReference(std::uint32_t count);
    bool FlushWindow();
    [[nodiscard]] bool OutputFits(std::uint32_t count);
    [[nodiscard]] bool StartBackReference();

    std::uint32_t State = 0;
    std::uint32_t NeededBytes = 0;
    std::uint32_t RunLength2 = 0;  // bytes still to copy for the current back-reference
    std::uint32_t AvailableBytes = 0;
    const std::byte* pSrc = nullptr;
    std::byte* pDst = nullptr;
    std::uint32_t DepackLength = 0;
    std::uint32_t RefData_WriteOffset = 0;
    std::uint32_t RefData_ReadOffset = 0;
    bool FinishedFlag = false;
    std::uint32_t Type = 0;
    std::uint8_t Command = 0;
    std::array<std::uint8_t, 3> Data{};

    std::uint32_t mLiterals = 0;  // literals still to copy for the current command
    std::uint32_t mCopyLength = 0;
    std::uint32_t mDistance = 0;
    std::uint32_t mProduced = 0;  // output bytes of this file so far
    const std::byte* mSourceStart = nullptr;
    std::byte* mDestinationEnd = nullptr;
    DepackStatus mStatus = DepackStatus::Running;
    bool mFastPath = true;
    std::string mError;

    std::array<std::byte, kWindowSize> ReferenceData{};
};

}  // namespace SOV
