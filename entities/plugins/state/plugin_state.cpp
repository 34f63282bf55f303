/*
 * Turns the authored seed of one state into its runtime form and answers what a prod does to a
 * hybrid in that state. Init copies the seed once, hashing the audio names, and Tweak later
 * overwrites single fields by attribute number. The queries for response, animation, transition,
 * windup and audio go through one lookup that matches a prod against the masks of the three
 * reaction groups. The attribute table at the end ties the same numbers to seed fields and
 * registers the plug-in, so table, Tweak and seed must change together.
 */
#include "entities/plugins/state/plugin_state.h"

#include <cstdint>
#include <cstdio>

#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"

namespace {

// The seed fields of one reaction group, so the three groups read alike.
struct StateSeedGroupView {
    std::uint32_t prodTypes;
    std::uint32_t response;
    std::uint32_t anim;
    std::uint32_t transition;
    float windup;
    const char* category;
    const char* event;
};

// The braces fill StateSeedGroupView by position, so each list must keep the order of its fields:
// four neighbouring std::uint32_t values would swap without a compile error. Index 2 and anything
// else not named gives group C.
StateSeedGroupView StateSeedGroup(const PluginSeedState& s, int group) {
    switch (group) {
        case 0:
            return {s.m_ProdTypesA,         s.m_ProdResponseA,      s.m_AnimNumA,       s.m_TransitionTypeA,
                    s.m_WindupTotalAmountA, s.m_AudioLoopCategoryA, s.m_AudioLoopEventA};
        case 1:
            return {s.m_ProdTypesB,         s.m_ProdResponseB,      s.m_AnimNumB,       s.m_TransitionTypeB,
                    s.m_WindupTotalAmountB, s.m_AudioLoopCategoryB, s.m_AudioLoopEventB};
        default:
            return {s.m_ProdTypesC,         s.m_ProdResponseC,      s.m_AnimNumC,       s.m_TransitionTypeC,
                    s.m_WindupTotalAmountC, s.m_AudioLoopCategoryC, s.m_AudioLoopEventC};
    }
}

// Attribute numbers of the first group; the others follow seven apart.
constexpr std::uint32_t kStateFirstGroupAttribute = 3;
// Must equal the number of cases in the group switch of Tweak and of table entries per group.
// Group A holds 3 to 9, B 10 to 16 and C 17 to 23.
constexpr std::uint32_t kStateGroupAttributes = 7;

}  // namespace

// Sets only the defaults that are not zero and leaves every other field as it finds it. 63 has the
// six lowest bits set.
void HybridPluginSeedState_Init(HybridPluginSeed* seed) {
    auto* state = static_cast<PluginSeedState*>(seed);
    state->m_SpellReactions = 63;
    state->m_AnimNumA = 1;
    state->m_AnimNumB = 1;
    state->m_AnimNumC = 1;
}

