/*
 * Loads gropers and bind groups from binary images or from text and attaches them to the registry
 * lists in GROPERS. A binary image passes a version test and one read-only walk with LinkCheck;
 * only then are its links relocated and its records built and attached, and the result lives
 * inside the image. Text runs through a state machine, one line at a time, that allocates its
 * records and sizes each child array by counting ahead. Only the text records are freed on
 * unloading, so each load function must be paired with its own unload function.
 */
#include "effects/gropers/groper_files.h"

#include <string>
#include <utility>
#include <vector>

#include "effects/gropers/groper_keyword_tables.h"
#include "effects/gropers/groper_model.h"
#include "effects/gropers/gropers_registry.h"
#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/image/rewrite_check.h"

namespace GroperFilesDetail {

using namespace Groper::Bin;

// One walk over an image's records that checks every link before anything is written. It collects the
// words loading rewrites (each link with the offset its value counts from) and the bytes of every string,
// so that a word rewritten twice, or rewritten inside a string, refuses the image.
class LinkCheck {
public:
    // Holds the view by reference, so the view must outlive the check, and a failure found on the
    // walk is visible to the caller.
    explicit LinkCheck(Image::ImageView& view) : mView(view) {}

    // The target offset of a link field (0 for a null link); a target outside the image fails the view.
    std::uint32_t Link(std::uint32_t field, std::uint32_t base, const char* what) {
        const BeU32* const word = mView.At<BeU32>(field);
        if (word == nullptr) {
            return 0;
        }
        const std::uint32_t value = word->Get();
        if (value == 0) {
            mNullLinks.push_back(field);  // read as a link later: nothing may write it either
            return 0;
        }
        // A link counts from a base offset: base 0x40 and value 0x20 lead to 0x60. The sum is
        // taken in 64 bits so that a huge value cannot wrap back into the image. Since the value
        // is nonzero here, a result of 0 can stand for "no target".
        const std::uint64_t target = std::uint64_t{base} + value;
        if (target >= mView.Size()) {
            mView.Fail(field, std::string("the link to ") + what + " leaves the file");
            return 0;
        }
        // Relocate works from this list alone, so null and failed links are never turned into
        // addresses.
        mLinks.emplace_back(field, base);
        return static_cast<std::uint32_t>(target);
    }

    void String(std::uint32_t field, std::uint32_t base, const char* what) {
        const std::uint32_t at = Link(field, base, what);
        if (at == 0) {
            return;
        }
        const char* const text = mView.StringAt(at);
        if (text != nullptr) {
            // The range takes in the terminator: "abc" at 0x80 is stored as 0x80 to 0x84, with the
            // end excluded.
            mStrings.emplace_back(at, at + static_cast<std::uint32_t>(std::char_traits<char>::length(text)) + 1);
        }
    }

    // count records of T that a link leads to; a missing array with a count fails.
    template <class T>
    std::uint32_t Array(std::uint32_t field, std::uint32_t base, std::uint32_t count, const char* what) {
        const std::uint32_t at = Link(field, base, what);
        // With a count of 0 there are no records to check, but Link has already noted the field,
        // so the pointer of an empty array is still relocated.
        if (count == 0 || !mView.Ok()) {
            return at;
        }
        if (at == 0) {
            mView.Fail(field, std::string(what) + " are counted but missing");
        } else if (mView.At<T>(at, count) == nullptr) {
            return 0;
        }
        return at;
    }

    // One record of T that a link may lead to.
    template <class T>
    void Optional(std::uint32_t field, std::uint32_t base, const char* what) {
        const std::uint32_t at = Link(field, base, what);
        // A null link is accepted here. The lookup below is made only for its bounds check, and
        // its result is dropped.
        if (at != 0) {
            (void)mView.At<T>(at);
        }
    }

    // A word that loading or attaching writes, or a count the walks rely on: no link or other such word
    // may share it, and no string may hold it.
    void Kept(std::uint32_t field) { mKept.push_back(field); }

    // After the walk: true when no word is rewritten twice or inside a string.
    bool Sound() {
        if (!mView.Ok()) {
            return false;
        }
        std::vector<std::uint32_t> fields = mKept;
        fields.insert(fields.end(), mNullLinks.begin(), mNullLinks.end());
        // Bases play no part in this test: two links through the same word clash even when their
        // bases agree, because Relocate would add the image address twice.
        for (const auto& [field, base] : mLinks) {
            fields.push_back(field);
        }
        return Image::RewritesAreSound(mView, std::move(fields), mStrings,
                                       "records overlap where loading or attaching writes a word",
                                       "a link is rewritten inside a string");
    }

