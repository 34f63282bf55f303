/*
 * Decompresses literal runs and back-references through a window buffer, in portions set by the
 * caller's output budget. Init attaches the buffers, Update is repeated until it reports the end,
 * and Finish checks the length and writes the last partial window. Run is a state machine whose
 * step, pending counts and offsets live in members, so it can stop inside a copy; with mFastPath
 * set, RunWholeCommands first handles the commands that need no stop. Output goes into
 * ReferenceData, which doubles as the history for back-references, and FlushWindow moves each full
 * window to the destination.
 */
#include "assets/compression/resource_depacker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace SOV {

namespace resource_depacker {

// The steps of the state machine; the numbers are stored so that a call resumes where the last one
// stopped.
enum Step : std::uint32_t {
    // Two rules bind these numbers: each copy step directly follows its literals step, because Run
    // gets there by adding 1 (6 to 7, 9 to 10, 12 to 13), and the header steps are those up to
    // kLength4, because Run compares against it to choose an error text.
    kStart = 0,
    kMagic = 1,
    kSkip = 2,
    kLength3 = 3,
    kLength4 = 4,
    kTwoByte = 5,
    kTwoByteLiterals = 6,
    kTwoByteCopy = 7,
    kThreeByte = 8,
    kThreeByteLiterals = 9,
    kThreeByteCopy = 10,
    kFourByte = 11,
    kFourByteLiterals = 12,
    kFourByteCopy = 13,
    kLiteralRun = 14,
    kEnd = 15,
    kCommand = 16,
};

// The ranges are half-open, so buffers that merely touch do not overlap: 16 bytes at 0 and 16
// bytes at 16 give false. An empty range overlaps nothing.
[[nodiscard]] bool RangesOverlap(const std::byte* a, std::size_t aSize, const std::byte* b, std::size_t bSize) {
    if (aSize == 0 || bSize == 0) {
        return false;
    }
    // Unrelated buffers may be compared only as integers.
    const auto aStart = reinterpret_cast<std::uintptr_t>(a);
    const auto bStart = reinterpret_cast<std::uintptr_t>(b);
    return aStart < bStart + bSize && bStart < aStart + aSize;
}

// Copies n bytes as memmove does, with fixed-size moves for short runs: every byte of the source is
// read before any is written, so a source ahead of an overlapping destination is copied correctly.
template <std::size_t N>
inline void MoveEnds(std::byte* dst, const std::byte* src, std::size_t n) {
    // n must lie between N and 2N. With N = 4 and n = 6 the head covers bytes 0 to 3 and the tail
    // 2 to 5; above 2N the middle would stay uncopied, and below N the tail would start before
    // src.
    std::byte head[N];
    std::byte tail[N];
    std::memcpy(head, src, N);
    std::memcpy(tail, src + n - N, N);
    std::memcpy(dst, head, N);
    std::memcpy(dst + n - N, tail, N);
}

// Picks the N that keeps n within the bounds of MoveEnds: 5 goes as two moves of 4, 20 as two of
// 16. Zero copies nothing.
inline void MoveShort(std::byte* dst, const std::byte* src, std::size_t n) {
    if (n >= 16) {
        if (n <= 32) {
            MoveEnds<16>(dst, src, n);
        } else {
            std::memmove(dst, src, n);
        }
    } else if (n >= 8) {
        MoveEnds<8>(dst, src, n);
    } else if (n >= 4) {
        MoveEnds<4>(dst, src, n);
    } else if (n >= 2) {
        MoveEnds<2>(dst, src, n);
    } else if (n == 1) {
        *dst = *src;
    }
}

// Repeats the last `distance` bytes before dst until n bytes are written (distance < n): each copy
// reads only bytes already written and doubles the repeated span.
inline void RepeatPattern(std::byte* dst, std::uint32_t distance, std::uint32_t n) {
    if (distance == 1) {
        std::memset(dst, std::to_integer<int>(dst[-1]), n);
        return;
    }
    // Distance 3 and n = 10 go as pieces of 3, 6 and 1. The source starts at dst - distance each
    // time and ends at dst + done at the latest, so it never runs into the piece being written. A
    // distance of 0 would not advance; the decoded distances are at least 1.
    for (std::uint32_t done = 0; done < n;) {
        const std::uint32_t piece = std::min(done + distance, n - done);
        MoveShort(dst + done, dst - distance, piece);
        done += piece;
    }
}

}  // namespace resource_depacker

