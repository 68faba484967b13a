// The exception of a broken invariant. It carries the source path text of the
// asserting code and the line; thread entries and the process entry report it.
#pragma once

#include <cstdint>
#include <exception>

class AssertException : public std::exception
{
public:
    AssertException(const char* source_file, std::int32_t line) noexcept
        : m_source_file(source_file), m_line(line) {}

    const char* what() const noexcept override { return "AssertException"; }
    const char* GetSourceFile() const noexcept { return m_source_file; }
    std::int32_t GetLine() const noexcept { return m_line; }

private:
    const char* m_source_file;
    std::int32_t m_line;
};

// The assertion of invalid identifiers and indexes; always attributed to the
// identifier header, whoever asserted.
class CIdAssertException : public AssertException
{
public:
    CIdAssertException() noexcept : AssertException("platform/zynq/zynq_lib/include/CId", 0) {}
    explicit CIdAssertException(std::int32_t line) noexcept
        : AssertException("platform/zynq/zynq_lib/include/CId", line) {}
    const char* what() const noexcept override { return "CId Assert"; }
};

// Throws AssertException with the given source path text and line when the
// condition is false. Every assertion of the program goes through these.
#define VRX_ASSERT_AT(cond, path, line)              \
    do {                                             \
        if (!(cond)) {                               \
            throw AssertException((path), (line));   \
        }                                            \
    } while (0)

#define VRX_FAIL_AT(path, line) throw AssertException((path), (line))