    // Turns file offsets into console addresses: value 0x20 with base 0x40 in an image at 0x1000
    // becomes 0x1060. Call it once, and only after Sound has answered true. It does not test the
    // words again, and a second run would add the address and base a second time.
    void Relocate() {
        for (const auto& [field, base] : mLinks) {
            BeU32* const word = mView.At<BeU32>(field);
            word->Set(word->Get() + mView.Address() + base);
        }
    }

private:
    Image::ImageView& mView;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mLinks;  // field, base
    Image::ByteRanges mStrings;                                   // begin, end
    std::vector<std::uint32_t> mKept;
    std::vector<std::uint32_t> mNullLinks;
};

// Tests the first word before any other field is read. The answer comes from the view, so a
// failure recorded earlier also gives false.
bool VersionIs(Image::ImageView& view, std::uint32_t version, const char* kind) {
    const BeU32* const word = view.At<BeU32>(0);
    if (word != nullptr && word->Get() != version) {
        view.Fail(0, std::string("not a ") + kind + " (version word)");
    }
    return view.Ok();
}

// Walks the header, then each pass, then the UVs of that pass. The loops stop as soon as the view
// fails, because the offsets of an array that failed its check mean nothing. Links in the header
// count from the start of the image, and links below it count from their pass record.
bool GroperCheck(LinkCheck& check, Image::ImageView& view) {
    const cGroper* const header = view.At<cGroper>(0);
    if (header == nullptr) {
        return false;
    }
    check.String(offsetof(cGroper, mpName), 0, "the name");
    // Loading writes the name's hash and attaching the list link; unloading trusts the version word.
    for (const std::size_t field : {offsetof(cGroper, mVersion), offsetof(cGroper, mNameHash),
                                    offsetof(cGroper, mPassCount), offsetof(cGroper, mpNext)}) {
        check.Kept(static_cast<std::uint32_t>(field));
    }
    const std::uint32_t passCount = header->mPassCount.Get();
    const std::uint32_t passes = check.Array<cGroperPass>(offsetof(cGroper, mpPasses), 0, passCount, "passes");
    for (std::uint32_t p = 0; view.Ok() && p < passCount; ++p) {
        const std::uint32_t at = passes + p * static_cast<std::uint32_t>(sizeof(cGroperPass));
        // Array has already checked the whole run of passCount records, so this lookup is
        // dereferenced without a null test.
        const cGroperPass& pass = *view.At<cGroperPass>(at);
        if (pass.mTextureCount > kMaxPassTextures) {
            view.Fail(at + offsetof(cGroperPass, mTextureCount), "a pass holds more than 8 textures");
            return false;
        }
        // All eight slots are walked, not just the first mTextureCount, so an unused name must be
        // null or a valid string as well. Each slot is one 4-byte word: slot 3 lies 12 bytes after
        // slot 0.
        for (std::uint32_t t = 0; t < kMaxPassTextures; ++t) {
            check.String(at + offsetof(cGroperPass, mpTextureNames) + 4 * t, at, "a texture name");
            check.Kept(at + static_cast<std::uint32_t>(offsetof(cGroperPass, mTextureHandles)) + 4 * t);
        }
        check.Kept(at + static_cast<std::uint32_t>(offsetof(cGroperPass, mCullType)));  // the counts
        for (std::uint32_t w = 0; w < kPassWaves; ++w) {
            check.Optional<Pyra::Bin::cParticleWaveForm>(at + offsetof(cGroperPass, mpWaveForms) + 4 * w, at,
                                                         "a waveform");
        }
        // The settings are embedded in the pass. Their offset is added to find the field, but the
        // link in it still counts from the pass.
        constexpr std::uint32_t kSettings = offsetof(cGroperPass, mMaterialSettings);
        check.String(at + kSettings + offsetof(cGroperMaterialSettings, mpRenderRegionName), at, "a region name");
        check.String(at + kSettings + offsetof(cGroperMaterialSettings, mpLayerGroupName), at, "a layer-group name");
        const std::uint32_t uvs = check.Array<cGroperUV>(at + offsetof(cGroperPass, mpUVs), at, pass.mUVCount, "UVs");
        // The waveform link is the first word of a UV, so the offset of the UV is also the offset
        // of the link field.
        for (std::uint32_t u = 0; view.Ok() && u < pass.mUVCount; ++u) {
            // A UV's waveform counts from its pass record, not from the UV.
            check.Optional<Pyra::Bin::cParticleWaveForm>(uvs + u * static_cast<std::uint32_t>(sizeof(cGroperUV)), at,
                                                         "a UV waveform");
        }
    }
    return check.Sound();
}

// Walks the group, its bindings and their states, with the same stop on failure as GroperCheck.
// Links in bindings and states both count from the binding record.
bool BindGroupCheck(LinkCheck& check, Image::ImageView& view) {
    const cGroperBindGroup* const header = view.At<cGroperBindGroup>(0);
    if (header == nullptr) {
        return false;
    }
    // This word is not among the links that get relocated, so it has to start as zero and cannot
    // carry a file offset.
    if (header->mpInstances.Get() != 0) {
        view.Fail(offsetof(cGroperBindGroup, mpInstances), "the instance list is not empty");
        return false;
    }
    check.String(offsetof(cGroperBindGroup, mpBaseTextureName), 0, "the base texture name");
    check.String(offsetof(cGroperBindGroup, mpScubiNodeName), 0, "the node name");
    // The instance template is in this list because BindGroupBinUnLoad clears it, and the binding
    // count because the walk below depends on it.
    for (const std::size_t field :
         {offsetof(cGroperBindGroup, mVersion), offsetof(cGroperBindGroup, mBaseTextureHash),
          offsetof(cGroperBindGroup, mScubiNodeHash), offsetof(cGroperBindGroup, mBindingCount),
          offsetof(cGroperBindGroup, mpInstanceTemplate), offsetof(cGroperBindGroup, mpInstances),
          offsetof(cGroperBindGroup, mpNext)}) {
        check.Kept(static_cast<std::uint32_t>(field));
    }
    const std::uint32_t count = header->mBindingCount.Get();
    const std::uint32_t bindings =
        check.Array<cGroperBinding>(offsetof(cGroperBindGroup, mpBindings), 0, count, "bindings");
    for (std::uint32_t b = 0; view.Ok() && b < count; ++b) {
        const std::uint32_t at = bindings + b * static_cast<std::uint32_t>(sizeof(cGroperBinding));
        const cGroperBinding& binding = *view.At<cGroperBinding>(at);
        check.String(at + offsetof(cGroperBinding, mpScubiVarName), at, "a variable name");
        const std::uint32_t stateCount = binding.mStateCount.Get();
        check.Kept(at + static_cast<std::uint32_t>(offsetof(cGroperBinding, mStateCount)));
        const std::uint32_t states =
            check.Array<cGroperState>(at + offsetof(cGroperBinding, mpStates), at, stateCount, "states");
        for (std::uint32_t s = 0; view.Ok() && s < stateCount; ++s) {
            // The name link is the first word of a state, so the state's offset serves as the link
            // field below.
            const std::uint32_t state = states + s * static_cast<std::uint32_t>(sizeof(cGroperState));
            // A state's groper name counts from its binding record; attaching writes its groper.
            check.String(state, at, "a groper name");
            check.Kept(state + static_cast<std::uint32_t>(offsetof(cGroperState, mpGroper)));
        }
    }
    return check.Sound();
}

// Goes by address, not by content, and never reads the candidate itself. The cost grows with the
// number of attached gropers.
bool IsAttached(const cGroper* groper) {
    for (const cGroper* at = GROPERS::mpGropers; at != nullptr; at = At<cGroper>(at->mpNext.Get())) {
        if (at == groper) {
            return true;
        }
    }
    return false;
}

// The same walk over the bind-group list. It reads nothing from the candidate, so it can be asked
// about an image whose words were never relocated.
bool IsAttached(const cGroperBindGroup* group) {
    for (const cGroperBindGroup* at = GROPERS::mpBindGroups; at != nullptr;
         at = At<cGroperBindGroup>(at->mpNext.Get())) {
        if (at == group) {
            return true;
        }
    }
    return false;
}

// Tag lines of the text form: "<", tag, attribute, "=", name value, ">".
bool IsTag(const cPyraArgsParser& line, const char* tag) {
    // The string_view makes this a comparison of characters instead of pointers, and an exact one:
    // "GROPER" does not match a GROPER_PASS line.
    return line.IsHeader() && std::string_view(line.mpArgs[1]) == tag;
}
bool IsClosing(const cPyraArgsParser& line) {
    // The count is tested first so that a line without arguments is not indexed.
    return line.mArgCount > 0 && line.mpArgs[0][0] == '}';
}

}  // namespace GroperFilesDetail

