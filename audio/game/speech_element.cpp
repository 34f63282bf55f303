/*
 * Decides which lines a request puts into a sequence by walking a tree of elements that lie inside
 * a data set image. Playable tests an element; ForcePlay stamps it, appends it unless it is a
 * group, and hands over to one of the child choosers, which end in PostCheck. The enabled flag and
 * last play time are written back into the elements, so each choice affects later ones. Condition
 * lists are hashed words read from left to right, and the request's input data answers the words
 * that are not operators.
 */
#include "audio/game/speech_element.h"

#include "audio/game/speech_sequence.h"
#include "framework/clocks/clocks.h"
#include "framework/random/random_number.h"
#include "framework/services/game_audio_services.h"
#include "platform/os/os_address_space.h"

using namespace Vorble2Format;

namespace {

struct ConditionWords {
    std::uint32_t mOr = Vorble2ExternalLinkage::MakeAudioHash("or");
    std::uint32_t mAnd = Vorble2ExternalLinkage::MakeAudioHash("and");
    std::uint32_t mNot = Vorble2ExternalLinkage::MakeAudioHash("not");
    std::uint32_t mOrNot = Vorble2ExternalLinkage::MakeAudioHash("or not");
    std::uint32_t mAndNot = Vorble2ExternalLinkage::MakeAudioHash("and not");
};

// Built on the first call and shared afterwards, so the five hashes are not worked out again for
// each condition list.
const ConditionWords& SpeechConditionWords() {
    static const ConditionWords words;
    return words;
}

}  // namespace

bool Vorble2InputData::VorbleEvaluateCondition(std::uint32_t, const std::uint32_t*, std::uint32_t, int& consumed,
                                               Vorble2Element*) {
    consumed = 0;
    return true;
}

// An argument is compared as an unsigned word, so a request number of -1 matches the token
// 0xFFFFFFFF. Words other than the two known here go to the base class, which answers true and
// consumes nothing.
bool Vorble2GameInputData::VorbleEvaluateCondition(std::uint32_t condition, const std::uint32_t* args,
                                                   std::uint32_t count, int& consumed, Vorble2Element* element) {
    static const std::uint32_t playerId = Vorble2ExternalLinkage::MakeAudioHash("playerid");
    static const std::uint32_t number = Vorble2ExternalLinkage::MakeAudioHash("number");
    if (condition != playerId && condition != number) {
        return Vorble2InputData::VorbleEvaluateCondition(condition, args, count, consumed, element);
    }
    consumed = 1;
    if (count == 0) {
        consumed = 0;
        return false;  // the list ended before the argument
    }
    return condition == playerId ? args[0] == m_PlayerId : args[0] == static_cast<std::uint32_t>(m_Number);
}

// The variable tail starts right after the 16-byte header: alternative ids, then child addresses,
// then the optional condition list. With 2 alternatives and 3 children they start at 0x10, 0x18
// and 0x24, so a wrong count shifts everything behind it.
const Image::BeU32* Vorble2Element::GetAlternatives() const {
    return reinterpret_cast<const Image::BeU32*>(this + 1);
}

const Image::BeU32* Vorble2Element::GetChildren() const {
    return GetAlternatives() + m_NAlternatives;
}

Vorble2Element* Vorble2Element::GetChild(std::uint32_t i) const {
    return static_cast<Vorble2Element*>(Host::AddressSpace::ToHost(GetChildren()[i].Get()));
}

const Image::BeU32* Vorble2Element::GetConditions() const {
    return Has(kHasConditions) ? GetChildren() + m_NChildren : nullptr;
}

// The element's own id takes part in the draw as slot 0. With 2 alternatives GetRandom(3) gives 0
// for m_Id, 1 for the first alternative and 2 for the second.
std::uint32_t Vorble2Element::PickRandomId() const {
    if (m_NAlternatives == 0) {
        return m_Id;
    }
    const std::uint32_t r = Vorble2ExternalLinkage::GetRandom(m_NAlternatives + 1u);
    return r == 0 ? m_Id.Get() : GetAlternatives()[r - 1].Get();
}

bool Vorble2Element::Playable(const Vorble2Sequence& sequence, const VorblePatch* patches) {
    if (!IsEnabled()) {
        return false;
    }
    // The reset time counts tenths of a second. A value of 50 on an element last played at 20000
    // ms blocks it until the clock reaches 25000. A reset time of 0 turns the wait off.
    const std::uint32_t reset = patches[m_VorblePatchIndex].m_ResetTime;
    if (reset != 0 && m_LastPlayedTime > 0 &&
        static_cast<std::uint32_t>(m_LastPlayedTime) + reset * 100u > Vorble2ExternalLinkage::GetTimeMs()) {
        return false;
    }
    // Without input data there is nobody to answer, so the conditions are passed over and the
    // element counts as playable.
    Vorble2InputData* input = sequence.GetCallState().m_pInputData;
    return input == nullptr || !Has(kHasConditions) || EvaluateConditions(*input);
}

