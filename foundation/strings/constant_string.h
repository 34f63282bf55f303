// An immutable text held in its own heap copy; every empty string shares one static empty text.
#pragma once

class ConstantStringBase {
public:
    ConstantStringBase() = default;
    explicit ConstantStringBase(const char* text) { Assign(text); }
    ConstantStringBase(const ConstantStringBase& other) { Assign(other.m_pData); }
    ConstantStringBase& operator=(const ConstantStringBase& other) {
        if (this != &other) {
            Assign(other.m_pData);
        }
        return *this;
    }
    ~ConstantStringBase() { Assign(nullptr); }

    // Frees the current copy, then copies the text (null or empty leaves the shared empty text; so does
    // a failed allocation).
    void Assign(const char* text);

    [[nodiscard]] const char* c_str() const { return m_pData; }
    [[nodiscard]] bool IsSharedEmpty() const { return m_pData == kEmpty; }

private:
    static constexpr char kEmpty[1] = "";
    const char* m_pData = kEmpty;
};
