// A music path track's implementation: what the player asks of a track that plays over the sound engine.
// The sound adapter makes them; the player owns and deletes them.
#pragma once

namespace Path {

class IPathTrack {
public:
    virtual ~IPathTrack() = default;
    virtual void Stop() = 0;
    virtual int Pause(int pause) = 0;
    [[nodiscard]] virtual int ReadyForNewRequest() = 0;
    // A request's time left in ms (-1: the total), negative past the last request.
    [[nodiscard]] virtual int TimeRemaining(int request) = 0;
    [[nodiscard]] virtual int TimeBuffered() = 0;
    [[nodiscard]] virtual int GetVolume() = 0;
    virtual int SetVolume(int volume) = 0;
};

}  // namespace Path
