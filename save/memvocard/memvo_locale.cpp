/*
 * Expands the host's message templates into wide text. GetString asks the callback for the
 * template, takes the next of five static buffers in turn and writes through Output, which cuts at
 * the buffer's end. The buffers and their index are shared by all callers without a lock, and a
 * returned text is overwritten by the fifth successful call after it.
 */
#include "save/memvocard/memvo_locale.h"

#include <array>
#include <cstring>

namespace Memvo::Locale {

namespace {

GetStringCallback gTextCallback = nullptr;
std::array<std::array<char16_t, kTextBufferChars>, kTextBuffers> gTrcMsgBuffer{};
int gTrcMsgBufferIndex = 0;

// Appends to a buffer that always keeps room for its terminator.
class Output {
public:
    explicit Output(std::array<char16_t, kTextBufferChars>& buffer) : mBuffer(buffer) {}
    void Put(char16_t c) {
        // Stops at 1023 characters, which leaves index 1023 for End.
        if (mLength + 1 < mBuffer.size()) {
            mBuffer[mLength++] = c;
        }
    }
    void PutNumber(std::int64_t value) {
        // Negating as unsigned also holds for the lowest 64-bit value, whose magnitude has no
        // signed form.
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (value < 0) {
            Put(u'-');
        }
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) {
            Put(static_cast<char16_t>(digits[--count]));
        }
    }
    void End() { mBuffer[mLength] = 0; }

private:
    std::array<char16_t, kTextBufferChars>& mBuffer;
    std::size_t mLength = 0;
};

}  // namespace

void SetTextCallback(GetStringCallback callback) {
    gTextCallback = callback;
}

const char16_t* GetString(int id, const char* types, std::initializer_list<TextArg> args) {
    const char16_t* const text = gTextCallback != nullptr ? gTextCallback(id) : nullptr;
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t typeCount = types != nullptr ? std::strlen(types) : 0;
    auto& buffer = gTrcMsgBuffer[static_cast<std::size_t>(gTrcMsgBufferIndex)];
    gTrcMsgBufferIndex = (gTrcMsgBufferIndex + 1) % kTextBuffers;
    Output out(buffer);
    for (const char16_t* c = text; *c != 0; ++c) {
        if (*c == u'%') {
            // A lone '%' at the end has to stop here, or the loop would step over the terminator.
            if (c[1] == 0) {
                break;
            }
            ++c;
            // One digit only: "%12" is argument 1 followed by a plain 2. With "%%" or "%0" k is 0
            // and both characters vanish.
            const int k = *c >= u'1' && *c <= u'9' ? *c - u'0' : 0;
            if (k > 0 && static_cast<std::size_t>(k) <= typeCount && static_cast<std::size_t>(k) <= args.size()) {
                const TextArg& arg = args.begin()[k - 1];
                if (types[k - 1] == 's' && arg.mText != nullptr) {
                    for (const char16_t* s = arg.mText; *s != 0; ++s) {
                        out.Put(*s);
                    }
                } else if (types[k - 1] == 'd') {
                    out.PutNumber(arg.mNumber);
                }
            }
            continue;
        }
        if (*c != u'"') {
            out.Put(*c);
        }
    }
    out.End();
    return buffer.data();
}

}  // namespace Memvo::Locale
