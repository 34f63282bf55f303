/*
 * Keeps a text in a block from the shared StringAllocator, along with its length and the block's
 * size. Construct and append fill a replacement block before giving up the old one, so a failed
 * allocation leaves the text as it was. assign and append reuse the present block when text and
 * terminator fit, and otherwise get a new one through TakeBlock.
 */
#include "foundation/strings/engine_string.h"

#include <cstring>

#include "foundation/strings/string_allocator.h"

String::String(const char* text) {
    if (text != nullptr && text[0] != '\0') {
        const std::size_t n = std::strlen(text);
        if (n < UINT32_MAX) {
            Construct(text, static_cast<std::uint32_t>(n));
        }
    }
}

String::String(const String& other) {
    if (other.m_len != 0) {
        Construct(other.m_pCStr, other.m_len);
    }
}

String& String::operator=(const String& other) {
    if (this != &other) {
        assign(other.c_str(), 0, other.m_len);
    }
    return *this;
}

String::~String() { ReturnBlock(); }

char* String::TakeBlock(std::uint32_t n, std::uint32_t& allocLen) {
    StringAllocator& allocator = StringAllocator::s_stringAllocator;
    if (!allocator.EnsureInitialized()) {
        return nullptr;
    }
    std::uint32_t size = n;
    // size is read back after the call, because allocLen must be the figure that _Free is later
    // given with this block.
    void* block = allocator._Alloc(size);
    if (block != nullptr) {
        allocLen = size;
    }
    return static_cast<char*>(block);
}

void String::ReturnBlock() {
    if (m_pCStr != nullptr) {
        StringAllocator::s_stringAllocator._Free(m_pCStr, m_allocLen);
    }
    m_pCStr = nullptr;
    m_len = 0;
    m_allocLen = 0;
}

bool String::Construct(const char* text, std::uint32_t n) {
    if (n == 0) {
        ReturnBlock();
        return true;
    }
    std::uint32_t allocLen = 0;
    char* block = TakeBlock(n, allocLen);
    if (block == nullptr) {
        return false;
    }
    std::memcpy(block, text, n);  // before the old block goes, in case the text lies in it
    block[n] = '\0';
    ReturnBlock();
    m_pCStr = block;
    m_len = n;
    m_allocLen = allocLen;
    return true;
}

bool String::assign(const char* text, std::uint32_t position, std::uint32_t n) {
    // Emptying keeps the block and m_allocLen for reuse, unlike Construct, which returns the block
    // when n is 0.
    if (n == 0) {
        m_len = 0;
        if (m_pCStr != nullptr) {
            m_pCStr[0] = '\0';
        }
        return true;
    }
    // Equality is too small as well, since the terminator needs a byte: a 16-byte block takes 15
    // characters in place, and 16 go to Construct.
    if (m_allocLen <= n) {
        return Construct(text + position, n);
    }
    // memmove, because the text may be a part of this string and overlap the target.
    std::memmove(m_pCStr, text + position, n);
    m_len = n;
    m_pCStr[n] = '\0';
    return true;
}

bool String::append(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return true;
    }
    const std::size_t n = std::strlen(text);
    return n < UINT32_MAX && append(text, 0, static_cast<std::uint32_t>(n));
}

bool String::append(const char* text, std::uint32_t position, std::uint32_t n) {
    // An empty string may have no block at all, so assign decides whether one is needed.
    if (m_len == 0) {
        return assign(text, position, n);
    }
    // Keeps the joined length below UINT32_MAX, so neither the sum nor the terminator's index can
    // wrap.
    if (n >= UINT32_MAX - m_len) {
        return false;
    }
    const std::uint32_t length = m_len + n;
    if (length < m_allocLen) {
        std::memmove(m_pCStr + m_len, text + position, n);
    } else {
        std::uint32_t allocLen = 0;
        char* block = TakeBlock(length, allocLen);
        if (block == nullptr) {
            return false;
        }
        std::memcpy(block, m_pCStr, m_len);
        std::memcpy(block + m_len, text + position, n);
        // Freed only after both copies, as text may point into the old block.
        StringAllocator::s_stringAllocator._Free(m_pCStr, m_allocLen);
        m_pCStr = block;
        m_allocLen = allocLen;
    }
    m_len = length;
    m_pCStr[length] = '\0';
    return true;
}

void String::downcase() {
    for (std::uint32_t i = 0; i < m_len; ++i) {
        // Changes only A to Z ('A' 65 becomes 'a' 97); other bytes, accented letters included,
        // stay as they are.
        if (m_pCStr[i] >= 'A' && m_pCStr[i] <= 'Z') {
            m_pCStr[i] = static_cast<char>(m_pCStr[i] + 32);
        }
    }
}
