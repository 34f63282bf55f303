// One registered speech data set: its image (fixed up in place: child and index offsets become console
// addresses), the path of its streamed speech bank, its index of line ids and its two patch tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "audio/game/speech_data_format.h"
#include "audio/game/speech_element.h"

class Vorble2Manager;
class Vorble2Sequence;

// The root node of the index's search tree.
class Vorble2Index {
public:
    [[nodiscard]] Vorble2Element* Find(std::uint32_t id) const;
    void SetRoot(Vorble2Format::IndexNode* root) { mpRoot = root; }

private:
    Vorble2Format::IndexNode* mpRoot = nullptr;
};

class Vorble2DataSet {
public:
    static constexpr std::size_t kFilenameSize = 128;
    static constexpr std::size_t kBankNameSize = 256;

    // An image outside console memory, of the wrong magic or version, or whose offsets, tables, trees or
    // token counts do not check, stays registered but empty (the reason goes to the console).
    void Init(const char* fileName, void* data, std::uint32_t size, Vorble2Manager* manager);
    void Deinit();
    // The base name of a path (between the last backslash and the last dot) into m_Filename; its hash.
    std::uint32_t CreateHashFromFilename(const char* path);
    // Null when the line is not here, or when no sequence was free.
    Vorble2Sequence* QueueSequence(std::uint32_t id, Vorble2InputData* input, Vorble2Callback* callback,
                                   Vorble2Sequence* sequence);
    Vorble2Sequence* QueueSequence(Vorble2Element* element, Vorble2InputData* input, Vorble2Callback* callback,
                                   Vorble2Sequence* sequence);

    [[nodiscard]] bool IsFree() const { return m_pData == nullptr; }
    [[nodiscard]] const void* Data() const { return m_pData; }
    [[nodiscard]] const char* GetFilename() const { return m_Filename.data(); }
    [[nodiscard]] const char* GetBankName() const { return m_pBankName; }
    [[nodiscard]] const Vorble2Index& GetIndex() const { return m_Index; }
    [[nodiscard]] Vorble2Element* GetRootElement() const { return m_pRootEl; }
    [[nodiscard]] const Vorble2Format::VorblePatch* GetVorblePatches() const { return m_pVorblePatches; }
    [[nodiscard]] const Vorble2Format::BriselPatch* GetBriselPatches() const { return m_pBriselPatches; }
    [[nodiscard]] std::uint32_t GetCategoryHash() const { return m_CategoryHash; }

    std::int32_t m_BankID = -1;  // -1 until first needed, then whether the runtime knows the bank

private:
    std::array<char, kFilenameSize> m_Filename{};
    // The prefix from the image with "/", the language and "_S.sdt" appended, kept here rather than in the
    // image, which need not have room after the prefix.
    std::array<char, kBankNameSize> m_BankNameBuffer{};
    const char* m_pBankName = nullptr;
    void* m_pData = nullptr;
    std::uint32_t m_DataSize = 0;
    Vorble2Index m_Index;
    Vorble2Element* m_pRootEl = nullptr;
    const Vorble2Format::VorblePatch* m_pVorblePatches = nullptr;
    const Vorble2Format::BriselPatch* m_pBriselPatches = nullptr;
    Vorble2Manager* m_pManager = nullptr;
    std::uint32_t m_CategoryHash = 0;
};
