/*
 * Takes a big-endian speech image in console memory, checks its links and turns them into
 * addresses in place, then finds elements by id and plays them on sequences. Init drives the
 * checks: the element walk gathers the fields to rewrite, the byte ranges that must stay as they
 * are and the set of elements, which the index walk then relies on. Nothing in the image is
 * written until every check has passed. A refused image leaves the index empty, so a lookup by id
 * gives null and queues nothing.
 */
#include "audio/game/speech_data_set.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "audio/game/speech_sequence.h"
#include "audio/game/vorble2_manager.h"
#include "foundation/image/image_view.h"
#include "foundation/image/rewrite_check.h"
#include "framework/text/locale.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"

using namespace Vorble2Format;

namespace {

// Where registration writes console addresses: the offsets of every child field and index node, all
// checked before the first is written, so a refused image is left as it came.
struct SpeechFixups {
    std::vector<std::uint32_t> mFields;  // s32 offsets to become addresses (-1 becomes 0)
    std::unordered_set<std::uint32_t> mElements;
    // Byte ranges read as they are after the fix-up (the header, element headers, condition counts): no
    // field may be rewritten inside one.
    Image::ByteRanges mKept{{0, sizeof(Header)}};
};

const char* SpeechLanguageName() {
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    return locale != nullptr ? locale->Language().Get() : "EN-GB";
}

// Bounds the first byte only: in a 100-byte image offset 99 passes, so the record itself still has
// to be fetched through the view and tested for null. A negative offset fails, -1 included, so
// callers with an optional link test for kNone beforehand.
bool CheckOffset(const Image::ImageView& view, std::int32_t offset, std::uint32_t at, const char* what) {
    if (offset < 0 || static_cast<std::uint32_t>(offset) >= view.Size()) {
        view.Fail(at, what);
        return false;
    }
    return true;
}

// Every element reachable from the root once (a second path to one is a cycle or a shared child, either of
// which would be fixed up twice), its tail and patch entries inside the image.
bool CheckElements(const Image::ImageView& view, const Header& header, SpeechFixups& fixups) {
    // Without a root the patch tables go unchecked and the element set stays empty, so an index
    // node that names an element is refused later.
    if (header.mRootElement.Get() == kNone) {
        return true;
    }
    if (!CheckOffset(view, header.mRootElement, 0x0C, "root element outside the image") ||
        !CheckOffset(view, header.mVorblePatches, 0x10, "elements without a Vorble patch table") ||
        !CheckOffset(view, header.mBriselPatches, 0x14, "elements without a Brisel patch table")) {
        return false;
    }
    const auto vorble = static_cast<std::uint32_t>(header.mVorblePatches.Get());
    const auto brisel = static_cast<std::uint32_t>(header.mBriselPatches.Get());
    // An explicit stack, so that deep nesting in the image cannot exhaust the call stack.
    std::vector<std::uint32_t> pending{static_cast<std::uint32_t>(header.mRootElement.Get())};
    while (!pending.empty()) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        if (!fixups.mElements.insert(at).second) {
            view.Fail(at, "element reached twice (a cycle or a shared child)");
            return false;
        }
        const auto* element = view.At<Vorble2Element>(at);
        if (element == nullptr) {
            return false;
        }
        const std::uint32_t tail = at + kElementHeaderSize;
        fixups.mKept.emplace_back(at, tail);
        // Alternatives and children are both 4-byte words right after the header. An element at
        // offset 100 with 2 alternatives and 3 children has its words from 116 up to 136, and its
        // condition count, if it has one, at 136.
        const std::uint32_t words = element->m_NAlternatives + element->m_NChildren;
        const Image::BeU32* fields = words != 0 ? view.At<Image::BeU32>(tail, words) : nullptr;
        if (words != 0 && fields == nullptr) {
            return false;
        }
        if (element->Has(kHasConditions)) {
            const std::uint32_t countAt = tail + words * 4;
            fixups.mKept.emplace_back(countAt, countAt + 4);
            const auto* count = view.At<Image::BeU32>(countAt);
            // A zero count has no tokens to fetch, so such an element may end exactly where the
            // image does.
            if (count == nullptr ||
                (count->Get() != 0 && view.At<Image::BeU32>(countAt + 4, count->Get()) == nullptr)) {
                return false;
            }
        }
        // The sums are 64-bit so that they cannot wrap, and are compared with the image size
        // before being narrowed. Entry 5 of a Vorble table at 0x100 lies at 0x100 + 5 * 8 = 0x128.
        const std::uint64_t vorbleEntry = vorble + std::uint64_t{element->m_VorblePatchIndex} * sizeof(VorblePatch);
        const std::uint64_t briselEntry = brisel + std::uint64_t{element->m_BriselPatchIndex} * sizeof(BriselPatch);
        if (vorbleEntry > view.Size() || view.At<VorblePatch>(static_cast<std::uint32_t>(vorbleEntry)) == nullptr ||
            briselEntry > view.Size() || view.At<BriselPatch>(static_cast<std::uint32_t>(briselEntry)) == nullptr) {
            view.Fail(at, "patch index past its table");
            return false;
        }
        // Starts past the alternatives, which are values rather than offsets and must not be
        // rewritten. A child of -1 is refused here, so the -1 case of the fix-up arises from index
        // nodes alone.
        for (std::uint32_t i = element->m_NAlternatives; i < words; ++i) {
            const std::uint32_t field = tail + i * 4;
            const auto child = static_cast<std::int32_t>(fields[i].Get());
            if (!CheckOffset(view, child, field, "child element outside the image")) {
                return false;
            }
            fixups.mFields.push_back(field);
            pending.push_back(static_cast<std::uint32_t>(child));
        }
    }
    return true;
}

