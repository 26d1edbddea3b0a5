// CName: the engine string.
//
// One owned pointer to a NUL-terminated text, or null for the empty name. The
// text comes from the small-block pools under MEMORY_TYPE_Name, so names are
// cheap to create and free. A name may also hold a one-byte empty text, which
// differs from null in comparisons. Equality (== and !=) ignores case;
// Compare is case-sensitive. Every operation accepts null texts.
#pragma once

class CName {
public:
    CName() : m_text(nullptr) {}
    CName(const char* text);
    CName(const CName& other);
    CName(CName&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    // An empty text with room for capacity characters; null for 0 or less.
    explicit CName(int capacity);
    ~CName();

    // Replaces the text with the first length characters of text.
    void Set(const char* text, int length);
    CName& operator=(const char* text);
    CName& operator=(const CName& other);
    CName& operator=(CName&& other) noexcept;

    // printf into a 1024-byte buffer (longer texts are cut); a null format empties the name.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void Append(const char* text, int length);
    void Append(const char* text);
    void Append(const CName& other);
    void Append(char c);

    int Length() const;
    void MakeLower();
    void MakeUpper();
    CName Left(int n) const;
    CName Right(int n) const;

    int Compare(const char* text) const;
    int Compare(const CName& other) const { return Compare(other.m_text); }
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CName& other) const { return CompareNoCase(other.m_text); }

    bool operator==(const char* text) const;
    bool operator==(const CName& other) const { return *this == other.m_text; }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const CName& other) const { return !(*this == other.m_text); }

    // The held text; null for the empty name.
    const char* c_str() const { return m_text; }
    bool IsNull() const { return m_text == nullptr; }

private:
    void Release();

    char* m_text;
};

inline bool operator==(const char* text, const CName& name) {
    return name == text;
}
inline bool operator!=(const char* text, const CName& name) {
    return name != text;
}

CName CNameConcat(const CName& a, const CName& b);
CName CNameConcat(const CName& a, const char* b);
CName CNameConcat(const char* a, const CName& b);
