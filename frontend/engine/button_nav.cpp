/*
 * Keeps loaded button navigation files and answers which buttons a direction leads to from a given
 * button. The asset handler passes file bytes to the single ButtonNavManager, which gives them a
 * pool slot and lists that slot for lookup by file name hash. Each file holds a binary tree keyed
 * by button; Init checks the whole tree once, and FindNav then walks it in place. The bytes are
 * not copied, so they must stay valid until OnUnload.
 */
#include "frontend/engine/button_nav.h"

#include <cstring>

#include "frontend/engine/feng/fe_hash.h"
#include "platform/os/os_report.h"

namespace {

// Deeper trees are refused; a chain of buttons sorted by hash is the deepest an authoring tool makes.
constexpr int kMaxDepth = 1024;

ButtonNavAssetHandler gButtonNavAssetHandler;

}  // namespace

ButtonNavManager& ButtonNavManager::Get() {
    static ButtonNavManager instance;
    return instance;
}

// Hashes the base name up to and including its first dot, so folder and extension do not matter:
// "ui/Main.bnav" is hashed as "Main.".
std::uint32_t ButtonNavManager::GetFilenameHash(const char* path) {
    if (path == nullptr) {
        return FEHashUpper(nullptr);
    }
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            start = p + 1;
        }
    }
    // The base name and its dot; a name without one is taken whole, and at most 127 characters count.
    char text[128];
    std::size_t n = 0;
    for (const char* p = start; *p != '\0' && n + 1 < sizeof(text); ++p) {
        text[n++] = *p;
        if (*p == '.') {
            break;
        }
    }
    text[n] = '\0';
    return FEHashUpper(text);
}

// Searches in the order of adding, so of two entries with the same hash the earlier one is
// returned.
IButtonNav* ButtonNavManager::FindButtonNav(const std::uint32_t hash) const {
    for (std::int32_t i = 0; i < m_ButtonNavCount; ++i) {
        if (m_ButtonNavs[i]->MatchesFilename(hash)) {
            return m_ButtonNavs[i];
        }
    }
    return nullptr;
}

bool ButtonNavManager::AddButtonNav(IButtonNav* nav) {
    if (nav == nullptr || m_ButtonNavCount >= kMaxNavs) {
        return false;
    }
    m_ButtonNavs[m_ButtonNavCount++] = nav;
    return true;
}

bool ButtonNavManager::RemoveButtonNav(IButtonNav* nav) {
    for (std::int32_t i = 0; i < m_ButtonNavCount; ++i) {
        if (m_ButtonNavs[i] == nav) {
            // Closes the gap by shifting, not by swapping in the last entry, because the order
            // decides which duplicate FindButtonNav returns.
            for (std::int32_t j = i; j + 1 < m_ButtonNavCount; ++j) {
                m_ButtonNavs[j] = m_ButtonNavs[j + 1];
            }
            m_ButtonNavs[--m_ButtonNavCount] = nullptr;
            return true;
        }
    }
    return false;
}

void ButtonNavManager::OnLoad(const std::uint8_t* data, const std::size_t size, const char* name) {
    for (ButtonNav& slot : m_ButtonNavPool) {
        // A null data pointer marks a free slot. With no free slot the loop ends and the file is
        // not listed.
        if (slot.m_pData == nullptr) {
            // The slot is listed before it is filled, so if the list is full it stays free.
            if (AddButtonNav(&slot)) {
                slot.Init(name, data, size);
            }
            return;
        }
    }
}

void ButtonNavManager::OnUnload(const std::uint8_t* data) {
    for (ButtonNav& slot : m_ButtonNavPool) {
        // Without the null test, unloading null would match the first free slot.
        if (data != nullptr && slot.m_pData == data) {
            RemoveButtonNav(&slot);
            slot.Deinit();
            return;
        }
    }
}

void ButtonNavManager::Reset() {
    *this = ButtonNavManager{};
}

// The data pointer is set before the checks, so a refused file still holds its slot and OnUnload
// can find it. Its root stays null, and FindNav then returns 0.
void ButtonNavManager::ButtonNav::Init(const char* name, const void* data, const std::size_t size) {
    m_FilenameHash = GetFilenameHash(name);
    m_pData = static_cast<const std::uint8_t*>(data);
    m_Size = size;
    m_pRootNode = nullptr;
    if (m_pData == nullptr || size <= sizeof(BnavHeader)) {
        return;
    }
    const auto* header = reinterpret_cast<const BnavHeader*>(m_pData);
    if (header->Magic.Get() != kBnavMagic || header->Version.Get() != kBnavVersion) {
        return;
    }
    m_pRootNode = m_pData + sizeof(BnavHeader);
    if (!Validate()) {
        OSReport("BNAV %s refused: a node, its links or a child lies outside the file, or the tree loops\n",
                 name != nullptr ? name : "?");
        m_pRootNode = nullptr;
    }
}