void Vorble2Element::Play(Vorble2Sequence& sequence, const VorblePatch* patches) {
    if (Playable(sequence, patches)) {
        ForcePlay(sequence, patches);
    }
}

// Does not ask Playable itself; Play and the child choosers do that first. The element is disabled
// and stamped before its children are chosen, and a line that has children enters the sequence
// ahead of them.
void Vorble2Element::ForcePlay(Vorble2Sequence& sequence, const VorblePatch* patches) {
    if (Has(kDisableWhenPlayed)) {
        Disable();
    }
    m_LastPlayedTime = static_cast<std::int32_t>(Vorble2ExternalLinkage::GetTimeMs());
    if (patches[m_VorblePatchIndex].m_Priority > 79) {
        sequence.SetSubtitleOverride(true);
    }
    if (GetElementType() != kGroup) {
        sequence.Add(this);
    }
    if (m_NChildren == 0) {
        return;
    }
    switch (GetPlayType()) {
        case kPlayRandom:
            PlaySingleRandom(sequence, patches);
            break;
        case kPlayFirst:
            PlaySingleFirst(sequence, patches);
            break;
        case kPlayAll:
            PlayAll(sequence, patches);
            break;
        default:
            break;
    }
}

// The child is disabled only after it has played, but before the caller's PostCheck, which
// therefore already counts it as used up.
void Vorble2Element::PlayChild(Vorble2Sequence& sequence, const VorblePatch* patches, Vorble2Element& child) {
    child.ForcePlay(sequence, patches);
    if (Has(kDisableChildrenPlayed)) {
        child.Disable();
    }
}

// Weighted draw in two passes. The first marks the playable children and adds up their weights;
// the second takes each weight off r until r falls inside one. With weights 10, 30 and 60 and r =
// 35, the first child leaves 25, which is below 30, so the second plays. The marks make both
// passes see the same children without evaluating conditions twice. If the weights add up to 0,
// nothing plays.
void Vorble2Element::PlaySingleRandom(Vorble2Sequence& sequence, const VorblePatch* patches) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < m_NChildren; ++i) {
        Vorble2Element& child = *GetChild(i);
        if (child.Playable(sequence, patches)) {
            sum += patches[child.m_VorblePatchIndex].m_Weighting;
            child.SetFlag(kMarked, true);
        }
    }
    if (sum > 0) {
        std::uint32_t r = Vorble2ExternalLinkage::GetRandom(sum);
        for (std::uint32_t i = 0; i < m_NChildren; ++i) {
            Vorble2Element& child = *GetChild(i);
            if (!child.Has(kMarked)) {
                continue;
            }
            child.SetFlag(kMarked, false);
            const std::uint32_t weight = patches[child.m_VorblePatchIndex].m_Weighting;
            if (r < weight) {
                PlayChild(sequence, patches, child);
                break;
            }
            r -= weight;
        }
    }
    // A choice stopped early leaves the later marks.
    for (std::uint32_t i = 0; i < m_NChildren; ++i) {
        GetChild(i)->SetFlag(kMarked, false);
    }
    PostCheck(sequence, patches);
}

void Vorble2Element::PlaySingleFirst(Vorble2Sequence& sequence, const VorblePatch* patches) {
    for (std::uint32_t i = 0; i < m_NChildren; ++i) {
        Vorble2Element& child = *GetChild(i);
        if (child.Playable(sequence, patches)) {
            PlayChild(sequence, patches, child);
            break;
        }
    }
    PostCheck(sequence, patches);
}

void Vorble2Element::PlayAll(Vorble2Sequence& sequence, const VorblePatch* patches) {
    for (std::uint32_t i = 0; i < m_NChildren; ++i) {
        Vorble2Element& child = *GetChild(i);
        if (child.Playable(sequence, patches)) {
            PlayChild(sequence, patches, child);
        }
    }
    PostCheck(sequence, patches);
}

