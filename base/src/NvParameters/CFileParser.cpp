#include "CFileParser.h"

#include <cstring>

#include "Log.h"

namespace NvParameters {

namespace {
constexpr const char* FILE_PARSER_LOG_PATH = "base/src/NvParameters/CFileParser";
}  // namespace

EStatus CFileParser::CheckHeader()
{
    if (HasError()) {
        return CmdStatus::InvalidData;
    }
    if (!m_model_tag_found) {
        const EStatus status = SearchTag(MODEL_TAG);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_model_tag_found = true;
    }
    if (!m_version_tag_found) {
        const EStatus status = SearchTag(VERSION_TAG);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_version_tag_found = true;
    }
    return STATUS_SUCCESS;
}

EStatus CFileParser::SearchTag(const char* tag)
{
    const std::size_t tag_length = std::strlen(tag);
    for (;;) {
        if (m_lines_read >= HEADER_SEARCH_LINES) {
            VRX_LOG(FILE_PARSER_LOG_PATH, Log::Thread, Log::Warning, "Tag %s not found after searching %d lines", tag,
                    static_cast<int>(HEADER_SEARCH_LINES));
            return CmdStatus::InvalidData;
        }
        const char* line = nullptr;
        const EStatus status = ReadLine(line);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        ++m_lines_read;
        m_header_lines.emplace_back(line);
        if (std::strncmp(line, tag, tag_length) == 0) {
            return STATUS_SUCCESS;
        }
    }
}

void CFileParser::ResetHeaderSearch()
{
    m_lines_read = 0;
    m_model_tag_found = false;
    m_version_tag_found = false;
    m_header_lines.clear();
}

}  // namespace NvParameters
