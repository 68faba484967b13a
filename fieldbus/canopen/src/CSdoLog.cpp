#include "CSdoLog.h"

#include <algorithm>
#include <cstdio>

#include "CCharBuf.h"
#include "CObjectDictionary.h"
#include "CRunTime.h"

namespace CanOpen {

namespace {

constexpr std::uint32_t kSdoLog_SecondsPerDay = 86400;
constexpr std::uint32_t kSdoLog_SecondsPerHour = 3600;
constexpr std::uint32_t kSdoLog_SecondsPerMinute = 60;
// Client command specifiers (byte 0 shifted right by 5).
constexpr std::uint8_t kSdoLog_DownloadSegment = 0;
constexpr std::uint8_t kSdoLog_InitiateDownload = 1;
constexpr std::uint8_t kSdoLog_InitiateUpload = 2;
constexpr std::uint8_t kSdoLog_UploadSegment = 3;
constexpr std::uint8_t kSdoLog_Abort = 4;
constexpr std::uint8_t kSdoLog_AbortFirst = 0x80;
constexpr std::uint8_t kSdoLog_AbortLast = 0x9F;

struct SdoLogAbortText
{
    std::uint32_t code;
    const char* text;
};

constexpr SdoLogAbortText kSdoLog_AbortTexts[] = {
    {0x05040000, "SDO Timeout"},
    {0x05040001, "Command specifier invalid"},
    {0x05040002, "Invalid block size"},
    {0x05040004, "Invalid block CRC"},
    {0x05040005, "Out of memory"},
    {0x06010000, "Access not permitted"},
    {0x06010001, "Object not readable"},
    {0x06010002, "Object not writeable"},
    {0x06020000, "Object doesn't exist"},
    {0x06040041, "Invalid PDO mapping"},
    {0x06040042, "PDO length exceeded"},
    {0x06040043, "Parameter incompatible"},
    {0x06060000, "Hardware fault"},
    {0x06070010, "Wrong size"},
    {0x06090011, "Sub-index doesn't exist"},
    {0x06090030, "Value out of range"},
    {0x06090031, "Value too high"},
    {0x06090032, "Value too low"},
    {0x060A0023, "No Resources available"},
    {0x08000001, "Generic error1"},
    {0x08000002, "Generic error2"},
    {0x08000003, "Generic error3"},
    {0x08000004, "Generic error4"},
    {0x08000005, "Generic error5"},
    {0x08000006, "Generic error6"},
    {0x08000007, "Generic error7"},
    {0x08000008, "Generic error8"},
    {0x08000009, "Generic error9"},
    {0x0800000A, "Generic error10"},
    {0x0800000B, "Generic error11"},
    {0x08000020, "Invalid transaction mode"},
    {0x08000021, "Access denied"},
    {0x08000022, "Wrong device state"},
    {0x08000024, "SDO no data available"},
};
constexpr const char* kSdoLog_GenericError = "Generic error";

void SdoLogPrintBytes(CCharBuf& output, const std::uint8_t* bytes, std::size_t first, std::size_t length)
{
    char text[8];
    for (std::size_t i = first; i < length; ++i) {
        std::snprintf(text, sizeof text, "0x%02x ", static_cast<unsigned>(bytes[i]));
        output << text;
    }
}

}  // namespace

const char* SdoAbortCodeText(std::uint32_t abort_code)
{
    for (const SdoLogAbortText& entry : kSdoLog_AbortTexts) {
        if (entry.code == abort_code) {
            return entry.text;
        }
    }
    return kSdoLog_GenericError;
}

CSdoLog::CSdoLog(const CObjectDictionary* dictionary) : m_dictionary(dictionary) {}

void CSdoLog::LogRequest(const std::uint8_t* bytes, std::size_t length)
{
    if (!m_enabled || (m_wrapped && m_mode == StopOnFill)) {
        return;
    }
    Entry& entry = m_entries[m_write_position];
    entry.request_length = static_cast<std::uint8_t>(std::min(length, MAX_BYTES));
    std::copy_n(bytes, entry.request_length, entry.request.begin());
    entry.response_length = 0;
    entry.time_stamp = m_time_source != nullptr ? m_time_source->GetRunTime() : 0;
    if (++m_write_position == ENTRIES) {
        m_wrapped = true;
        m_write_position = 0;
    }
}

void CSdoLog::LogResponse(const std::uint8_t* bytes, std::size_t length)
{
    if (!m_enabled || (m_response_wrapped && m_mode == StopOnFill)) {
        return;
    }
    if (m_write_position == 0 && !m_wrapped) {
        return;
    }
    std::size_t target = m_write_position;
    if (target == 0) {
        target = ENTRIES;
        m_response_wrapped = true;
    }
    Entry& entry = m_entries[target - 1];
    entry.response_length = static_cast<std::uint8_t>(std::min(length, MAX_BYTES));
    std::copy_n(bytes, entry.response_length, entry.response.begin());
}

void CSdoLog::SetEnabled(bool enabled)
{
    if (enabled && !m_enabled) {
        m_write_position = 0;
        m_wrapped = false;
        m_response_wrapped = false;
    }
    m_enabled = enabled;
}

EStatus CSdoLog::Dump(CCharBuf& output) const
{
    const CCharBuf::CNumberFormatGuard decimal(output, CCharBuf::kModeDecimal);
    if (m_wrapped) {
        for (std::size_t i = m_write_position; i < ENTRIES; ++i) {
            PrintEntry(output, m_entries[i]);
        }
    }
    for (std::size_t i = 0; i < m_write_position; ++i) {
        PrintEntry(output, m_entries[i]);
    }
    return STATUS_SUCCESS;
}

void CSdoLog::PrintObjectName(CCharBuf& output, std::uint16_t index, std::uint8_t sub_index) const
{
    if (m_dictionary == nullptr) {
        return;
    }
    const CObject* object = m_dictionary->Find(index, sub_index);
    if (object == nullptr) {
        return;
    }
    const auto& table = m_dictionary->GetTable();
    const auto found = table.find(index);
    const bool whole_index = sub_index == 0 && found != table.end() && found->second.size() > 1;
    output << "\"" << (whole_index ? m_dictionary->GetIndexName(index) : object->m_name) << "\" ";
}

void CSdoLog::PrintEntry(CCharBuf& output, const Entry& entry) const
{
    char text[48];
    const std::uint32_t stamp = entry.time_stamp;
    std::snprintf(text, sizeof text, "%ud:%02uh:%02um:%02us: ", static_cast<unsigned>(stamp / kSdoLog_SecondsPerDay),
                  static_cast<unsigned>(stamp % kSdoLog_SecondsPerDay / kSdoLog_SecondsPerHour),
                  static_cast<unsigned>(stamp % kSdoLog_SecondsPerHour / kSdoLog_SecondsPerMinute),
                  static_cast<unsigned>(stamp % kSdoLog_SecondsPerMinute));
    output << text;

    const std::uint8_t specifier = static_cast<std::uint8_t>(entry.request[0] >> 5);
    const bool is_read = specifier == kSdoLog_InitiateUpload || specifier == kSdoLog_UploadSegment;
    if (entry.request_length > 1) {
        if (specifier == kSdoLog_DownloadSegment || specifier == kSdoLog_InitiateDownload) {
            output << "Write ";
        } else if (is_read) {
            output << "Read  ";
        } else if (specifier == kSdoLog_Abort) {
            output << "Abort ";
        }
        std::snprintf(text, sizeof text, "(0x%02x) ", static_cast<unsigned>(entry.request[0]));
        output << text;
    }
    if (entry.request_length > 3) {
        if (specifier != kSdoLog_DownloadSegment && specifier != kSdoLog_UploadSegment) {
            const auto index = static_cast<std::uint16_t>(entry.request[1] | (entry.request[2] << 8));
            const std::uint8_t sub_index = entry.request[3];
            std::snprintf(text, sizeof text, "(%04xh:%02xh) ", static_cast<unsigned>(index),
                          static_cast<unsigned>(sub_index));
            output << text;
            PrintObjectName(output, index, sub_index);
        }
        if (!is_read) {
            output << "Data: ";
            SdoLogPrintBytes(output, entry.request.data(), specifier == kSdoLog_DownloadSegment ? 1 : 4,
                             entry.request_length);
        }
    }
    if (entry.response_length == 0) {
        output << "- No Response\r\n";
        return;
    }
    if (entry.response[0] >= kSdoLog_AbortFirst && entry.response[0] <= kSdoLog_AbortLast) {
        // Bytes a short response did not carry count as 0.
        std::uint32_t code = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t position = 4 + i;
            const std::uint32_t byte = position < entry.response_length ? entry.response[position] : 0U;
            code |= byte << (8 * i);
        }
        std::snprintf(text, sizeof text, "- Error 0x%08x ", static_cast<unsigned>(code));
        output << text << SdoAbortCodeText(code);
    } else if (is_read) {
        output << "- Read Data: ";
        SdoLogPrintBytes(output, entry.response.data(), specifier == kSdoLog_UploadSegment ? 1 : 4,
                         entry.response_length);
    }
    output << "\r\n";
}

}  // namespace CanOpen
