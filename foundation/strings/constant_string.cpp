#include "foundation/strings/constant_string.h"

#include <cstring>
#include <new>

#include "foundation/memory/named_new.h"

void ConstantStringBase::Assign(const char* text) {
    // The copy is made before the old one goes, so a text taken from this very string survives.
    char* copy = nullptr;
    if (text != nullptr && text[0] != '\0') {
        const std::size_t size = std::strlen(text) + 1;
        // Named scalar allocation paired with the scalar delete below; the name function may give null.
        copy = static_cast<char*>(::operator new(size, "ConstantStringBase::Assign"));
        if (copy != nullptr) {
            std::memcpy(copy, text, size);
        }
    }
    if (m_pData != kEmpty) {
        ::operator delete(const_cast<char*>(m_pData));
    }
    m_pData = copy != nullptr ? copy : kEmpty;
}