// Copies the text into m_Name, so the caller's string need not outlive the call. snprintf cuts a
// long name to 63 characters and always ends it with a zero.
void PluginState::SetName(const char* name) {
    if (name != nullptr) {
        std::snprintf(m_Name, sizeof m_Name, "%s", name);
    } else {
        // Without a name, the low 32 bits of the object's address make one, which helps tell
        // unnamed states apart.
        std::snprintf(m_Name, sizeof m_Name, "UNKNOWNSTATENAME%x",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    }
}

void PluginState::Init(HybridPluginSeed* seed) {
    const auto* state = static_cast<const PluginSeedState*>(seed);
    SetName(state->m_StateName);
    m_PhysicsOption = static_cast<StatePhysicsOptions::EStatePhysicsOptions>(state->m_PhysicsOption);
    // The seed holds flags as whole words; any value but zero counts as true.
    m_IsCycling = state->m_IsCycling != 0;
    m_IsCyclingInterruptable = state->m_IsCyclingInterruptable != 0;
    m_DelayTimerParams[0] = state->m_DelayTimerMin;
    m_DelayTimerParams[1] = state->m_DelayTimerMax;
    m_RandomTimerParams[0] = state->m_RandomTimerMin;
    m_RandomTimerParams[1] = state->m_RandomTimerMax;
    for (int group = 0; group < kReactionGroups; ++group) {
        const StateSeedGroupView from = StateSeedGroup(*state, group);
        StateReactionData& to = m_ReactionData[group];
        // Starts the group from its defaults, so a repeated Init carries nothing over from an
        // earlier seed.
        to = StateReactionData{};
        to.m_ProdTypes = from.prodTypes;
        to.m_ProdResponse = static_cast<ProdResponses::EProdResponses>(from.response);
        to.m_ProdResponseAnim = from.anim;
        to.m_ProdTransitionType = static_cast<StateTransitions::EStateTransitions>(from.transition);
        to.m_WindupAmount = from.windup;
        // Only the hashes are kept. GetAudioLoopData hands them out, so no string is touched while
        // the state runs.
        to.m_AudioLoopCategory = audio::helper::MakeHash(from.category);
        to.m_AudioLoopEvent = audio::helper::MakeHash(from.event);
    }
    m_SpellReactions = state->m_SpellReactions;
    m_CentreOfMassOffsetY = state->m_CentreOfMassOffsetY;
}

// Writes one field at runtime under the number it has in gPluginStateMetaTags. The type behind
// value depends on the attribute: a word, a float or a string, and a wrong pairing is not detected
// here.
void PluginState::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute >= kStateFirstGroupAttribute &&
        attribute < kStateFirstGroupAttribute + kReactionGroups * kStateGroupAttributes) {
        // Number 12 gives (12 - 3) / 7 = 1, group B, and (12 - 3) % 7 = 2, its animation number,
        // which is the table's "B: Anim num".
        StateReactionData& group = m_ReactionData[(attribute - kStateFirstGroupAttribute) / kStateGroupAttributes];
        switch ((attribute - kStateFirstGroupAttribute) % kStateGroupAttributes) {
            case 0:
                group.m_ProdTypes = TweakWord(value);
                break;
            case 1:
                group.m_ProdResponse = static_cast<ProdResponses::EProdResponses>(TweakWord(value));
                break;
            case 2:
                group.m_ProdResponseAnim = TweakWord(value);
                break;
            case 3:
                group.m_ProdTransitionType = static_cast<StateTransitions::EStateTransitions>(TweakWord(value));
                break;
            case 4:
                group.m_WindupAmount = TweakFloat(value);
                break;
            case 5:
                // Hashed as in Init, so a tweaked name and a seeded one compare alike.
                group.m_AudioLoopCategory = audio::helper::MakeHash(static_cast<const char*>(value));
                break;
            default:
                group.m_AudioLoopEvent = audio::helper::MakeHash(static_cast<const char*>(value));
                break;
        }
        // Group attributes end here; otherwise they would fall to the default case below and be
        // taken as a name.
        return;
    }
    switch (attribute) {
        case 1:
            m_CentreOfMassOffsetY = TweakFloat(value);
            break;
        case 2:
            m_SpellReactions = TweakWord(value);
            break;
        case 24:
            m_PhysicsOption = static_cast<StatePhysicsOptions::EStatePhysicsOptions>(TweakWord(value));
            break;
        case 25:
            m_IsCycling = TweakWord(value) != 0;
            break;
        case 26:
            m_IsCyclingInterruptable = TweakWord(value) != 0;
            break;
        case 27:
        case 28:
            // 27 is the minimum in slot 0, 28 the maximum in slot 1; the random timer's 29 and 30
            // work the same way. The pair is not put in order here.
            m_DelayTimerParams[attribute - 27] = TweakFloat(value);
            break;
        case 29:
        case 30:
            m_RandomTimerParams[attribute - 29] = TweakFloat(value);
            break;
        default:
            SetName(static_cast<const char*>(value));
            break;
    }
}

// Walks all groups without stopping, so a later match replaces an earlier one. With mask 3 in A
// and 2 in B, prod 2 is answered by B and prod 1 by A. The pointer refers into this plug-in and
// shows later tweaks.
const StateReactionData* PluginState::GetReactionDataFromProdType(ProdTypes::EProdTypes prod) const {
    if (prod == ProdTypes::PROD_NONE) {
        return nullptr;
    }
    const StateReactionData* found = nullptr;
    for (const StateReactionData& group : m_ReactionData) {
        if ((group.m_ProdTypes & prod) != 0) {
            found = &group;
        }
    }
    return found;
}

// NO_EFFECT stands for an unmatched prod as well as a group set to do nothing; callers cannot tell
// the two apart.
ProdResponses::EProdResponses PluginState::GetResponse(ProdTypes::EProdTypes prod) const {
    const StateReactionData* data = GetReactionDataFromProdType(prod);
    return data != nullptr ? data->m_ProdResponse : ProdResponses::NO_EFFECT;
}

// 0 when no group answers. The number becomes the suffix of the animation name that the state
// manager checks for.
std::uint32_t PluginState::GetResponseAnim(ProdTypes::EProdTypes prod) const {
    const StateReactionData* data = GetReactionDataFromProdType(prod);
    return data != nullptr ? data->m_ProdResponseAnim : 0;
}

// ANIMATION is also the result when no group answers, so ask GetResponse first whether there is a
// transition at all.
StateTransitions::EStateTransitions PluginState::GetTransitionType(ProdTypes::EProdTypes prod) const {
    const StateReactionData* data = GetReactionDataFromProdType(prod);
    return data != nullptr ? data->m_ProdTransitionType : StateTransitions::ANIMATION;
}

float PluginState::GetWindupTotalAmount(ProdTypes::EProdTypes prod) const {
    const StateReactionData* data = GetReactionDataFromProdType(prod);
    return data != nullptr ? data->m_WindupAmount : 0.0f;
}

