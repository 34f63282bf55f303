// Localised text by string id. String tables ("TX" assets) are taken into one of eight slots as the
// asset manager loads them; a lookup searches the slots from the highest down, so a table in a higher
// slot wins. Texts are used in place: nothing is copied.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KRELL {

class TxData {
public:
    static constexpr int kSlots = 8;
    static constexpr std::uint32_t kMagic = 0x20205854;  // "  XT"
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kRootOffset = 8;

    // One table slot. The tree is checked once when the table is taken in; a table that fails the
    // check keeps its slot (Ready answers for it) but its lookups find nothing.
    class TxResource {
    public:
        void Init(const char* name, void* data, std::uint32_t size);
        void Deinit();
        // Takes in a table that another slot already holds (the same bytes): its texts are already in
        // host order, so they are not converted again.
        void Share(const char* name, const TxResource& holder);
        [[nodiscard]] const char16_t* FindString(std::uint32_t id) const;

        [[nodiscard]] bool InUse() const { return m_pData != nullptr; }
        [[nodiscard]] bool HasTree() const { return m_RootOffset != 0; }
        [[nodiscard]] const void* Data() const { return m_pData; }
        [[nodiscard]] std::uint32_t FilenameHash() const { return m_FilenameHash; }
        [[nodiscard]] const char* DebugFilename() const { return m_pDebugFilename; }
        [[nodiscard]] std::uint32_t NodeCount() const { return m_NodeCount; }
        // Why the table was refused; empty when it was taken in whole.
        [[nodiscard]] const char* Error() const { return m_Error; }

    private:
        void SetName(const char* name);
        bool CheckTree();
        void ConvertTexts();
        void Fail(std::uint32_t offset, const char* what);

        const char* m_pDebugFilename = nullptr;
        std::uint32_t m_FilenameHash = 0;
        std::byte* m_pData = nullptr;
        std::uint32_t m_Size = 0;
        std::uint32_t m_RootOffset = 0;  // 0: no usable tree
        std::uint32_t m_NodeCount = 0;
        char m_Error[160] = {};
    };

    // FNV-1 over the bytes of the name with A-Z folded to lower case; a null name hashes to 0.
    [[nodiscard]] static std::uint32_t GetLocalizedStringHash(const char* name);
    [[nodiscard]] static std::uint32_t GetFilenameHash(const char* name) { return GetLocalizedStringHash(name); }
    // The text of a string id in the game's tables, or null when no loaded table holds it.
    [[nodiscard]] static const char16_t* GetLocalizedString(std::uint32_t id);

    // The game's tables.
    [[nodiscard]] static TxData& Instance();

    // Takes a loaded table into the lowest free slot; with all eight taken it is dropped. Returns the
    // slot used, or -1. The table's texts are turned into host order in place.
    int OnLoad(void* data, std::uint32_t size, const char* name);
    void OnUnload(const void* data);
    [[nodiscard]] bool Ready(std::uint32_t fileNameHash) const;
    [[nodiscard]] const char16_t* FindString(std::uint32_t id) const;

    [[nodiscard]] const TxResource& Resource(int slot) const { return m_Resources[slot]; }

private:
    TxResource m_Resources[kSlots];
};

}  // namespace KRELL