void ResourceDePacker::Init(std::span<const std::byte> source, std::span<std::byte> destination) {
    using namespace resource_depacker;
    State = kStart;
    // With 0 here, the first pass of Run enters kStart without asking for input.
    NeededBytes = 0;
    RunLength2 = 0;
    FinishedFlag = false;
    RefData_WriteOffset = 0;
    RefData_ReadOffset = 0;
    DepackLength = 0;
    Type = 0;
    Command = 0;
    Data = {};
    pSrc = source.data();
    AvailableBytes = static_cast<std::uint32_t>(std::min<std::size_t>(source.size(), UINT32_MAX));
    pDst = destination.data();
    mSourceStart = source.data();
    mDestinationEnd = destination.data() + destination.size();
    mLiterals = 0;
    mCopyLength = 0;
    mDistance = 0;
    // ReferenceData is not cleared, so it may hold bytes of an earlier file. The checks of each
    // distance against the bytes produced so far keep references away from them.
    mProduced = 0;
    mStatus = DepackStatus::Running;
    mError.clear();
}

// Reads bytes 2 to 5 with the highest byte first, the layout Run takes in through kLength3 and
// kLength4: 00 01 20 00 gives 73728. On false, length is left unchanged.
bool ResourceDePacker::ReadStreamLength(std::span<const std::byte> file, std::uint32_t& length) {
    if (file.size() < 6) {
        return false;
    }
    length = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        length = (length << 8) | std::to_integer<std::uint32_t>(file[i]);
    }
    return true;
}

// Returns true so that Run can return it directly as "over"; helpers that report success return
// false themselves. The offset in the text is that of the next unread byte, not of the command's
// start.
bool ResourceDePacker::Fail(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "compressed data at offset 0x%zX: %s",
                  static_cast<std::size_t>(pSrc - mSourceStart), what);
    mError = text;
    mStatus = DepackStatus::Failed;
    NeededBytes = 0xFFFFFFFF;
    return true;  // decompression is over
}

// Does not test for input: Run has already checked that NeededBytes are there, so each step must
// set NeededBytes to what the next one takes.
std::uint8_t ResourceDePacker::Take() {
    const auto value = std::to_integer<std::uint8_t>(*pSrc);
    ++pSrc;
    --AvailableBytes;
    return value;
}

// Subtracting avoids the overflow that mProduced + count could have. It relies on mProduced never
// passing DepackLength, which holds because output is checked here or in RunWholeCommands before
// it is made.
bool ResourceDePacker::OutputFits(std::uint32_t count) {
    return count <= DepackLength - mProduced;
}

bool ResourceDePacker::FlushWindow() {
    using namespace resource_depacker;
    // In place, a block may only cover compressed bytes that have already been read.
    if (RangesOverlap(pDst, kWindowSize, pSrc, AvailableBytes)) {
        Fail("in-place output would overwrite compressed bytes not yet read");
        return false;
    }
    // The block fits the destination without a test here: its bytes are already counted in
    // mProduced, which stays within DepackLength, and the header steps compared that with the
    // destination's size.
    std::memcpy(pDst, ReferenceData.data(), kWindowSize);
    pDst += kWindowSize;
    RefData_WriteOffset = 0;
    return true;
}

void ResourceDePacker::CopyLiterals(std::uint32_t count) {
    while (count > 0 && mStatus == DepackStatus::Running) {
        // The caller has checked input and output for count. A run is split at the window's end:
        // with 4 bytes left there, 10 literals go as 4, a flush, then 6 at offset 0. A refused
        // flush changes mStatus and ends the loop.
        const std::uint32_t piece = std::min(count, kWindowSize - RefData_WriteOffset);
        std::memcpy(ReferenceData.data() + RefData_WriteOffset, pSrc, piece);
        pSrc += piece;
        AvailableBytes -= piece;
        RefData_WriteOffset += piece;
        mProduced += piece;
        count -= piece;
        if (RefData_WriteOffset == kWindowSize) {
            FlushWindow();
        }
    }
}

