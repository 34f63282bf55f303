// The category image the main speech emitter plays its lines through: the runtime's record layout with one
// event of one sound of one sample, built once in console memory with its pointers in place and rewritten
// for every line (its id, the data set's streamed bank and the line's distances and volumes).
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/speech_data_format.h"
#include "audio/runtime/brisel/category_data.h"

class Vorble2Element;

struct DummyBRISELData {
    static constexpr std::uint32_t kClass = 0xFD0C8FF3u;
    static constexpr std::uint16_t kEventFlags = 0x0824;
    static constexpr std::uint16_t kFlag2d = 0x0200;
    static constexpr std::uint8_t kMinReverb = 20;
    static constexpr std::uint8_t kMinReverbSmallRoom = 40;
    static constexpr const char* kBankNotLoaded = "##BankNotLoaded##";

    audio::BriselRT::CBankDataHeader m_BankData;
    audio::BriselRT::CCategoryData m_CategoryData;
    audio::BriselRT::CEventData m_EventData;
    audio::BriselRT::CSoundData m_SoundData;
    audio::BriselRT::CSoundDataData m_SoundDataData;
    audio::BriselRT::CSampleData m_SampleData;

    // The records' pointers to each other and to the bank name, as console addresses (0 for any part that
    // lies outside console memory); the defaults in every field.
    void Init(const char* bankName, bool smallRoom);
    // The line's id, the defaults again, then the data set's patch of the element (2-D without a table), its
    // bank and bank slot (-1 keeps the slot), and no off-screen duck unless the element asks for it.
    void PrepareForPlaying(std::uint32_t id, const Vorble2Element* element, const Vorble2Format::BriselPatch* patches,
                           const char* bankName, std::int32_t bankExists, bool smallRoom);
    void PrepareAs2d();

    // The bank name lives just after the image, in the same block; the image's name pointer points there.
    std::array<char, audio::BriselRT::kBankNameBuffer> m_BankName{};

private:
    void SetDefaults(bool smallRoom);
    void SetBankName(const char* name);
};

// The registered image ends before the bank name.
inline constexpr std::uint32_t kDummyBRISELImageSize = 112;
