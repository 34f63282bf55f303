// What a requester of a stream file hears of its request.
#pragma once
#include "assets/stream/stream_buffer.h"

namespace SOV {

// Why a stream file did not load. A failed request ends with OnStreamFailed in place of
// OnStreamLoaded: its buffer holds nothing and none of its assets was handed over.
enum class StreamError : std::uint8_t {
    None,
    BadName,         // the name gives no disc file name
    OpenFailed,      // the file did not open
    OverBudget,      // the file or its uncompressed image is larger than the buffer
    ReadFailed,      // the read failed or came back short
    BadCompression,  // the compressed bytes were refused
    BadImage,        // the image's chunks were refused
};

[[nodiscard]] const char* StreamErrorName(StreamError error);

class cStreamCBs {
public:
    virtual ~cStreamCBs() = default;
    // The file has been loaded, parsed and prepared.
    virtual void OnStreamLoaded(BufferId id, void* userData, const char* fileName) = 0;
    // The file is about to be opened.
    virtual void OnSlotStartLoad(BufferId, void*, const char*) {}
    // The request starts: the buffer's old content is about to be unloaded.
    virtual void OnSlotCleared(BufferId, void*) {}
    // A cancelled request that had already started opening has finished.
    virtual void OnSlotOperationCanceled(BufferId, void*, const char*) {}
    // The file could not be loaded; the stream was cancelled and its buffer left empty.
    virtual void OnStreamFailed(BufferId, void*, const char*, StreamError) {}
};

}  // namespace SOV
