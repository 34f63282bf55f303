// A table of rows by columns of bits, laid out as its header followed by the bit words in the same
// block; bit (row, column) is bit row * m_columns + column.
#pragma once
#include <cstdint>
#include <new>

#include "foundation/resources/resource.h"

namespace zt {

class BitTable {
public:
    [[nodiscard]] static ResourceDescriptor GetResourceDescriptor(std::uint32_t rows, std::uint32_t columns) {
        return ResourceDescriptor(static_cast<std::uint32_t>(sizeof(BitTable) + 4u * WordsFor(rows, columns)),
                                  alignof(BitTable));
    }
    // Null without memory; otherwise a table with every bit clear.
    static BitTable* Initialize(const Resource& resource, std::uint32_t rows, std::uint32_t columns) {
        void* memory = resource.GetMemory();
        if (memory == nullptr) {
            return nullptr;
        }
        auto* table = new (memory) BitTable(rows, columns);
        for (std::uint32_t w = 0; w < table->m_arraySize; ++w) {
            table->Words()[w] = 0;
        }
        return table;
    }

    // Non-zero when set: the masked bit itself, not 1.
    [[nodiscard]] std::uint32_t GetBit(std::uint32_t row, std::uint32_t column) const {
        const std::uint32_t i = row * m_columns + column;
        return Words()[i >> 5] & (1u << (i & 31));
    }
    void SetBit(std::uint32_t row, std::uint32_t column) {
        const std::uint32_t i = row * m_columns + column;
        Words()[i >> 5] |= 1u << (i & 31);
    }

    std::uint32_t m_rows;
    std::uint32_t m_columns;
    std::uint32_t m_arraySize;  // words of m_array

private:
    BitTable(std::uint32_t rows, std::uint32_t columns)
        : m_rows(rows), m_columns(columns), m_arraySize(WordsFor(rows, columns)) {}
    [[nodiscard]] static std::uint32_t WordsFor(std::uint32_t rows, std::uint32_t columns) {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(rows) * columns + 31) / 32);
    }
    // m_array: the words follow the header in the same block.
    [[nodiscard]] std::uint32_t* Words() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    [[nodiscard]] const std::uint32_t* Words() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
};

static_assert(sizeof(BitTable) == 12 && alignof(BitTable) == 4);

}  // namespace zt
