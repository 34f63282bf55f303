// The runtime's sound manager, as far as its system commands reach it: the back end.
#pragma once

namespace audio::BriselRT {

class TbOrvik;

class TbSoundManager {
public:
    TbOrvik* mpSystemModule = nullptr;  // the back end once started
};

}  // namespace audio::BriselRT
