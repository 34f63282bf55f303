#include "foundation/serialization/simple_stream.h"

#include <cstring>

bool SimpleStream::Read(void* destination, std::uint32_t n) {
    if (n > mSize - mPos) {  // mPos never passes mSize, so this cannot wrap
        mState |= kReadPastEnd;
        return false;
    }
    if (n != 0) {
        std::memcpy(destination, mBuffer + mPos, n);
    }
    mPos += n;
    return mState == 0;
}
