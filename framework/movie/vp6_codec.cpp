/*
 * Feeds a movie's chunks through the VP6 decoder and hands out frames from a fixed list. The first
 * chunk GetFrame takes must be the header, which sizes the list and starts the decoder; later
 * calls decode the next chunk, or first catch up when the count of chunks taken lags behind the
 * frame number asked for. The picture itself is published through the shared FRAME::m_Shp, which
 * points into the decoder's buffer. Each frame handed out must come back through ReleaseFrame.
 */
#include "framework/movie/vp6_codec.h"

#include "foundation/debug/abort.h"
#include "framework/movie/movie_header.h"
#include "framework/movie/movie_system.h"

namespace MOVRA {

std::int32_t MOVRA_global_VP6_skipK = 0;
std::int32_t MOVRA_global_VP6_skipK_frameNo = -1;

namespace {
// Backs FRAME::m_Shp when nothing else has set it; being static, it outlives the codec.
MovieFrameTexture s_FrameTexture;
}  // namespace

CODEC* VP6_CODEC_create() {
    return MovraNew<VP6_CODEC_INTERNAL>("MOVRA::VP6_CODEC_create::VP6_CODEC_INTERNAL");
}

bool VP6_CODEC_is_head_chunk_for_codec(std::uint32_t type) {
    return type == kTagHeader;
}

bool VP6_CODEC_is_chunk_for_codec(std::uint32_t type) {
    return type == kTagFrame || type == kTagKeyFrame;
}

VP6_CODEC_INTERNAL::VP6_CODEC_INTERNAL() {
    MOVRA_global_VP6_skipK = 0;
    MOVRA_global_VP6_skipK_frameNo = -1;
    // The allocator goes in before the library starts, so the decoder's buffers come from the
    // movie library's memory.
    Vp6::SetAllocator(&myalloc);
    VP6_VPInitLibrary();
}

VP6_CODEC_INTERNAL::~VP6_CODEC_INTERNAL() {
    if (m_Frames != nullptr) {
        for (std::uint32_t i = 0; i < m_FrameCount; ++i) {
            // The frames were built by placement new in one block, so each is destroyed by hand
            // before the block is freed.
            m_Frames[i].~VP6_FRAME();
        }
        MovraFree(m_Frames);
        if (!movra_sys.m_VideoMemoryLock) {
            FRAME::m_Shp = nullptr;
        }
    }
    // The decoder stops while the allocator that gave its buffers is still set.
    VP6_StopDecoder(&m_pPB_INST);
    VP6_VPDeInitLibrary();
    // The decoder's memory is the movie library's only while a codec lives: once the movie is over that
    // memory is not lent any more, and a later decoder without a codec would be refused its buffers.
    Vp6::SetAllocator(nullptr);
}

int VP6_CODEC_INTERNAL::Init(DECODER* decoder, CHUNK*) {
    m_Decoder = decoder;
    m_CurrentFrameNumber = 0;
    return 2;
}

// Counts each chunk taken, the header too, so the count is 2 once the first frame's chunk is in
// hand. An empty queue leaves it unchanged.
CHUNK* VP6_CODEC_INTERNAL::TakeChunk() {
    CHUNK* chunk = m_Decoder != nullptr ? m_Decoder->GetChunk() : nullptr;
    if (chunk != nullptr) {
        ++m_CurrentFrameNumber;
    }
    return chunk;
}

void VP6_CODEC_INTERNAL::Release(CHUNK* chunk) {
    m_Decoder->ReleaseChunk(chunk);
}

bool VP6_CODEC_INTERNAL::ReadHeader(CHUNK* chunk) {
    MovieHeader header;
    if (ReadMovieHeader(chunk->m_DataToDecode, chunk->m_DataToDecodeSize, header) != MovieHeaderResult::kOk) {
        return false;
    }
    m_Width = header.width;
    m_Height = header.height;
    m_FrameRate = header.FrameRate();
    m_YPlaneSize = m_Width * m_Height;
    m_UVPlaneSize = m_YPlaneSize / 4;
    // One more than the outstanding limit, so Decode still finds a free frame when that many are
    // held.
    const std::uint32_t count = m_Decoder->IData().m_MaxFramesOutstanding + 1;
    if (count > 64) {
        return false;
    }
    void* block = MovraAlloc("MOVRA::VP6_CODEC_INTERNAL::VP6_FRAME", sizeof(VP6_FRAME) * count, alignof(VP6_FRAME));
    if (block == nullptr) {
        return false;
    }
    m_Frames = static_cast<VP6_FRAME*>(block);
    for (std::uint32_t i = 0; i < count; ++i) {
        new (&m_Frames[i]) VP6_FRAME;
    }
    m_FrameCount = count;
    if (FRAME::m_Shp == nullptr) {
        s_FrameTexture = {};
        FRAME::m_Shp = &s_FrameTexture;
    }
    FRAME::m_Shp->width = static_cast<std::uint16_t>(m_Width);
    FRAME::m_Shp->height = static_cast<std::uint16_t>(m_Height);
    m_FirstTime = 0;
    if (VP6_StartDecoder(&m_pPB_INST, static_cast<int>(m_Width), static_cast<int>(m_Height)) != 0) {
        return false;
    }
    VP6_SetPbParam(m_pPB_INST, 0, 0);
    return true;
}

FRAME* VP6_CODEC_INTERNAL::GetFrame(std::uint32_t frameNumber) {
    if (m_Refused) {
        return nullptr;
    }
    CHUNK* chunk = TakeChunk();
    if (m_FirstTime != 0) {
        if (chunk == nullptr) {
            return nullptr;
        }
        const bool accepted = ReadHeader(chunk);
        Release(chunk);
        if (!accepted) {
            m_Refused = true;  // a header that cannot be played ends the movie before its first frame
            return nullptr;
        }
        chunk = TakeChunk();
    } else {
        // With 3 chunks taken, a request for frame 20 is 17 behind and skips to a key frame; a
        // request for frame 5 is 2 behind and drops one chunk, so small lags are made up one frame
        // per call.
        const std::int64_t behind = static_cast<std::int64_t>(frameNumber) - m_CurrentFrameNumber;
        if (behind >= kSkipToKeyFrameBehind) {
            MOVRA_global_VP6_skipK_frameNo = static_cast<std::int32_t>(frameNumber);
            ++MOVRA_global_VP6_skipK;
            // Chunks passed over here are not decoded, since a key frame needs no earlier picture.
            // If none turns up before the chunks run out, the call yields null.
            while (chunk != nullptr && ReadChunkTag(chunk->m_DataToDecode) != kTagKeyFrame) {
                Release(chunk);
                chunk = TakeChunk();
            }
        } else if (behind >= 1 && chunk != nullptr && chunk->m_DataToDecodeSize >= kChunkHeaderBytes &&
                   VP6_CODEC_is_chunk_for_codec(ReadChunkTag(chunk->m_DataToDecode))) {
            // One frame dropped: decoded so that later frames have their reference, never shown.
            (void)DecodePayload(*chunk);
            Release(chunk);
            chunk = TakeChunk();
        }
    }
    if (chunk == nullptr) {
        return nullptr;
    }
    FRAME* frame = Decode(chunk);
    Release(chunk);
    return frame;
}

FRAME* VP6_CODEC_INTERNAL::Decode(CHUNK* chunk) {
    VP6_FRAME* frame = nullptr;
    for (std::uint32_t i = 0; i < m_FrameCount && frame == nullptr; ++i) {
        frame = m_Frames[i].m_InUse ? nullptr : &m_Frames[i];
    }
    if (frame == nullptr) {
        ORVIK_abortmessage(
            "VP6_CODEC_INTERNAL::GetFrameFromList() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n");
    }
    frame->m_InUse = true;
    frame->m_ReferenceCount = 1;
    if (chunk->m_DataToDecodeSize < kChunkHeaderBytes) {
        return frame;  // nothing to decode: the previous picture
    }
    YUV_BUFFER_CONFIG config;
    // A failed decode still returns the frame; FRAME::m_Shp is left alone and keeps its earlier
    // pointer.
    if (DecodePayload(*chunk) && VP6_GetYUVConfig(m_pPB_INST, &config) == 0) {
        FRAME::m_Shp->data = config.YBufferStart;
        FRAME::m_Shp->size =
            static_cast<std::uint32_t>(Vp6PictureBytes(static_cast<int>(m_Width), static_cast<int>(m_Height)));
        FRAME::m_Shp->width = static_cast<std::uint16_t>(m_Width);
        FRAME::m_Shp->height = static_cast<std::uint16_t>(m_Height);
    }
    return frame;
}

// Needs a chunk of at least kChunkHeaderBytes, which both callers check; the subtraction below
// relies on it.
bool VP6_CODEC_INTERNAL::DecodePayload(const CHUNK& chunk) {
    const int result = VP6_DecodeFrameToYUV(m_pPB_INST, chunk.m_DataToDecode + kChunkHeaderBytes,
                                            chunk.m_DataToDecodeSize - kChunkHeaderBytes, static_cast<int>(m_Width),
                                            static_cast<int>(m_Height));
    // Only the first failure is kept. With 5 chunks taken, the failing one is frame 3, counted
    // from 0.
    if (result != 0 && m_FirstUndecodedFrame < 0) {
        // Chunks are counted from the header's: the first frame is the second chunk taken.
        m_FirstUndecodedFrame = m_CurrentFrameNumber >= 2 ? m_CurrentFrameNumber - 2 : 0;
    }
    return result == 0;
}

void VP6_CODEC_INTERNAL::ReleaseFrame(FRAME* frame) {
    auto* vp6 = static_cast<VP6_FRAME*>(frame);
    // Frames leave Decode with a count of 1, so one release frees them. The frame must come from
    // this codec's list, as the cast is not checked.
    if (--vp6->m_ReferenceCount <= 0) {
        vp6->m_ReferenceCount = 0;
        vp6->m_InUse = false;
    }
}

std::uint32_t VP6_CODEC_INTERNAL::FramesInUse() const {
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < m_FrameCount; ++i) {
        used += m_Frames[i].m_InUse ? 1u : 0u;
    }
    return used;
}

}  // namespace MOVRA
