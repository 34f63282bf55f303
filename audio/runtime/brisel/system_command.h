// The system commands the runtime executes against its sound manager's back end, inside its main-thread
// guard: start-up and listener changes, the frame step, pause and resume, stops and handle checks.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/sound_manager.h"
#include "audio/runtime/brisel/system_info.h"

namespace audio::BriselRT::SystemCommand {

// A request that carries only its own arguments: the manager to act on arrives with Execute, which
// is const and so leaves the command's own members unchanged.
class Command {
public:
    virtual ~Command() = default;
    virtual int Execute(TbSoundManager* manager) const = 0;
};

// Base of the commands aimed at one sound. The handle is kept pointer-sized, but Stop and
// IsHandleValid narrow it to int before handing it to the back end.
class HandleCommand : public Command {
public:
    explicit HandleCommand(std::intptr_t handle) : mHandle(handle) {}

protected:
    std::intptr_t mHandle;
};

// Commands with nothing to do on this platform answer 0.
class Pause final : public Command {
public:
    int Execute(TbSoundManager*) const override { return 0; }
};
class Restart final : public Command {
public:
    int Execute(TbSoundManager*) const override { return 0; }
};
// Takes a handle like Stop does, yet Execute ignores it.
class StopLoop final : public HandleCommand {
public:
    using HandleCommand::HandleCommand;
    int Execute(TbSoundManager*) const override { return 0; }
};
class StopAllVolumeControl final : public Command {
public:
    int Execute(TbSoundManager*) const override { return 0; }
};
class UpdateAllVolumes final : public Command {
public:
    int Execute(TbSoundManager*) const override { return 0; }
};

class PauseAll final : public Command {
public:
    int Execute(TbSoundManager* manager) const override;
};
class RestartAll final : public Command {
public:
    int Execute(TbSoundManager* manager) const override;
};
class Stop final : public HandleCommand {
public:
    using HandleCommand::HandleCommand;
    int Execute(TbSoundManager* manager) const override;
};
// Answers 1 whatever the back end reports, unlike PauseAll and RestartAll, which pass its answer
// on.
class StopAll final : public Command {
public:
    int Execute(TbSoundManager* manager) const override;
};
class Process final : public Command {
public:
    int Execute(TbSoundManager* manager) const override;
};
class IsHandleValid final : public HandleCommand {
public:
    using HandleCommand::HandleCommand;
    int Execute(TbSoundManager* manager) const override;
};
class SetSystemInfo final : public Command {
public:
    explicit SetSystemInfo(const TbSoundSystemInfo& info) : mInfo(info) {}
    int Execute(TbSoundManager* manager) const override;

private:
    // Held by reference, not copied: the info and the listener arrays it points to must stay alive
    // until Execute has returned. Changes made to the info after construction are seen by Execute,
    // since the mask is read only then.
    const TbSoundSystemInfo& mInfo;
};

}  // namespace audio::BriselRT::SystemCommand