// The index nodes, each once, naming only elements of the tree (their children are fixed up with it).
bool CheckIndex(const Image::ImageView& view, const Header& header, SpeechFixups& fixups) {
    if (header.mIndexRoot.Get() == kNone) {
        return true;
    }
    if (!CheckOffset(view, header.mIndexRoot, 0x18, "index root outside the image")) {
        return false;
    }
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::uint32_t> pending{static_cast<std::uint32_t>(header.mIndexRoot.Get())};
    while (!pending.empty()) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        // A repeated node would have its three fields queued twice, and a loop among the nodes
        // would never let this walk end.
        if (!seen.insert(at).second) {
            view.Fail(at, "index node reached twice");
            return false;
        }
        const auto* node = view.At<IndexNode>(at);
        if (node == nullptr) {
            return false;
        }
        const std::int32_t element = node->mElement;
        // An element of -1 is allowed: the fix-up makes it 0, which Find takes as the end of its
        // search.
        if (element != kNone && fixups.mElements.count(static_cast<std::uint32_t>(element)) == 0) {
            view.Fail(at, "index names an element outside the element tree");
            return false;
        }
        for (const std::int32_t link : {node->mLeft.Get(), node->mRight.Get()}) {
            if (link == kNone) {
                continue;
            }
            if (!CheckOffset(view, link, at, "index node outside the image")) {
                return false;
            }
            pending.push_back(static_cast<std::uint32_t>(link));
        }
        // All three words are queued even where they hold -1, because the fix-up has to turn those
        // into 0; left alone, Find would take them for addresses.
        for (std::uint32_t field = 0; field < sizeof(IndexNode); field += 4) {
            fixups.mFields.push_back(at + field);
        }
    }
    return true;
}

// Records that overlap so that one word is a link of two of them would have it rewritten twice, into an
// address of nothing; a link rewritten inside a header or a count would turn it into an address.
bool CheckEachFieldOnce(const Image::ImageView& view, const SpeechFixups& fixups) {
    return Image::RewritesAreSound(view, fixups.mFields, fixups.mKept, "one link shared by two records",
                                   "a link rewritten inside a header or a count");
}

}  // namespace

// Works only on links that registration has turned into addresses. Nodes hold no id, so each
// comparison reads it from the element the node points to. With 50 at the root and 70 to its
// right, a search for 60 goes right at 50, then left at 70.
Vorble2Element* Vorble2Index::Find(std::uint32_t id) const {
    const IndexNode* node = mpRoot;
    // A node without an element ends the whole search, its subtrees included, as there is no id to
    // choose a side by.
    while (node != nullptr && node->mElement.Get() != 0) {
        auto* element = static_cast<Vorble2Element*>(Host::AddressSpace::ToHost(node->mElement.Get()));
        if (element->m_Id == id) {
            return element;
        }
        const std::uint32_t next = id < element->m_Id ? node->mLeft.Get() : node->mRight.Get();
        node = static_cast<const IndexNode*>(Host::AddressSpace::ToHost(next));
    }
    return nullptr;
}

// Keeps the text between the last backslash and the last dot after it, cut to kFilenameSize - 1
// characters, and hashes that stored copy. A path ending in \tank.v2.dat gives tank.v2. The dot is
// sought after the backslash, so one in a folder name cuts nothing. Names that differ only beyond
// the cut get the same hash.
std::uint32_t Vorble2DataSet::CreateHashFromFilename(const char* path) {
    const char* base = std::strrchr(path, '\\');
    base = base != nullptr ? base + 1 : path;
    const char* dot = std::strrchr(base, '.');
    std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    length = length < kFilenameSize - 1 ? length : kFilenameSize - 1;
    std::memcpy(m_Filename.data(), base, length);
    m_Filename[length] = '\0';
    return Vorble2ExternalLinkage::MakeAudioHash(m_Filename.data());
}

