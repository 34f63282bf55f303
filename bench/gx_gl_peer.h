// The rasteriser benchmark's peer: Mesa's off-screen software OpenGL (OSMesa) drawing a GPU recording's
// frames as the fixed-function pipeline draws them: the same triangles (positions, matrices, vertex
// colours and texture coordinate set 0 from the same display lists and arrays), the same textures
// (decoded to RGBA once per upload), blending, depth and alpha tests, texture copies read back and
// written into the recording's memory in their texture format (where later draws decode them as any
// texture) and display copies read out of the frame buffer. The texture environment is one modulate
// stage: the peer draws what the frames cost, not the exact colours.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gx/gx_recording.h"
#include "platform/gx/rasteriser.h"

namespace gx_gl_peer {

class GLPeer {
public:
    GLPeer();
    ~GLPeer();
    GLPeer(const GLPeer&) = delete;
    GLPeer& operator=(const GLPeer&) = delete;

    // False, with the reason, when no context can be made.
    bool Open(std::uint32_t width, std::uint32_t height, std::string* error);
    // Draws every step of the recording.
    void Replay(Host::GXReplay& replay);
    [[nodiscard]] std::uint64_t Triangles() const;
    // The last display copy, rows top to bottom (empty before the first).
    [[nodiscard]] Host::GXPicture LastDisplay() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace gx_gl_peer