void ResourceDePacker::CopyBackReference(std::uint32_t count) {
    std::byte* window = ReferenceData.data();
    while (count > 0 && mStatus == DepackStatus::Running) {
        // A piece stops where either offset reaches the window's end, so both spans are
        // contiguous. The write offset returns to 0 through FlushWindow, the read offset through
        // the remainder below.
        const std::uint32_t piece =
            std::min({count, kWindowSize - RefData_WriteOffset, kWindowSize - RefData_ReadOffset});
        if (RefData_ReadOffset < RefData_WriteOffset && RefData_WriteOffset - RefData_ReadOffset < piece) {
            // A distance shorter than the copy repeats the last bytes: byte by byte, in ascending order.
            for (std::uint32_t i = 0; i < piece; ++i) {
                // With the last two bytes A B, distance 2 and a count of 5, this writes A B A B A.
                // memmove would instead copy the old bytes beyond the write offset.
                window[RefData_WriteOffset + i] = window[RefData_ReadOffset + i];
            }
        } else {
            // Ascending copy with the source ahead of (or clear of) the destination.
            std::memmove(window + RefData_WriteOffset, window + RefData_ReadOffset, piece);
        }
        RefData_WriteOffset += piece;
        RefData_ReadOffset = (RefData_ReadOffset + piece) % kWindowSize;
        mProduced += piece;
        count -= piece;
        if (RefData_WriteOffset == kWindowSize) {
            FlushWindow();
        }
    }
}

bool ResourceDePacker::StartBackReference() {
    // The window holds the last 16 KB of this file's output; anything further back, or before the
    // file's first byte, would be stale.
    if (mDistance > kWindowSize) {
        Fail("back-reference reaches beyond the window");
        return false;
    }
    if (mDistance > mProduced) {
        Fail("back-reference reaches before the start of the output");
        return false;
    }
    if (!OutputFits(mCopyLength)) {
        Fail("output longer than the header's length");
        return false;
    }
    // Runs after the command's literals, so the distance counts from behind them. Adding
    // kWindowSize keeps the unsigned value from going below zero: write offset 100 and distance
    // 300 give kWindowSize - 200, in the tail of the previous block.
    RefData_ReadOffset = (RefData_WriteOffset + kWindowSize - mDistance) % kWindowSize;
    RunLength2 = mCopyLength;
    return true;
}

// True means over, whether finished or failed; Finish tells which. The budget comes back as what
// was not used. A zero or negative budget still lets header and command bytes be read, up to the
// first step that has output to make.
bool ResourceDePacker::Update(std::int32_t& budget) {
    std::uint32_t left = budget > 0 ? static_cast<std::uint32_t>(budget) : 0;
    const bool over = Run(left);
    budget = static_cast<std::int32_t>(left);
    return over;
}

// Whole commands, each taken only when nothing in it can fail or stop: all its bytes are there, the
// budget and the header's length cover its output, its back-reference lies inside the window and the
// output so far without wrapping, and the window block does not fill (block writes and their in-place
// check stay with the command-at-a-time path). Anything else, and the end command, is left to that path
// with the state exactly as it would have left it.
void ResourceDePacker::RunWholeCommands(std::uint32_t& left) {
    using namespace resource_depacker;
    const std::byte* src = pSrc;
    std::uint32_t available = AvailableBytes;
    std::uint32_t write = RefData_WriteOffset;
    std::uint32_t read = RefData_ReadOffset;
    std::uint32_t produced = mProduced;
    std::uint32_t budget = left;
    std::byte* const window = ReferenceData.data();
    const auto at = [&src](std::uint32_t i) { return std::to_integer<std::uint32_t>(src[i]); };

    // Four bytes are the longest command header, so at(0) to at(3) stay inside the input and
    // available - header cannot go below zero. Shorter remainders are left to Run.
    while (available >= 4) {
        const std::uint32_t command = at(0);
        std::uint32_t header = 1;
        std::uint32_t literals = 0;
        std::uint32_t copy = 0;
        std::uint32_t distance = 0;
        if (command < 0x80) {
            header = 2;
            literals = command & 3u;
            copy = ((command >> 2) & 7u) + 3;
            // Bytes 2D 10 give 1 literal, a copy of 3 + 3 = 6 and a distance of 256 + 16 + 1 =
            // 273.
            distance = ((command & 0x60u) << 3) + at(1) + 1;
        } else if (command < 0xC0) {
            header = 3;
            literals = at(1) >> 6;
            copy = (command & 0x3Fu) + 4;
            distance = ((at(1) & 0x3Fu) << 8) + at(2) + 1;
        } else if (command < 0xE0) {
            header = 4;
            literals = command & 3u;
            copy = (((command >> 2) & 3u) << 8) + at(3) + 5;
            distance = (((command >> 4) & 1u) << 16) + (at(1) << 8) + at(2) + 1;
        } else if (command < 0xFC) {
            literals = ((command & 0x1Fu) * 4) + 4;
        } else {
            break;
        }
        const std::uint32_t total = literals + copy;
        if (available - header < literals || total > budget || total > DepackLength - produced ||
            total >= kWindowSize - write) {
            // src has not moved yet, so Run reads this command again from its first byte. The last
            // test uses >= because a total that exactly fills the window would call for a flush.
            break;
        }
        const std::uint32_t target = write + literals;
        std::uint32_t from = 0;
        if (copy != 0) {
            if (distance > kWindowSize || distance > produced + literals) {
                break;
            }
            // target lies behind the literals, as it does for StartBackReference. With target 100
            // and distance 300 the source starts at kWindowSize - 200, so a copy of more than 200
            // bytes would wrap and is refused below.
            from = distance <= target ? target - distance : target + kWindowSize - distance;
            if (from > target && from + copy > kWindowSize) {
                break;  // the reference wraps around the window's end
            }
        }
        // A command's few literals go as one word of four when the copy after them overwrites the rest
        // and does not read it first (the window's bytes ahead are the last block's, which references
        // still read).
        if (copy != 0 && total >= 4 && available - header >= 4 && (from < target || from >= write + 4)) {
            // With 1 literal and a copy of 6, the word also puts 3 foreign bytes at write + 1 to
            // write + 3, and the copy from write + 1 then covers them. A total of at least 4
            // guarantees that cover.
            std::memcpy(window + write, src + header, 4);
        } else {
            MoveShort(window + write, src + header, literals);
        }
        src += header + literals;
        available -= header + literals;
        if (copy != 0) {
            // In both cases one move is enough: the source lies ahead of the target, or it ends at
            // or before it. Otherwise the copy reads its own output and has to repeat the pattern.
            if (from > target || distance >= copy) {
                MoveShort(window + target, window + from, copy);
            } else {
                RepeatPattern(window + target, distance, copy);
            }
            read = (from + copy) % kWindowSize;
        }
        write = target + copy;
        produced += total;
        budget -= total;
    }
    // State and NeededBytes stay at kCommand and 1, so Run continues with a command byte, and
    // fails there if no input is left.
    pSrc = src;
    AvailableBytes = available;
    RefData_WriteOffset = write;
    RefData_ReadOffset = read;
    mProduced = produced;
    left = budget;
}

