// A text parameter file read line by line, with the check of its two header
// tags ("# Model:" and "# FW Version:", both within the first five lines).
// Derived parsers give the lines; the processor applies them, the lines the
// header search read included (a keyword line above a tag is no less a line
// of the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EStatus.h"

namespace NvParameters {

class CFileParser
{
public:
    static constexpr const char* MODEL_TAG = "# Model:";
    static constexpr const char* VERSION_TAG = "# FW Version:";
    static constexpr std::uint32_t HEADER_SEARCH_LINES = 5;

    virtual ~CFileParser() = default;
    // The next line (NUL-terminated, without CR and LF) in `line`; 124 when
    // the data ends before the next line feed.
    virtual EStatus ReadLine(const char*& line) = 0;
    virtual bool AtEnd() const = 0;
    virtual bool HasError() const = 0;
    // Back to the start, data emptied.
    virtual void Reset() = 0;

    // 0 when both tags lead lines within the first five, "# Model:" first;
    // 3 when a tag is missing there (logged), 124 when the data ends first.
    EStatus CheckHeader();

    // The whole lines the header search has read so far, in file order (the
    // tags among them); they are handed over once and then forgotten.
    std::vector<std::string> TakeHeaderLines()
    {
        std::vector<std::string> lines;
        lines.swap(m_header_lines);
        return lines;
    }

protected:
    void ResetHeaderSearch();

private:
    EStatus SearchTag(const char* tag);

    std::uint32_t m_lines_read = 0;
    bool m_model_tag_found = false;
    bool m_version_tag_found = false;
    std::vector<std::string> m_header_lines;
};

}  // namespace NvParameters
