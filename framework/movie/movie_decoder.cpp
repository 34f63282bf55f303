/*
 * Sits between a chunk source and the chosen codec: the first frame request fetches a chunk so
 * that the source can choose a codec, and later requests go straight to that codec. Without one,
 * the frame getters answer null or 0.
 */
#include "framework/movie/movie_decoder.h"

#include "framework/movie/movie_system.h"

namespace MOVRA {

MovieFrameTexture* FRAME::m_Shp = nullptr;

int DECODER::ChooseCodec(CODEC* codec, CHUNK* chunk) {
    // Both are stored before Init runs, so a codec that calls GetChunk from Init already receives
    // its header chunk.
    m_codec = codec;
    m_FirstChunk = chunk;
    return codec->Init(this, chunk);
}

void DECODER::FreeChosenCodec() {
    MovraDelete(m_codec);
    m_codec = nullptr;
}

FRAME* DECODER::GetFrame(std::uint32_t n) {
    if (m_codec == nullptr && m_FirstChunk == nullptr) {
        CHUNK* chunk = GetChunk();
        // A chunk that did not choose a codec would never be released: give its ring space back.
        if (chunk != nullptr && m_codec == nullptr) {
            ReleaseChunk(chunk);
        }
    }
    return m_codec != nullptr ? m_codec->GetFrame(n) : nullptr;
}

CHUNK* DECODER::GetChunk() {
    if (m_FirstChunk != nullptr) {
        CHUNK* first = m_FirstChunk;
        // Cleared before it is handed out, so the header chunk is given once and the next call
        // reaches the source.
        m_FirstChunk = nullptr;
        return first;
    }
    return m_IData.m_GetDataFunc != nullptr ? m_IData.m_GetDataFunc(this, m_IData.m_Streamer) : nullptr;
}

void DECODER::ReleaseChunk(CHUNK* chunk) {
    if (chunk != nullptr && m_IData.m_ReleaseDataFunc != nullptr) {
        m_IData.m_ReleaseDataFunc(this, m_IData.m_Streamer, chunk);
    }
}

void DECODER::ReleaseFrame(FRAME* frame) {
    if (m_codec != nullptr && frame != nullptr) {
        m_codec->ReleaseFrame(frame);
    }
}

std::uint32_t DECODER::GetCurrentFrameNumber() const {
    return m_codec != nullptr ? m_codec->GetCurrentFrameNumber() : 0;
}

float DECODER::GetFrameRate() const {
    return m_codec != nullptr ? m_codec->GetFrameRate() : 0.0f;
}

}  // namespace MOVRA