// Children count as exhausted when none is Playable, which covers those waiting for their reset
// time or failing a condition as well as disabled ones. Re-enabling restores just the flag; last
// play times stay, so a child still inside its reset time remains blocked. With both flags set,
// the children are enabled again and this element is disabled.
void Vorble2Element::PostCheck(Vorble2Sequence& sequence, const VorblePatch* patches) {
    if (!Has(kReenableChildren) && !Has(kDisableWhenExhausted)) {
        return;
    }
    for (std::uint32_t i = 0; i < m_NChildren; ++i) {
        if (GetChild(i)->Playable(sequence, patches)) {
            return;
        }
    }
    if (Has(kReenableChildren)) {
        const Vorble2Element* asked = sequence.GetCallState().m_pCallingElement;
        Vorble2ExternalLinkage::OnHadToReenableChildren(asked != nullptr ? asked->m_Id.Get() : 0);
        for (std::uint32_t i = 0; i < m_NChildren; ++i) {
            GetChild(i)->SetFlag(kEnabled, true);
        }
    }
    if (Has(kDisableWhenExhausted)) {
        Disable();
    }
}

// There is no precedence: each value is combined at once with the result so far, and a value
// without an operator before it replaces that result. For "playerid 5 and not number 3" with
// player 5 and number 7, the first value is true, "and" followed by "not" becomes "and not",
// number gives false, and true && !false is true. An empty list is true.
bool Vorble2Element::EvaluateConditions(Vorble2InputData& input) {
    constexpr std::uint32_t kNoOp = 0;  // CombineResult takes it as "value alone"
    const ConditionWords& words = SpeechConditionWords();
    const Image::BeU32* list = GetConditions();
    if (list == nullptr) {
        return true;
    }
    const std::uint32_t count = list[0];
    const Image::BeU32* tokens = list + 1;
    bool result = true;
    std::uint32_t op = kNoOp;
    // The arguments are handed over as host words, so a condition reads them as plain numbers.
    std::uint32_t args[kMaxConditionArgs];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t token = tokens[i];
        if (token == words.mOr || token == words.mAnd) {
            op = token;
        } else if (token == words.mNot) {
            op = op == words.mOr ? words.mOrNot : (op == words.mAnd ? words.mAndNot : words.mNot);
        } else {
            // Only the tokens left in the list are handed on, so a condition ending it cannot read past it.
            const std::uint32_t left = count - i - 1;
            const std::uint32_t handed = left < kMaxConditionArgs ? left : kMaxConditionArgs;
            for (std::uint32_t a = 0; a < handed; ++a) {
                args[a] = tokens[i + 1 + a];
            }
            int consumed = 0;
            const bool value = input.VorbleEvaluateCondition(token, args, handed, consumed, this);
            // Steps over the arguments the condition used; the loop's own increment then moves
            // past the condition word. The step is capped at the tokens handed over, and a
            // negative count is ignored.
            if (consumed > 0) {
                i += static_cast<std::uint32_t>(consumed) < handed ? static_cast<std::uint32_t>(consumed) : handed;
            }
            result = CombineResult(op, result, value);
            op = kNoOp;
        }
    }
    return result;
}

bool Vorble2Element::CombineResult(std::uint32_t op, bool previous, bool value) {
    const ConditionWords& words = SpeechConditionWords();
    if (op == 0) {
        return value;
    }
    if (op == words.mOr) {
        return previous || value;
    }
    if (op == words.mAnd) {
        return previous && value;
    }
    if (op == words.mOrNot) {
        return previous || !value;
    }
    if (op == words.mAndNot) {
        return previous && !value;
    }
    if (op == words.mNot) {
        return !value;
    }
    return true;
}

// The clock runs at 3 ticks per millisecond. Dividing the unsigned ticks keeps the result at or
// below 1431655765, so it stays positive when stored in the signed m_LastPlayedTime.
std::uint32_t Vorble2ExternalLinkage::GetTimeMs() {
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks) / 3u;
}

// Without a random manager, or with n of 0, the result is 0, so PickRandomId falls back to the
// element's own id. The result is clamped because callers use it as an index: with n = 3, a drawn
// 3 becomes 2.
std::uint32_t Vorble2ExternalLinkage::GetRandom(std::uint32_t n) {
    RandomNumberManager* random = RandomNumberManager::GetInstance();
    if (random == nullptr || n == 0) {
        return 0;
    }
    const std::int32_t r = random->NonCriticalRand(0, static_cast<std::int32_t>(n));
    return r < 0 ? 0 : (static_cast<std::uint32_t>(r) < n ? static_cast<std::uint32_t>(r) : n - 1);
}

std::uint32_t Vorble2ExternalLinkage::MakeAudioHash(const char* name) {
    return audio::SoundNameHash(name);
}