// Callers should set both outputs beforehand, as the state manager does with 0.
void PluginState::GetAudioLoopData(ProdTypes::EProdTypes prod, std::uint32_t& category, std::uint32_t& event) const {
    if (const StateReactionData* data = GetReactionDataFromProdType(prod)) {
        category = data->m_AudioLoopCategory;
        event = data->m_AudioLoopEvent;
    }
}

namespace {

// Maps each attribute number to its seed field. Float fields such as the windup amounts and timers
// are listed with AttrU32 too, while Tweak reads them with TweakFloat. A new entry needs a number
// that Tweak handles, or its value is taken as the name.
HybridAttributeEntry gPluginStateMetaTags[] = {
    AttrString(0, "State Descriptor", SeedOffset(&PluginSeedState::m_StateName)),
    AttrU32(1, "Centre Of Mass Offset Y", SeedOffset(&PluginSeedState::m_CentreOfMassOffsetY)),
    AttrU32(2, "Spells To React With", SeedOffset(&PluginSeedState::m_SpellReactions)),
    AttrU32(3, "A: Prod types", SeedOffset(&PluginSeedState::m_ProdTypesA)),
    AttrU32(4, "A: Prod response", SeedOffset(&PluginSeedState::m_ProdResponseA)),
    AttrU32(5, "A: Anim num", SeedOffset(&PluginSeedState::m_AnimNumA)),
    AttrU32(6, "A: Transition type", SeedOffset(&PluginSeedState::m_TransitionTypeA)),
    AttrU32(7, "A: Wind up amount needed", SeedOffset(&PluginSeedState::m_WindupTotalAmountA)),
    AttrString(8, "A: Audio Loop CatName", SeedOffset(&PluginSeedState::m_AudioLoopCategoryA)),
    AttrString(9, "A: Audio EventName", SeedOffset(&PluginSeedState::m_AudioLoopEventA)),
    AttrU32(10, "B: Prod types", SeedOffset(&PluginSeedState::m_ProdTypesB)),
    AttrU32(11, "B: Prod response", SeedOffset(&PluginSeedState::m_ProdResponseB)),
    AttrU32(12, "B: Anim num", SeedOffset(&PluginSeedState::m_AnimNumB)),
    AttrU32(13, "B: Transition type", SeedOffset(&PluginSeedState::m_TransitionTypeB)),
    AttrU32(14, "B: Wind up amount needed", SeedOffset(&PluginSeedState::m_WindupTotalAmountB)),
    AttrString(15, "B: Audio Loop CatName", SeedOffset(&PluginSeedState::m_AudioLoopCategoryB)),
    AttrString(16, "B: Audio EventName", SeedOffset(&PluginSeedState::m_AudioLoopEventB)),
    AttrU32(17, "C: Prod types", SeedOffset(&PluginSeedState::m_ProdTypesC)),
    AttrU32(18, "C: Prod response", SeedOffset(&PluginSeedState::m_ProdResponseC)),
    AttrU32(19, "C: Anim num", SeedOffset(&PluginSeedState::m_AnimNumC)),
    AttrU32(20, "C: Transition type", SeedOffset(&PluginSeedState::m_TransitionTypeC)),
    AttrU32(21, "C: Wind up amount needed", SeedOffset(&PluginSeedState::m_WindupTotalAmountC)),
    AttrString(22, "C: Audio Loop CatName", SeedOffset(&PluginSeedState::m_AudioLoopCategoryC)),
    AttrString(23, "C: Audio EventName", SeedOffset(&PluginSeedState::m_AudioLoopEventC)),
    AttrU32(24, "Physics Option", SeedOffset(&PluginSeedState::m_PhysicsOption)),
    AttrU32(25, "Looping", SeedOffset(&PluginSeedState::m_IsCycling)),
    AttrU32(26, "Always interruptable looping", SeedOffset(&PluginSeedState::m_IsCyclingInterruptable)),
    AttrU32(27, "Delay timer (min)", SeedOffset(&PluginSeedState::m_DelayTimerMin)),
    AttrU32(28, "Delay timer (max)", SeedOffset(&PluginSeedState::m_DelayTimerMax)),
    AttrU32(29, "Random timer (min)", SeedOffset(&PluginSeedState::m_RandomTimerMin)),
    AttrU32(30, "Random timer (max)", SeedOffset(&PluginSeedState::m_RandomTimerMax)),
    AttrEnd(),
};
HybridAttributeTable gPluginStateAttributeTable(gPluginStateMetaTags);
// Registers the plug-in under its kEnum with the sizes of object and seed, the attribute table and
// the function for seed defaults. It points at the table above and at mBaseID, so both must live
// as long as it does.
HybridPluginInfo gPluginStateInfo("PluginState", &PluginState::mBaseID, PluginState::kEnum, sizeof(PluginState),
                                  sizeof(PluginSeedState), &gPluginStateAttributeTable, &HybridPluginSeedState_Init);

}  // namespace
