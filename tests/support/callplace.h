#pragma once

// The file and line of a helper's caller, for failures reported where the test called the helper. Not
// std::source_location: clang 14, which builds the sanitizer suite, cannot use GCC 12's.
class CallPlace
{
public:
    static constexpr CallPlace current(const char *file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return CallPlace(file, line);
    }
    constexpr const char *file_name() const { return m_file; }
    constexpr unsigned line() const { return m_line; }

private:
    constexpr CallPlace(const char *file, unsigned line) : m_file(file), m_line(line) {}
    const char *m_file;
    unsigned m_line;
};
