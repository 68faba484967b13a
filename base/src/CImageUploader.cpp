#include "CImageUploader.h"

#include <algorithm>

#include "CmdStatus.h"
#include "CImageReader.h"

bool CImageUploader::AddReader(CImageReader& reader)
{
    const auto end = m_readers.begin() + static_cast<std::ptrdiff_t>(m_count);
    if (m_count == MAX_READERS || std::find(m_readers.begin(), end, &reader) != end) {
        return false;
    }
    m_readers[m_count++] = &reader;
    return true;
}

void CImageUploader::RemoveReader(const CImageReader& reader)
{
    const auto end = m_readers.begin() + static_cast<std::ptrdiff_t>(m_count);
    const auto kept = std::remove(m_readers.begin(), end, &reader);
    std::fill(kept, end, nullptr);
    m_count = static_cast<std::size_t>(kept - m_readers.begin());
}

EStatus CImageUploader::ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& read)
{
    read = 0;
    if (name == nullptr) {
        return CmdStatus::DataNotFound;
    }
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_readers[i]->IsValidImage(name)) {
            const EStatus status = m_readers[i]->ReadImage(name, buffer, size, read);
            if (status != STATUS_SUCCESS) {
                read = 0;
            }
            return status;
        }
    }
    return CmdStatus::DataNotFound;
}