void ButtonNavManager::ButtonNav::Deinit() {
    m_pData = nullptr;
    m_pRootNode = nullptr;
    m_Size = 0;
}

const BnavNodeHead* ButtonNavManager::ButtonNav::NodeAt(const std::uint32_t offset) const {
    // The order matters: the offset is known to be within the size before it is subtracted, so the
    // unsigned difference cannot wrap. The 8 bytes are the two child offsets that follow the
    // links.
    if (offset < sizeof(BnavHeader) || offset > m_Size || m_Size - offset < sizeof(BnavNodeHead) + 8) {
        return nullptr;
    }
    const auto* node = reinterpret_cast<const BnavNodeHead*>(m_pData + offset);
    const std::uint64_t links = node->Count.Get();
    // Dividing the remaining space, instead of multiplying the count, keeps a huge count from
    // overflowing the test.
    if (links > (m_Size - offset - sizeof(BnavNodeHead) - 8) / sizeof(BnavLink)) {
        return nullptr;
    }
    return node;
}

// The two child offsets come after the variable-length links, so their place depends on the count.
// The node must have passed NodeAt first. Index 0 leads to smaller keys, 1 to larger.
std::uint32_t ButtonNavManager::ButtonNav::Child(const BnavNodeHead* node, const int which) const {
    const std::uint8_t* after = reinterpret_cast<const std::uint8_t*>(node + 1) + node->Count.Get() * sizeof(BnavLink);
    return reinterpret_cast<const Image::BeU32*>(after)[which].Get();
}

// Walks the tree from the root, which sits right after the header. The budget is shared by all
// branches: 48 bytes after the header allow 48 / 16 + 1 = 4 visits. The depth limit separately
// bounds the recursion.
bool ButtonNavManager::ButtonNav::Validate() const {
    // Every node is at least 16 bytes: a walk visiting more nodes than fit the file is going round a loop.
    std::size_t budget = (m_Size - sizeof(BnavHeader)) / 16 + 1;
    struct Walker {
        const ButtonNav& nav;
        std::size_t& budget;
        bool Visit(std::uint32_t offset, int depth) const {
            if (offset == kBnavNoChild) {
                return true;
            }
            const BnavNodeHead* node = nav.NodeAt(offset);
            if (node == nullptr || depth > kMaxDepth || budget == 0) {
                return false;
            }
            --budget;
            return Visit(nav.Child(node, 0), depth + 1) && Visit(nav.Child(node, 1), depth + 1);
        }
    };
    return Walker{*this, budget}.Visit(sizeof(BnavHeader), 0);
}

// Descends by key to the button's node and copies the targets of its links in the given direction,
// in file order. Returns how many were written, at most capacity, so a full buffer may mean more
// exist. An unknown button gives 0.
std::uint32_t ButtonNavManager::ButtonNav::FindNav(const std::uint32_t button, const ButtonNavDirection::Enum direction,
                                                   std::uint32_t* out, const std::uint32_t capacity) const {
    if (m_pRootNode == nullptr) {
        return 0;
    }
    std::uint32_t offset = sizeof(BnavHeader);
    // The tree was checked when accepted: every offset reached here names a whole node.
    for (int depth = 0; offset != kBnavNoChild && depth <= kMaxDepth; ++depth) {
        const BnavNodeHead* node = NodeAt(offset);
        if (node == nullptr) {
            return 0;
        }
        const std::uint32_t key = node->Key.Get();
        if (button == key) {
            const auto* links = reinterpret_cast<const BnavLink*>(node + 1);
            std::uint32_t n = 0;
            for (std::uint32_t i = 0; i < node->Count.Get() && n < capacity; ++i) {
                if (links[i].Direction.Get() == direction) {
                    out[n++] = links[i].Target.Get();
                }
            }
            return n;
        }
        offset = Child(node, button < key ? 0 : 1);
    }
    return 0;
}

// Adds the one file-level handler object; Unregister must pass the same address to remove it.
void ButtonNavAssetHandler::Register(iVoskAssetHandlerRegistry& registry) {
    registry.AssetHandlerAdd(&gButtonNavAssetHandler, "BNAV");
}

void ButtonNavAssetHandler::Unregister(iVoskAssetHandlerRegistry& registry) {
    registry.AssetHandlerRemove(&gButtonNavAssetHandler);
}

// Reports success even if the manager refused the tree or had no slot, so the result does not tell
// whether lookups will work.
bool ButtonNavAssetHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    ButtonNavManager::Get().OnLoad(static_cast<const std::uint8_t*>(data), size,
                                   id != nullptr ? id->mpFileName : nullptr);
    return true;
}

// The data address alone identifies the file, so it must be the pointer that Init received.
bool ButtonNavAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    ButtonNavManager::Get().OnUnload(static_cast<const std::uint8_t*>(data));
    return true;
}