// The manager, data, size and category hash are set before the image is examined, so they hold
// even when it is refused; pointers into the image are set only after the checks. Since links are
// rewritten in place, the image must come as loaded, not already fixed up.
void Vorble2DataSet::Init(const char* fileName, void* data, std::uint32_t size, Vorble2Manager* manager) {
    m_pManager = manager;
    m_pData = data;
    m_DataSize = size;
    m_CategoryHash = CreateHashFromFilename(fileName != nullptr ? fileName : "");
    m_pBankName = nullptr;
    m_BankID = -1;
    m_Index.SetRoot(nullptr);
    m_pRootEl = nullptr;
    m_pVorblePatches = nullptr;
    m_pBriselPatches = nullptr;

    // The name passed here was filled in by the hash call above, so that call has to come first.
    Image::ImageView view = Image::ImageView::InConsoleMemory(m_Filename.data(), data, size);
    const auto* header = view.At<Header>(0);
    if (header == nullptr || header->mMagic != kMagic || static_cast<std::int8_t>(header->mVersion) != kVersion) {
        return;  // not a data set of ours: registered, holding nothing
    }
    SpeechFixups fixups;
    // The bank name is required: an offset of -1 fails like one past the end, and the failure
    // stays in the view until the Ok test below.
    const char* prefix = CheckOffset(view, header->mBankName, 0x08, "bank name outside the image")
                             ? view.StringAt(static_cast<std::uint32_t>(header->mBankName.Get()))
                             : nullptr;
    if (prefix != nullptr) {
        // A prefix of "tank" with no locale gives "tank/EN-GB_S.sdt". snprintf returns the length
        // the full text needs without its terminator, so a result equal to the buffer size already
        // means a character was lost.
        const int written = std::snprintf(m_BankNameBuffer.data(), m_BankNameBuffer.size(), "%s/%s_S.sdt", prefix,
                                          SpeechLanguageName());
        if (written < 0 || static_cast<std::size_t>(written) >= m_BankNameBuffer.size()) {
            view.Fail(static_cast<std::uint32_t>(header->mBankName.Get()), "bank name too long");
        }
    }
    if (!view.Ok() || !CheckElements(view, *header, fixups) || !CheckIndex(view, *header, fixups) ||
        !CheckEachFieldOnce(view, fixups)) {
        OSReport("speech: %s; registered empty\n", view.Error().c_str());
        return;
    }
    m_pBankName = m_BankNameBuffer.data();
    const Image::ConsoleAddress base = view.Address();
    std::byte* bytes = view.Data();
    // An offset of 0x40 in an image at console address 0x80001000 becomes 0x80001040, stored
    // big-endian again through BeI32.
    for (const std::uint32_t field : fixups.mFields) {
        auto* value = reinterpret_cast<Image::BeI32*>(bytes + field);
        *value = value->Get() == kNone ? 0 : static_cast<std::int32_t>(base + static_cast<std::uint32_t>(value->Get()));
    }
    // The header lies in a kept range, so its fields are still offsets here and are added to the
    // host pointer, unlike the rewritten links, which need ToHost.
    if (header->mRootElement.Get() != kNone) {
        m_pRootEl = reinterpret_cast<Vorble2Element*>(bytes + header->mRootElement.Get());
        m_pVorblePatches = reinterpret_cast<const VorblePatch*>(bytes + header->mVorblePatches.Get());
        m_pBriselPatches = reinterpret_cast<const BriselPatch*>(bytes + header->mBriselPatches.Get());
    }
    if (header->mIndexRoot.Get() != kNone) {
        m_Index.SetRoot(reinterpret_cast<IndexNode*>(bytes + header->mIndexRoot.Get()));
    }
}

// Frees nothing and only lets go of the image. With the index root and manager null, both forms of
// QueueSequence return null until the next Init.
void Vorble2DataSet::Deinit() {
    m_pData = nullptr;
    m_DataSize = 0;
    m_Index.SetRoot(nullptr);
    m_pRootEl = nullptr;
    m_pManager = nullptr;
    m_Filename[0] = '\0';
}

// An id that is not in the index becomes a null element, which the overload below answers with
// null.
Vorble2Sequence* Vorble2DataSet::QueueSequence(std::uint32_t id, Vorble2InputData* input, Vorble2Callback* callback,
                                               Vorble2Sequence* sequence) {
    return QueueSequence(m_Index.Find(id), input, callback, sequence);
}

// Plays the element on the given sequence, or on a free one from the manager's queue when none is
// given. Null means there was no element, manager or free sequence. A non-null result does not
// prove that something was queued, since a sequence left without a current element is cleared and
// still returned.
Vorble2Sequence* Vorble2DataSet::QueueSequence(Vorble2Element* element, Vorble2InputData* input,
                                               Vorble2Callback* callback, Vorble2Sequence* sequence) {
    if (element == nullptr || m_pManager == nullptr) {
        return nullptr;
    }
    if (sequence == nullptr) {
        sequence = m_pManager->GetQueue().GetFreeSequence();
        if (sequence == nullptr) {
            return nullptr;
        }
    }
    // Only a CLEAR sequence takes on a new call state; one already in use keeps the state it has,
    // and the input and callback passed here go unused.
    if (sequence->GetStatus() == IVorble2Sequence::CLEAR) {
        sequence->Prepare(Vorble2CallState{element, input, this, callback});
    }
    element->Play(*sequence, m_pVorblePatches);
    // Play can leave the sequence without a current element; clearing it keeps it from staying
    // prepared with nothing to play.
    if (sequence->GetCurrentElement() == nullptr) {
        sequence->Clear();
    }
    return sequence;
}
