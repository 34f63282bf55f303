// A speech element as it lies in a registered data set image: a line, an emote, a silence or a group choosing
// among its children. Choosing happens when a request is queued; the chosen leaves are appended to the sequence.
// Elements keep their play time and enabled flag in the image, so a line is not repeated too soon.
#pragma once
#include <cstdint>

#include "audio/game/speech_data_format.h"
#include "foundation/image/byte_order.h"

class Vorble2Callback;
class Vorble2DataSet;
class Vorble2Element;
class Vorble2InputData;
class Vorble2Sequence;

// Who asked for a sequence, with what, from which data set, and who hears of its progress.
struct Vorble2CallState {
    Vorble2Element* m_pCallingElement = nullptr;
    Vorble2InputData* m_pInputData = nullptr;
    Vorble2DataSet* m_pDataSet = nullptr;
    Vorble2Callback* m_pCallback = nullptr;
};

// Answers a condition of an element's list; the base answers true for every condition and consumes nothing.
class Vorble2InputData {
public:
    virtual ~Vorble2InputData() = default;
    // args holds count tokens after the condition; consumed tells how many of them were its arguments.
    virtual bool VorbleEvaluateCondition(std::uint32_t condition, const std::uint32_t* args, std::uint32_t count,
                                         int& consumed, Vorble2Element* element);
};

// The game's answers: "playerid" and "number" compare their one argument with the request's values.
class Vorble2GameInputData : public Vorble2InputData {
public:
    static constexpr std::uint32_t kNotGiven = 0xFFFFFFFFu;

    Vorble2GameInputData() : Vorble2GameInputData(kNotGiven, -1) {}
    Vorble2GameInputData(std::uint32_t playerId, std::int32_t number) : m_PlayerId(playerId), m_Number(number) {}
    bool VorbleEvaluateCondition(std::uint32_t condition, const std::uint32_t* args, std::uint32_t count, int& consumed,
                                 Vorble2Element* element) override;

    std::uint32_t m_PlayerId;
    std::int32_t m_Number;
};

class Vorble2Element {
public:
    using VorblePatch = Vorble2Format::VorblePatch;
    static constexpr std::uint32_t kMaxConditionArgs = 16;  // tokens handed to one condition as its arguments

    Image::BeU32 m_Id;                    // 0x00: the line's hash; a silence's duration in ms
    Image::BeI32 m_LastPlayedTime;        // 0x04: ms of the simulation clock, 0 or less for never
    Image::BeU16 m_TypesAndFlags;         // 0x08
    std::uint8_t m_Speaker = 0;           // 0x0A
    std::uint8_t m_Listener = 0;          // 0x0B
    std::uint8_t m_VorblePatchIndex = 0;  // 0x0C
    std::uint8_t m_BriselPatchIndex = 0;  // 0x0D
    std::uint8_t m_NAlternatives = 0;     // 0x0E
    std::uint8_t m_NChildren = 0;         // 0x0F

    [[nodiscard]] std::uint16_t GetElementType() const { return m_TypesAndFlags & Vorble2Format::kTypeMask; }
    [[nodiscard]] std::uint16_t GetPlayType() const { return (m_TypesAndFlags >> Vorble2Format::kPlayTypeShift) & 3; }
    [[nodiscard]] bool Has(std::uint16_t flag) const { return (m_TypesAndFlags & flag) != 0; }
    [[nodiscard]] bool IsEnabled() const { return Has(Vorble2Format::kEnabled); }
    [[nodiscard]] bool IsSpeech() const {
        return GetElementType() == Vorble2Format::kLine || GetElementType() == Vorble2Format::kEmote;
    }
    [[nodiscard]] std::uint8_t GetVorblePatchIndex() const { return m_VorblePatchIndex; }
    void SetLastPlayedTime(std::int32_t time) { m_LastPlayedTime = time; }
    void Disable() { SetFlag(Vorble2Format::kEnabled, false); }
    void SetFlag(std::uint16_t flag, bool on) {
        m_TypesAndFlags = static_cast<std::uint16_t>(on ? m_TypesAndFlags | flag : m_TypesAndFlags & ~flag);
    }

    // Only for an element inside a registered image, whose tail was checked when it was registered.
    [[nodiscard]] const Image::BeU32* GetAlternatives() const;
    // The children's console addresses.
    [[nodiscard]] const Image::BeU32* GetChildren() const;
    [[nodiscard]] Vorble2Element* GetChild(std::uint32_t i) const;
    // The token count followed by the tokens; null without a condition list.
    [[nodiscard]] const Image::BeU32* GetConditions() const;

    [[nodiscard]] std::uint32_t PickRandomId() const;
    [[nodiscard]] bool Playable(const Vorble2Sequence& sequence, const VorblePatch* patches);
    void Play(Vorble2Sequence& sequence, const VorblePatch* patches);
    void ForcePlay(Vorble2Sequence& sequence, const VorblePatch* patches);
    [[nodiscard]] bool EvaluateConditions(Vorble2InputData& input);
    [[nodiscard]] static bool CombineResult(std::uint32_t op, bool previous, bool value);

private:
    void PlaySingleRandom(Vorble2Sequence& sequence, const VorblePatch* patches);
    void PlaySingleFirst(Vorble2Sequence& sequence, const VorblePatch* patches);
    void PlayAll(Vorble2Sequence& sequence, const VorblePatch* patches);
    void PlayChild(Vorble2Sequence& sequence, const VorblePatch* patches, Vorble2Element& child);
    void PostCheck(Vorble2Sequence& sequence, const VorblePatch* patches);
};
static_assert(sizeof(Vorble2Element) == Vorble2Format::kElementHeaderSize);

// The speech system's reach into the game: the simulation clock, the cosmetic random stream and the name hash.
namespace Vorble2ExternalLinkage {
[[nodiscard]] std::uint32_t GetTimeMs();
// In [0, n).
[[nodiscard]] std::uint32_t GetRandom(std::uint32_t n);
[[nodiscard]] std::uint32_t MakeAudioHash(const char* name);
inline void OnHadToReenableChildren(std::uint32_t /*id*/) {}
}  // namespace Vorble2ExternalLinkage