namespace Groper {

using namespace GroperFilesDetail;

cGroper* GroperBinLoad(Image::ImageView& view) {
    LinkCheck check(view);
    if (!VersionIs(view, kGroperVersion, "groper") || !GroperCheck(check, view)) {
        return nullptr;
    }
    // Nothing has been written before this point, which is what leaves a refused image unchanged.
    // GroperBuild and the registry then receive a record whose links are already addresses.
    check.Relocate();
    auto* const groper = view.At<cGroper>(0);
    GroperBuild(*groper);
    GROPERS::GroperAttach(groper);
    return groper;
}

void GroperBinUnLoad(cGroper* groper) {
    // Membership of the list shows that the load succeeded. Once the groper is detached, a second
    // call does nothing.
    if (groper != nullptr && groper->mVersion.Get() == kGroperVersion && IsAttached(groper)) {
        GROPERS::GroperDetach(groper);
    }
}

// Keeps the order of GroperBinLoad: check, relocate, build, attach. The returned group points into
// the image, so that memory must stay in place until BindGroupBinUnLoad has run.
cGroperBindGroup* BindGroupBinLoad(Image::ImageView& view) {
    LinkCheck check(view);
    if (!VersionIs(view, kBindGroupVersion, "bind group") || !BindGroupCheck(check, view)) {
        return nullptr;
    }
    check.Relocate();
    auto* const group = view.At<cGroperBindGroup>(0);
    BindGroupBuild(*group);
    GROPERS::BindGroupAttach(group);
    return group;
}

// Only a group that was accepted (and so attached) is detached and has its template released: a refused
// file never registered one, and its words are the file's own.
void BindGroupBinUnLoad(cGroperBindGroup* group) {
    if (group == nullptr || !IsAttached(group)) {
        return;
    }
    GROPERS::BindGroupDetach(group);
    // The template can only be given back through a renderer. The word is cleared either way, so
    // no stale template stays in the record.
    if (GROPERS::mpRenderer != nullptr) {
        GROPERS::mpRenderer->InstanceTemplateUnRegister(group->mpInstanceTemplate.Get());
    }
    group->mpInstanceTemplate.Set(0);
}

// The variable "in" names the element whose body is being read: a tag line steps into a child, a
// closing brace steps back out, and other lines go to the keyword table of the current element.
// Records are built at their closing braces, and the groper is attached only after the loop. The
// result is null when no GROPER tag is met or its record cannot be allocated.
cGroper* GroperTextLoad(const char* text, std::uint32_t size, std::uint32_t& position) {
    enum class In { Outside, Groper, Pass, UV, Wave };
    cPyraArgsParser line;
    // A second parser does the counting ahead, so the arguments of the current line stay as they
    // are.
    cPyraArgsParser counter;
    cGroper* groper = nullptr;
    cGroperPass* passes = nullptr;
    cGroperPass* pass = nullptr;
    cGroperUV* uv = nullptr;
    Pyra::Bin::cParticleWaveForm* wave = nullptr;
    std::uint32_t nextPass = 0;
    std::uint32_t nextUV = 0;
    In in = In::Outside;
    // Passes and UVs can both hold waveforms, so this remembers which state a waveform's closing
    // brace returns to.
    In waveOwner = In::Pass;
    bool done = false;
    while (text != nullptr && position < size && !done) {
        const std::uint32_t start = position;
        position = line.BuildArgs(text, position, size);
        if (position == start) {
            break;  // a NUL: the text ends here
        }
        const bool closing = IsClosing(line);
        switch (in) {
            case In::Outside:
                if (IsTag(line, "GROPER")) {
                    if (groper != nullptr) {
                        done = true;  // one groper per load: a second element is left for the next
                        // Going back to the start of the tag line lets a further call with the
                        // same position begin at that element.
                        position = start;
                        break;
                    }
                    // Counted from just after the tag line, before the passes themselves are read,
                    // so that the whole array can be allocated at once.
                    const std::uint32_t count = counter.GetChunkCount(text, position, size, "GROPER_PASS");
                    groper = static_cast<cGroper*>(Alloc(sizeof(cGroper), "Groper::Groper::"));
                    if (groper == nullptr) {
                        return nullptr;
                    }
                    GroperInit(*groper);
                    passes = count != 0
                                 ? static_cast<cGroperPass*>(Alloc(count * sizeof(cGroperPass), "Groper::GroperPass::"))
                                 : nullptr;
                    for (std::uint32_t p = 0; passes != nullptr && p < count; ++p) {
                        PassInit(passes[p]);
                    }
                    // When the array cannot be allocated the count becomes 0, and the passes in
                    // the text are read but dropped.
                    groper->mPassCount.Set(passes != nullptr ? count : 0);
                    groper->mpPasses.Set(AddressOf(passes));
                    in = In::Groper;
                } else if (closing) {
                    done = true;
                }
                break;
            case In::Groper:
                if (IsTag(line, "GROPER_PASS")) {
                    // Null once the allocated passes are used up. The state still moves on, so the
                    // nested lines and braces are consumed without being stored.
                    pass = nextPass < groper->mPassCount.Get() ? &passes[nextPass++] : nullptr;
                    if (pass != nullptr) {
                        (void)UVsAlloc(*pass, counter.GetChunkCount(text, position, size, "GROPER_UV"));
                    }
                    nextUV = 0;
                    in = In::Pass;
                } else if (closing) {
                    GroperBuild(*groper);
                    in = In::Outside;
                } else {
                    gGroperTokenTable.MemberBuild(line, groper);
                }
                break;
            case In::Pass:
                if (IsTag(line, "GROPER_UV")) {
                    // Limited by the count in the pass, not by the text, so a UV without a record
                    // is skipped in the same way as a pass.
                    uv = pass != nullptr && nextUV < pass->mUVCount ? &At<cGroperUV>(pass->mpUVs.Get())[nextUV++]
                                                                    : nullptr;
                    in = In::UV;
                } else if (IsTag(line, "WAVEFORM") && gGroperPassWaveTokenTable.IsStringInTable(line.mpArgs[4])) {
                    // Arguments count from 0: in "< WAVEFORM attribute = value >" the value is
                    // number 4. Its key selects which waveform of the pass is added.
                    wave = pass != nullptr ? PassWaveFormAdd(*pass, gGroperPassWaveTokenTable.GetKey(line.mpArgs[4]))
                                           : nullptr;
                    waveOwner = In::Pass;
                    in = In::Wave;
                } else if (closing) {
                    if (pass != nullptr) {
                        // Waits for the closing brace, when the pass's members, UVs and waveforms
                        // have been read.
                        PassBuild(*pass);
                    }
                    in = In::Groper;
                } else if (pass != nullptr) {
                    gGroperPassTokenTable.MemberBuild(line, pass);
                }
                break;
            case In::UV:
                if (IsTag(line, "WAVEFORM")) {
                    wave = uv != nullptr ? UVWaveFormAdd(*uv) : nullptr;
                    waveOwner = In::UV;
                    in = In::Wave;
                } else if (closing) {
                    in = In::Pass;
                } else if (uv != nullptr) {
                    gGroperUVTokenTable.MemberBuild(line, uv);
                }
                break;
            case In::Wave:
                if (closing) {
                    in = waveOwner;
                } else if (wave != nullptr) {
                    gGroperWaveTokenTable.MemberBuild(line, wave);
                }
                break;
        }
    }
    if (groper == nullptr) {
        return nullptr;
    }
    // Goes from the last pass to the first, so that a removal cannot disturb the indices still to
    // come: three passes are visited as 2, 1, 0. The array is fetched through the groper on each
    // round instead of from the local pointer, since PassRemove works on the groper.
    for (std::uint32_t p = groper->mPassCount.Get(); p-- > 0;) {
        if ((At<cGroperPass>(groper->mpPasses.Get())[p].mFlags.Get() & FLAG_DISABLED) != 0) {
            (void)PassRemove(*groper, p);
        }
    }
    // Builds again after the removals. This also covers a text that ends before the groper's
    // closing brace.
    GroperBuild(*groper);
    GROPERS::GroperAttach(groper);
    return groper;
}

// For gropers from GroperTextLoad only: it frees the record, and a binary groper is part of its
// asset. Detaching comes first, so that the registry does not hold a record that is being taken
// apart.
void GroperUnLoad(cGroper* groper) {
    if (groper == nullptr) {
        return;
    }
    GROPERS::GroperDetach(groper);
    GroperDeInit(*groper);
    Free(groper);
}

// Works like GroperTextLoad with three levels: group, binding, state. It always starts at the
// beginning of the text and returns null when there is no GROPER_BINDGROUP tag or the group cannot
// be allocated.
cGroperBindGroup* BindGroupTextLoad(const char* text, std::uint32_t size) {
    enum class In { Outside, Group, Binding, State };
    cPyraArgsParser line;
    cPyraArgsParser counter;
    cGroperBindGroup* group = nullptr;
    cGroperBinding* binding = nullptr;
    cGroperState* state = nullptr;
    std::uint32_t nextBinding = 0;
    std::uint32_t nextState = 0;
    In in = In::Outside;
    bool done = false;
    std::uint32_t position = 0;
    while (text != nullptr && position < size && !done) {
        const std::uint32_t start = position;
        position = line.BuildArgs(text, position, size);
        if (position == start) {
            break;
        }
        const bool closing = IsClosing(line);
        switch (in) {
            case In::Outside:
                if (IsTag(line, "GROPER_BINDGROUP")) {
                    if (group != nullptr) {
                        // There is no position to hand back, so whatever follows the first group
                        // is ignored.
                        done = true;  // one group per text
                        break;
                    }
                    group = static_cast<cGroperBindGroup*>(Alloc(sizeof(cGroperBindGroup), "Groper::BindGroup::"));
                    if (group == nullptr) {
                        return nullptr;
                    }
                    BindGroupInit(*group);
                    (void)BindingsAlloc(*group, counter.GetChunkCount(text, position, size, "GROPER_BINDING"));
                    in = In::Group;
                } else if (closing) {
                    done = true;
                }
                break;
            case In::Group:
                if (IsTag(line, "GROPER_BINDING")) {
                    // The count in the group is the limit. A binding beyond it gets no record, and
                    // its lines and states are read without being stored.
                    binding = nextBinding < group->mBindingCount.Get()
                                  ? &At<cGroperBinding>(group->mpBindings.Get())[nextBinding++]
                                  : nullptr;
                    if (binding != nullptr) {
                        (void)StatesAlloc(*binding, counter.GetChunkCount(text, position, size, "GROPER_STATE"));
                    }
                    nextState = 0;
                    in = In::Binding;
                } else if (closing) {
                    in = In::Outside;
                } else {
                    gGroperBindGroupTokenTable.MemberBuild(line, group);
                }
                break;
            case In::Binding:
                if (IsTag(line, "GROPER_STATE")) {
                    state = binding != nullptr && nextState < binding->mStateCount.Get()
                                ? &At<cGroperState>(binding->mpStates.Get())[nextState++]
                                : nullptr;
                    in = In::State;
                } else if (closing) {
                    if (binding != nullptr) {
                        BindingBuild(*binding);
                    }
                    in = In::Group;
                } else if (binding != nullptr) {
                    gGroperBindingTokenTable.MemberBuild(line, binding);
                }
                break;
            case In::State:
                if (closing) {
                    if (state != nullptr) {
                        // Children are built before their parents: each state at its own brace,
                        // then the binding at its brace, and the group after the loop.
                        StateBuild(*state);
                    }
                    in = In::Binding;
                } else if (state != nullptr) {
                    gGroperStateTokenTable.MemberBuild(line, state);
                }
                break;
        }
    }
    // Building here instead of at the group's closing brace means that a text ending without that
    // brace still yields a built and attached group.
    if (group != nullptr) {
        BindGroupBuild(*group);
        GROPERS::BindGroupAttach(group);
    }
    return group;
}

// For groups from BindGroupTextLoad only, and without the list test of BindGroupBinUnLoad. The
// template is given back while the record is still whole, because BindGroupDeInit and Free then
// end its life.
void BindGroupUnLoad(cGroperBindGroup* group) {
    if (group == nullptr) {
        return;
    }
    GROPERS::BindGroupDetach(group);
    if (GROPERS::mpRenderer != nullptr) {
        GROPERS::mpRenderer->InstanceTemplateUnRegister(group->mpInstanceTemplate.Get());
    }
    group->mpInstanceTemplate.Set(0);
    BindGroupDeInit(*group);
    Free(group);
}

}  // namespace Groper
