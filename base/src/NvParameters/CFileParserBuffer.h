// A text parameter file held whole in memory: the caller appends the file's
// bytes, then the header check and the processor read it line by line.
#pragma once

#include <cstdint>
#include <vector>

#include "CFileParser.h"

namespace NvParameters {

class CFileParserBuffer : public CFileParser
{
public:
    static constexpr std::size_t INITIAL_CAPACITY = 256;

    CFileParserBuffer();

    // CR is dropped, LF ends the line; an unfinished last line gives 124
    // and is not returned.
    EStatus ReadLine(const char*& line) override;
    bool AtEnd() const override { return m_read_position >= m_data.size(); }
    bool HasError() const override { return false; }
    void Reset() override;

    void Append(const void* bytes, std::size_t count);
    std::vector<char>& Data() { return m_data; }

private:
    std::size_t m_read_position = 0;
    std::vector<char> m_data;
    std::vector<char> m_line;
};

}  // namespace NvParameters
