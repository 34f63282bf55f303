// The sound library's result codes (0 or positive for success) and their translation into the
// results of the Snd face.
#pragma once

inline constexpr int SNDERR_NONE = 0;
inline constexpr int SNDERR_REFUSED = -1;      // the file streamer refused; no such packet player
inline constexpr int SNDERR_SPACE = -6;        // a buffer too small, a read that failed
inline constexpr int SNDERR_NOTAVAIL = -7;     // not available for this sound
inline constexpr int SNDERR_BADHANDLE = -8;    // no such sound, bank, stream or request
inline constexpr int SNDERR_NOFREE = -9;       // no voice, bank slot, stream slot or packet player
inline constexpr int SNDERR_QUEUEFULL = -13;   // stream requests, packet queue
inline constexpr int SNDERR_NOTSTARTED = -14;  // the library is not started
inline constexpr int SNDERR_UNSUPPORTED = -15; // not on this platform
inline constexpr int SNDERR_LOADING = -18;     // the bank is still loading
inline constexpr int SNDERR_LOADFAILED = -19;  // the asynchronous bank load failed

namespace Snd {

inline constexpr int kResultUnknownDevice = -5;

[[nodiscard]] constexpr int SndErrToResult(int code) {
    switch (code) {
        case 0:
            return 0;
        case -19:
            return -1;
        case -18:
            return -7;
        case -15:
            return -8;
        case -14:
            return -4;
        case -10:
            return -9;
        case -9:
        case -6:
            return -2;
        case -8:
            return -10;
        case -7:
            return -11;
        default:
            return -6;
    }
}

}  // namespace Snd
