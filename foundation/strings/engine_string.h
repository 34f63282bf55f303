// A growable text whose blocks come from the shared StringAllocator. A string that never held text
// has no block; the terminator is written after every change.
#pragma once
#include <cstdint>

class String {
public:
    String() = default;
    explicit String(const char* text);  // null or empty text gives an empty string
    String(const String& other);
    String& operator=(const String& other);
    ~String();

    // Replaces the text with n bytes; false (text unchanged) when no block can be had.
    bool Construct(const char* text, std::uint32_t n);
    // Replaces the text with n bytes from text + position; a new block is taken only when the current
    // one cannot hold n characters and the terminator.
    bool assign(const char* text, std::uint32_t position, std::uint32_t n);
    bool append(const char* text);  // null or empty text does nothing
    bool append(const char* text, std::uint32_t position, std::uint32_t n);
    void downcase();

    [[nodiscard]] const char* c_str() const { return m_pCStr != nullptr ? m_pCStr : ""; }
    [[nodiscard]] std::uint32_t length() const { return m_len; }
    [[nodiscard]] std::uint32_t AllocLength() const { return m_allocLen; }
    [[nodiscard]] bool HasBlock() const { return m_pCStr != nullptr; }

private:
    // A block for n characters and the terminator, or null.
    [[nodiscard]] static char* TakeBlock(std::uint32_t n, std::uint32_t& allocLen);
    void ReturnBlock();

    char* m_pCStr = nullptr;
    std::uint32_t m_len = 0;
    std::uint32_t m_allocLen = 0;  // block size, terminator included; 0 without a block
};