bool ResourceDePacker::Run(std::uint32_t& left) {
    using namespace resource_depacker;
    for (;;) {
        if (mStatus != DepackStatus::Running) {
            return true;
        }
        if (State == kCommand && mFastPath) {
            RunWholeCommands(left);
        }
        // Each step's input must be there in full, since Run does not wait for more. The copy
        // steps set NeededBytes to 0 because they read only the window.
        if (AvailableBytes < NeededBytes) {
            // A cut file is refused rather than taken as ended.
            return Fail(State <= kLength4 ? "header cut short" : "input ends before the end command");
        }
        switch (State) {
            case kStart:
                NeededBytes = 2;
                State = kMagic;
                break;
            case kMagic: {
                const std::uint32_t high = Take();
                // The high byte is taken in a statement of its own, because C++ does not fix which
                // operand of | is evaluated first. The length bytes below follow the same rule.
                Type = (high << 8) | Take();
                NeededBytes = 3;
                State = Type == kDepackMagicSkip ? kSkip : kLength3;
                break;
            }
            case kSkip:
                pSrc += 3;
                AvailableBytes -= 3;
                NeededBytes = 3;
                State = kLength3;
                break;
            case kLength3: {
                std::uint32_t length = Take();
                length = (length << 8) | Take();
                DepackLength = (length << 8) | Take();
                NeededBytes = 1;
                // For these types DepackLength holds only the upper three of four bytes, so the
                // comparison with the destination waits for kLength4: 00 01 20 becomes 00 01 20
                // 00.
                if (Type == kDepackMagicLong15 || Type == kDepackMagicLong16) {
                    State = kLength4;
                    break;
                }
                State = kCommand;
                if (DepackLength > static_cast<std::size_t>(mDestinationEnd - pDst)) {
                    return Fail("uncompressed length exceeds the destination");
                }
                break;
            }
            case kLength4:
                DepackLength = (DepackLength << 8) | Take();
                NeededBytes = 1;
                State = kCommand;
                if (DepackLength > static_cast<std::size_t>(mDestinationEnd - pDst)) {
                    return Fail("uncompressed length exceeds the destination");
                }
                break;
            case kCommand:
                Command = Take();
                if (Command < 0x80) {
                    State = kTwoByte;
                    NeededBytes = 1;
                } else if (Command < 0xC0) {
                    State = kThreeByte;
                    NeededBytes = 2;
                } else if (Command < 0xE0) {
                    State = kFourByte;
                    NeededBytes = 3;
                } else if (Command < 0xFC) {
                    State = kLiteralRun;
                    // E2 gives 2 * 4 + 4 = 12 literals; the largest command here, FB, gives 112.
                    mLiterals = ((Command & 0x1Fu) * 4) + 4;
                    NeededBytes = mLiterals;
                } else {
                    State = kEnd;
                    // The end command can still carry up to 3 literals: FC has none, FD has 1.
                    mLiterals = Command & 3u;
                    NeededBytes = mLiterals;
                }
                break;
            case kTwoByte:
                Data[0] = Take();
                mLiterals = Command & 3u;
                mCopyLength = ((Command >> 2) & 7u) + 3;
                mDistance = ((Command & 0x60u) << 3) + Data[0] + 1;
                NeededBytes = mLiterals;
                State = kTwoByteLiterals;
                break;
            case kThreeByte:
                Data[0] = Take();
                Data[1] = Take();
                mLiterals = Data[0] >> 6;
                mCopyLength = (Command & 0x3Fu) + 4;
                // Bytes 85 81 02 give 2 literals, a copy of 5 + 4 = 9 and a distance of 256 + 2 +
                // 1 = 259.
                mDistance = ((Data[0] & 0x3Fu) << 8) + Data[1] + 1;
                NeededBytes = mLiterals;
                State = kThreeByteLiterals;
                break;
            case kFourByte:
                Data[0] = Take();
                Data[1] = Take();
                Data[2] = Take();
                mLiterals = Command & 3u;
                mCopyLength = (((Command >> 2) & 3u) << 8) + Data[2] + 5;
                // Bytes C6 01 02 03 give 2 literals, a copy of 256 + 3 + 5 = 264 and a distance of
                // 259; bit 4 of the command would add 65536.
                mDistance = (((Command >> 4) & 1u) << 16) + (static_cast<std::uint32_t>(Data[0]) << 8) + Data[1] + 1;
                NeededBytes = mLiterals;
                State = kFourByteLiterals;
                break;
            case kTwoByteLiterals:
            case kThreeByteLiterals:
            case kFourByteLiterals:
            case kLiteralRun:
            case kEnd: {
                if (!OutputFits(mLiterals)) {
                    return Fail("output longer than the header's length");
                }
                const std::uint32_t count = std::min(mLiterals, left);
                CopyLiterals(count);
                left -= count;
                mLiterals -= count;
                NeededBytes = mLiterals;
                if (mStatus != DepackStatus::Running) {
                    break;
                }
                if (mLiterals > 0) {
                    // The budget is used up. State, mLiterals and NeededBytes keep the rest of the
                    // run, so the next Update carries on in this same step.
                    return false;
                }
                if (State == kLiteralRun) {
                    State = kCommand;
                    NeededBytes = 1;
                } else if (State == kEnd) {
                    // The produced length is not compared here; Finish does that. The top of the
                    // loop then returns true.
                    FinishedFlag = true;
                    NeededBytes = 0xFFFFFFFF;
                    mStatus = DepackStatus::Finished;
                } else {
                    NeededBytes = 0;
                    State += 1;                  // to the copy step
                    (void)StartBackReference();  // a refusal ends the run at the top of the loop
                }
                break;
            }
            case kTwoByteCopy:
            case kThreeByteCopy:
            case kFourByteCopy: {
                const std::uint32_t count = std::min(RunLength2, left);
                CopyBackReference(count);
                left -= count;
                RunLength2 -= count;
                if (mStatus != DepackStatus::Running) {
                    break;
                }
                if (RunLength2 > 0) {
                    return false;
                }
                State = kCommand;
                NeededBytes = 1;
                break;
            }
            default:
                return Fail("corrupt decompression state");
        }
    }
}

// To be called once, after Update has returned true; a call while decompression is still running
// turns the status into Failed.
bool ResourceDePacker::Finish() {
    if (mStatus == DepackStatus::Running) {
        Fail("decompression is not over");
        return false;
    }
    if (mStatus == DepackStatus::Failed) {
        return false;
    }
    if (mProduced != DepackLength) {
        char what[96];
        std::snprintf(what, sizeof what, "produced %u bytes, the header says %u", mProduced, DepackLength);
        Fail(what);
        return false;
    }
    // Writes what is left since the last flush, nothing if the output ended exactly on a full
    // window. No overlap test as in FlushWindow is needed, because the end command has been read
    // and no source bytes are wanted any more.
    std::memcpy(pDst, ReferenceData.data(), RefData_WriteOffset);
    pDst += RefData_WriteOffset;
    return true;
}

}  // namespace SOV
