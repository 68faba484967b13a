#include "CPackageFile.h"

#include <algorithm>
#include <cstring>

#include "CPackageDirectory.h"

namespace {

EStatus CopyOut(const std::string& text, char* buffer, std::uint32_t length)
{
    if (buffer == nullptr || length == 0) {
        return CmdStatus::UnknownFault;
    }
    const std::size_t n = std::min<std::size_t>(text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}

}  // namespace

CPackageFile::CPackageFile(const CPackageDirectory& directory, const char* name)
    : m_directory(directory), m_name(name != nullptr ? name : "")
{
}

EStatus CPackageFile::Open(std::uint8_t mode, bool /*verify*/)
{
    if (mode != ModeRead || IsOpen()) {
        return CmdStatus::UnknownFault;
    }
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const EStatus status = m_directory.GetFile(m_name.c_str(), m_version, sizeof(m_version), data, size);
    if (status == 0) {
        m_data = data;
        m_size = size;
    }
    return status;
}

EStatus CPackageFile::Read(std::uint32_t offset, void* buffer, std::uint32_t count)
{
    if (!IsOpen() || std::uint64_t{offset} + count > m_size || (count != 0 && buffer == nullptr)) {
        return CmdStatus::UnknownFault;
    }
    std::memcpy(buffer, m_data + offset, count);
    return 0;
}

EStatus CPackageFile::GetSize(std::uint32_t& size) const
{
    if (!IsOpen()) {
        size = 0;
        return CmdStatus::OpenFailed;
    }
    size = m_size;
    return 0;
}

EStatus CPackageFile::GetName(char* buffer, std::uint32_t length) const
{
    if (m_name.empty()) {
        return CmdStatus::UnknownFault;
    }
    return CopyOut(m_name, buffer, length);
}

EStatus CPackageFile::GetVersion(char* buffer, std::uint32_t length) const
{
    CopyOut(m_version, buffer, length);
    return 0;
}

EStatus CPackageFile::Close(bool /*cancel*/)
{
    m_size = 0;
    m_data = nullptr;
    m_version[0] = '\0';
    return 0;
}

EStatus CPackageFile::Exists()
{
    return m_directory.IsIndexed() && m_directory.Find(m_name.c_str()) != nullptr ? STATUS_SUCCESS : CmdStatus::UnknownFault;
}

char* CPackageFile::Fgets(FgetsContext& context)
{
    return context.Fgets(*this, m_size);
}

IFile::FgetsContext* CPackageFile::NewFgetsContext(char* /*chunk_buffer*/, std::uint32_t /*chunk_size*/,
                                                   char* line_buffer, std::uint32_t line_size)
{
    return new CPackageFileFgetsContext(line_buffer, line_size);
}

char* CPackageFile::CPackageFileFgetsContext::Fgets(IFile& file, std::uint32_t file_size)
{
    if (m_end_of_data || m_failed) {
        return nullptr;
    }
    auto* package_file = dynamic_cast<CPackageFile*>(&file);
    if (package_file == nullptr || !package_file->IsOpen() || m_line == nullptr || m_line_size == 0) {
        m_failed = true;
        return nullptr;
    }
    if (m_position == nullptr) {
        m_position = package_file->GetData();
        std::uint32_t size = 0;
        package_file->GetSize(size);
        m_end = m_position + std::min(file_size, size);
    }
    if (m_position >= m_end) {
        m_end_of_data = true;
        return nullptr;
    }
    const std::size_t left = static_cast<std::size_t>(m_end - m_position);
    const std::size_t limit = m_line_size - 1;
    const std::size_t searched = std::min(left, limit);
    const void* newline = std::memchr(m_position, '\n', searched);
    if (newline != nullptr) {
        const std::size_t n = static_cast<const std::uint8_t*>(newline) - m_position + 1;
        std::memcpy(m_line, m_position, n);
        m_line[n] = '\0';
        m_position += n;
        return m_line;
    }
    if (left <= limit) {
        m_end_of_data = true;  // a last line without a line end is not returned
    } else {
        m_failed = true;
    }
    return nullptr;
}
