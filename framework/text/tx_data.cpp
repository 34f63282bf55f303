/*
 * Holds string tables in a fixed set of slots and finds localised texts in them by hashed name.
 * Each table is a binary search tree of ids linked by offsets into the asset. Loading checks the
 * whole tree, converts its texts in place and only then sets the root offset, which is why
 * FindString can walk without bounds checks. The tables stay in the caller's memory, so returned
 * texts last only as long as the asset, and OnUnload belongs before that memory is released.
 */
#include "framework/text/tx_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/core/start_up_object.h"
#include "foundation/hash/fnv.h"
#include "platform/os/os_report.h"

namespace KRELL {

namespace {

// Node layout: id, text length, text, left offset, right offset (all big-endian).
constexpr std::uint32_t kTxNodeHead = 8;
// The links follow the text, so their place depends on its byte length: a node at 0x40 with length
// 12 has its text at 0x48 and its links at 0x54 and 0x58.
constexpr std::uint32_t kTxNodeLinks = 8;
constexpr std::uint32_t kTxNoChild = 0xFFFFFFFFu;

// Reading single bytes works for either host byte order and for links left unaligned by the text
// length.
std::uint32_t TxReadU32(const std::byte* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// A subtree still to be checked. The bounds are 64-bit because the root's exclusive upper bound,
// 2^32, does not fit in 32 bits.
struct TxPending {
    std::uint32_t offset;
    std::uint64_t low;   // smallest id the subtree may hold
    std::uint64_t high;  // ids above it, exclusive
};

constinit StartUpObject<TxData> gTxDataStartUp{"KRELL::g_TxData"};
constinit TxData& gTxData = gTxDataStartUp.Object();
const StartUpFallback gTxDataOwnStartUp(gTxDataStartUp);

}  // namespace

std::uint32_t TxData::GetLocalizedStringHash(const char* name) {
    return name == nullptr ? 0u : Hash::Fnv1Folded(name);
}

TxData& TxData::Instance() {
    return gTxDataStartUp.Construct();
}

const char16_t* TxData::GetLocalizedString(std::uint32_t id) {
    return gTxData.FindString(id);
}

int TxData::OnLoad(void* data, std::uint32_t size, const char* name) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (m_Resources[slot].InUse()) {
            continue;
        }
        // The same memory loaded again must share the finished state: a second Init would convert
        // the texts twice, which on a little-endian host swaps them back.
        for (const TxResource& other : m_Resources) {
            if (other.InUse() && other.Data() == data) {
                m_Resources[slot].Share(name, other);
                return slot;
            }
        }
        m_Resources[slot].Init(name, data, size);
        return slot;
    }
    // Said, as a table left out shows its strings' keys or nothing at all.
    OSReport("TxData: no free slot for the string table %s; its texts are not shown\n", name != nullptr ? name : "?");
    return -1;
}

void TxData::OnUnload(const void* data) {
    // Releases one slot per call, so a table loaded twice from the same memory needs two unloads.
    for (TxResource& resource : m_Resources) {
        if (resource.InUse() && resource.Data() == data) {
            resource.Deinit();
            return;
        }
    }
}

bool TxData::Ready(std::uint32_t fileNameHash) const {
    return std::any_of(std::begin(m_Resources), std::end(m_Resources),
                       [fileNameHash](const TxResource& r) { return r.InUse() && r.FilenameHash() == fileNameHash; });
}

const char16_t* TxData::FindString(std::uint32_t id) const {
    // When two tables hold the same id, the higher slot wins. That is not always the newer table,
    // since OnLoad refills the lowest free slot.
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        if (const char16_t* text = m_Resources[slot].FindString(id)) {
            return text;
        }
    }
    return nullptr;
}

void TxData::TxResource::SetName(const char* name) {
    const char* slash = name != nullptr ? std::strrchr(name, '\\') : nullptr;
    // Without a backslash the name is kept whole for diagnostics, but the file-name hash is 0.
    m_pDebugFilename = slash != nullptr ? slash + 1 : name;
    // Ready compares this hash, so "text\FrontEnd.tx" is found as "FrontEnd.tx", while a name
    // without a backslash is not found by its file name.
    m_FilenameHash = slash != nullptr ? GetFilenameHash(slash + 1) : 0;
}

void TxData::TxResource::Init(const char* name, void* data, std::uint32_t size) {
    SetName(name);
    m_pData = static_cast<std::byte*>(data);
    m_Size = data != nullptr ? size : 0;
    // A root offset of 0 marks a table that must not be searched; it stays so on each early return
    // below.
    m_RootOffset = 0;
    m_NodeCount = 0;
    m_Error[0] = 0;
    if (m_pData == nullptr || m_Size <= kRootOffset || TxReadU32(m_pData) != kMagic ||
        TxReadU32(m_pData + 4) != kVersion) {
        return;  // not a table of this format: it keeps the slot and finds nothing
    }
    if (!CheckTree()) {
        return;
    }
    ConvertTexts();
    m_RootOffset = kRootOffset;
}

void TxData::TxResource::Share(const char* name, const TxResource& holder) {
    *this = holder;
    // The assignment also copied the holder's name; this load's own name replaces it, so Ready can
    // answer for both.
    SetName(name);
}

void TxData::TxResource::Deinit() {
    m_pData = nullptr;
    m_RootOffset = 0;
    m_NodeCount = 0;
}

void TxData::TxResource::Fail(std::uint32_t offset, const char* what) {
    std::snprintf(m_Error, sizeof(m_Error), "%s: string table refused at offset 0x%X: %s",
                  m_pDebugFilename != nullptr ? m_pDebugFilename : "(unnamed)", offset, what);
    OSReport("%s\n", m_Error);
}

