/*
 * Reads terminal input one byte at a time and turns keys, arrow sequences and mouse reports into
 * events. Feed is a state machine that keeps its place between calls, so a sequence may be split
 * over several reads. Plain bytes go to Key; an escape sequence is collected until its final byte,
 * when EndSequence picks the event. Unknown input gives an event of kind None.
 */
#include "platform/wpad/terminal_keys.h"

#include "platform/wpad/wpad.h"

namespace Host::Wpad {

namespace {

TerminalEvent Press(std::uint16_t buttons) {
    TerminalEvent e;
    e.kind = TerminalEvent::Kind::Buttons;
    e.buttons = buttons;
    return e;
}

// Works on bytes, not characters, so the bytes of a non-ASCII letter fall through to the default
// and do nothing.
TerminalEvent Key(std::uint8_t byte) {
    switch (byte) {
        case 'a':
        case 'A':
            return Press(WPAD_BUTTON_A);
        case 'b':
        case 'B':
            return Press(WPAD_BUTTON_B);
        case '1':
            return Press(WPAD_BUTTON_1);
        case '2':
            return Press(WPAD_BUTTON_2);
        case '+':
        case '=':
            return Press(WPAD_BUTTON_PLUS);
        case '-':
            return Press(WPAD_BUTTON_MINUS);
        case 'h':
        case 'H':
            return Press(WPAD_BUTTON_HOME);
        case 'z':
        case 'Z':
            return Press(WPAD_BUTTON_Z);
        case 'c':
        case 'C':
            return Press(WPAD_BUTTON_C);
        case 's':
        case 'S':
        case ' ': {
            TerminalEvent e;
            e.kind = TerminalEvent::Kind::Shake;
            return e;
        }
        default:
            return {};
    }
}

// Serves both forms a terminal may use, ESC [ A and ESC O A, as they share their final letters.
TerminalEvent Arrow(std::uint8_t final) {
    switch (final) {
        case 'A':
            return Press(WPAD_BUTTON_UP);
        case 'B':
            return Press(WPAD_BUTTON_DOWN);
        case 'C':
            return Press(WPAD_BUTTON_RIGHT);
        case 'D':
            return Press(WPAD_BUTTON_LEFT);
        case 'H':
            return Press(WPAD_BUTTON_HOME);
        default:
            return {};
    }
}

// "<b;x;y": three numbers of at most four digits; false for anything else.
bool MouseReport(const char* text, int length, int (&values)[3]) {
    // The leading '<' marks the SGR form of a mouse report.
    if (length < 1 || text[0] != '<') {
        return false;
    }
    int index = 0;
    int digits = 0;
    values[0] = values[1] = values[2] = 0;
    for (int i = 1; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            values[index] = values[index] * 10 + (c - '0');
            // Four digits keep each value at 9999 or less, so the sum cannot overflow.
            if (++digits > 4) {
                return false;
            }
        } else if (c == ';' && digits > 0 && index < 2) {
            // The index < 2 test above keeps values[index] inside its three elements, and digits >
            // 0 refuses an empty number such as "<0;;5".
            ++index;
            digits = 0;
        } else {
            return false;
        }
    }
    return index == 2 && digits > 0;
}

}  // namespace

// Resets the parser before looking at the sequence, so each return below leaves it ready for the
// next key. The state and length are copied first because the choice depends on them.
TerminalEvent TerminalKeyParser::EndSequence(std::uint8_t final) {
    const State state = mState;
    const int length = mLength;
    mState = State::Ground;
    mLength = 0;
    if (state == State::Ss3) {
        return Arrow(final);
    }
    // No parameters means a plain arrow or Home. An arrow with a modifier, such as ESC [ 1 ; 5 A,
    // has length 3 and gives no event.
    if (length == 0) {
        return Arrow(final);
    }
    // Some terminals send Home as ESC [ 1 ~ or ESC [ 7 ~ instead of ESC [ H.
    if ((final == '~') && length == 1 && (mSequence[0] == '1' || mSequence[0] == '7')) {
        return Press(WPAD_BUTTON_HOME);
    }
    int values[3];
    // 'M' is a press or movement and 'm' a release; both carry a position. "<35;10;5" with 'M'
    // gives column 10, row 5, and the button number 35 is not used.
    if ((final == 'M' || final == 'm') && MouseReport(mSequence, length, values)) {
        if (values[1] < 1 || values[2] < 1 || values[1] > kMaxNumber || values[2] > kMaxNumber) {
            return {};
        }
        TerminalEvent e;
        e.kind = TerminalEvent::Kind::Pointer;
        e.column = values[1];
        e.row = values[2];
        return e;
    }
    return {};
}

TerminalEvent TerminalKeyParser::Feed(std::uint8_t byte) {
    switch (mState) {
        case State::Ground:
            if (byte == 0x1B) {
                mState = State::Escape;
                return {};
            }
            return Key(byte);
        case State::Escape:
            if (byte == '[') {
                mState = State::Csi;
                mLength = 0;
                return {};
            }
            if (byte == 'O') {
                mState = State::Ss3;
                return {};
            }
            mState = State::Ground;
            // The state is Ground by now, so the nested Feed takes the second escape as the start
            // of a new sequence and goes no deeper. ESC ESC [ A is therefore still an up arrow.
            return byte == 0x1B ? Feed(byte) : Key(byte);  // a lone escape, then an ordinary key
        case State::Csi:
            // Bytes from 0x40 to 0x7E end a sequence; digits, ';' and '<' lie below and are
            // collected.
            if (byte >= 0x40 && byte <= 0x7E && byte != '<') {
                return EndSequence(byte);
            }
            if (byte < 0x20) {
                mState = State::Ground;  // broken: dropped
                mLength = 0;
                return {};
            }
            // Checked before the store, so mSequence is never written past its end. The longest
            // accepted mouse report, "<9999;9999;9999", takes 15 of the 24 places.
            if (mLength >= kMaxSequence) {
                mState = State::Discard;  // overlong: dropped to its final byte
                mLength = 0;
                return {};
            }
            mSequence[mLength++] = static_cast<char>(byte);
            return {};
        case State::Ss3:
            return EndSequence(byte);
        case State::Discard:
            // The rest of an overlong sequence is swallowed up to its end, or its digits would be
            // taken for presses of 1 and 2.
            if ((byte >= 0x40 && byte <= 0x7E && byte != '<') || byte < 0x20) {
                mState = State::Ground;
            }
            return {};
    }
    return {};
}

}  // namespace Host::Wpad