// Every node must lie inside the table, hold a terminated text and keep the search order; the order
// check also rules out cycles and shared nodes, since a node reached twice would have to sort both
// before and after some id. Nodes must not overlap, so that converting one text cannot change another
// node's fields.
bool TxData::TxResource::CheckTree() {
    // FindString hands the text out as char16_t pointers, so the base must be aligned here and
    // node offsets must be even below.
    if (reinterpret_cast<std::uintptr_t>(m_pData) % alignof(char16_t) != 0) {
        Fail(0, "table not aligned for 16-bit text");
        return false;
    }
    std::vector<TxPending> pending{{kRootOffset, 0, std::uint64_t{1} << 32}};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> extents;
    while (!pending.empty()) {
        const TxPending node = pending.back();
        pending.pop_back();
        const std::uint32_t offset = node.offset;
        // Written as subtractions so that a huge offset cannot wrap. Init made sure m_Size exceeds
        // kRootOffset, and the third test keeps offset below m_Size before the fourth subtracts
        // it.
        if (offset < kRootOffset || offset % 2 != 0 || m_Size - kRootOffset < offset ||
            m_Size - offset < kTxNodeHead + kTxNodeLinks) {
            Fail(offset, "node offset out of range or misaligned");
            return false;
        }
        const std::byte* p = m_pData + offset;
        const std::uint32_t id = TxReadU32(p);
        const std::uint32_t length = TxReadU32(p + 4);
        // The check above left room for head and links, so this subtraction cannot wrap either.
        if (length > m_Size - offset - kTxNodeHead - kTxNodeLinks) {
            Fail(offset, "text runs past the end of the table");
            return false;
        }
        bool terminated = false;
        // The length counts bytes. Only whole 16-bit units are tested, so a length of 0 or 1 is
        // refused as unterminated.
        for (std::uint32_t i = 0; i + 1 < length; i += 2) {
            if (p[kTxNodeHead + i] == std::byte{0} && p[kTxNodeHead + i + 1] == std::byte{0}) {
                terminated = true;
                break;
            }
        }
        if (!terminated) {
            Fail(offset, "text not terminated inside its field");
            return false;
        }
        if (id < node.low || id >= node.high) {
            Fail(offset, "node out of search order (cyclic or shared node)");
            return false;
        }
        extents.emplace_back(offset, kTxNodeHead + length + kTxNodeLinks);
        const std::uint32_t left = TxReadU32(p + kTxNodeHead + length);
        const std::uint32_t right = TxReadU32(p + kTxNodeHead + length + 4);
        // Each child gets the part of the range on its side of this id: below a root with id 100,
        // the left subtree may hold 0 to 99 and the right 101 upwards.
        if (right != kTxNoChild) {
            pending.push_back({right, std::uint64_t{id} + 1, node.high});
        }
        if (left != kTxNoChild) {
            pending.push_back({left, node.low, id});
        }
    }
    std::sort(extents.begin(), extents.end());
    // After sorting by offset, comparing neighbours is enough. A node at 0x40 with a 12-byte text
    // takes 28 bytes, so the next may start at 0x5C but not before.
    for (std::size_t i = 1; i < extents.size(); ++i) {
        if (extents[i - 1].first + extents[i - 1].second > extents[i].first) {
            Fail(extents[i].first, "nodes overlap");
            return false;
        }
    }
    m_NodeCount = static_cast<std::uint32_t>(extents.size());
    return true;
}

// The texts are big-endian on disc; they are turned into host order once, in place, so that lookups
// hand out pointers into the table.
void TxData::TxResource::ConvertTexts() {
    // Relies on CheckTree having passed: offsets are followed unchecked, and a node reached twice
    // would have its text converted twice.
    std::vector<std::uint32_t> pending{kRootOffset};
    while (!pending.empty()) {
        std::byte* p = m_pData + pending.back();
        pending.pop_back();
        // Ids, lengths and links stay big-endian, as FindString reads them with TxReadU32; only
        // the text units change.
        const std::uint32_t length = TxReadU32(p + 4);
        for (std::uint32_t i = 0; i + 1 < length; i += 2) {
            const char16_t c = static_cast<char16_t>(static_cast<unsigned>(p[kTxNodeHead + i]) << 8 |
                                                     static_cast<unsigned>(p[kTxNodeHead + i + 1]));
            std::memcpy(p + kTxNodeHead + i, &c, sizeof(c));
        }
        for (std::uint32_t link = 0; link < 2; ++link) {
            const std::uint32_t child = TxReadU32(p + kTxNodeHead + length + link * 4);
            if (child != kTxNoChild) {
                pending.push_back(child);
            }
        }
    }
}

const char16_t* TxData::TxResource::FindString(std::uint32_t id) const {
    // Covers empty slots as well as tables that were refused or not recognised.
    if (m_pData == nullptr || m_RootOffset == 0) {
        return nullptr;
    }
    std::uint32_t offset = m_RootOffset;
    while (offset != kTxNoChild) {
        const std::byte* p = m_pData + offset;
        const std::uint32_t nodeId = TxReadU32(p);
        if (nodeId == id) {
            return reinterpret_cast<const char16_t*>(p + kTxNodeHead);
        }
        const std::uint32_t length = TxReadU32(p + 4);
        // A smaller id follows the left link, a larger one the right link 4 bytes on: looking for
        // 50 at node 100 goes left. The order checked at load makes one path enough.
        offset = TxReadU32(p + kTxNodeHead + length + (id < nodeId ? 0 : 4));
    }
    return nullptr;
}

}  // namespace KRELL
