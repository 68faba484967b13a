#include "CSfaFlashEdsParams.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "CCharBuf.h"
#include "CParameterFileWriter.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "PrintTypedValue.h"

namespace {

constexpr const char* SFA_FLASH_LOG_PATH = "base/src/CSfaFlashEdsParams";
constexpr std::uint16_t SFA_FLASH_TEXT_CAPACITY = 32;
constexpr std::uint16_t SFA_FLASH_REVISION_CAPACITY = 3;
constexpr std::uint8_t SFA_FLASH_DEFAULT_BOARD_TYPE = 50;
constexpr std::uint16_t SFA_FLASH_DEFAULT_FPGA_TYPE = 36;

// The adapter's four bidirectional I/Os, in the order of their fields.
constexpr std::uint8_t SFA_FLASH_DIO_COUNT = 4;
constexpr std::array<std::uint8_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_TYPES{3, 3, 3, 3};
constexpr std::array<std::uint8_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_IDS{1, 2, 3, 4};
constexpr std::array<std::uint8_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_BIT_OFFSETS{0, 1, 2, 3};
constexpr std::array<std::uint32_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_CFGS{0, 0, 0, 0};
constexpr std::array<std::uint32_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_HW_TYPES{7, 7, 0, 0};
constexpr std::array<std::uint8_t, SFA_FLASH_DIO_COUNT> SFA_FLASH_DIO_CONNECTORS{0, 0, 0, 0};

// The adapter's one feedback channel on its connector 1.
constexpr std::uint64_t SFA_FLASH_FEEDBACK_TYPES_SUPPORTED = 0xBE000717C0307C02ULL;
constexpr double SFA_FLASH_RESOLVER_GAIN_PCT = 100.0;
constexpr double SFA_FLASH_RESOLVER_PHASE_ADJ = 180.0;

// The adapter's encoder output on its connector 41, on its DIOs 1, 2 and 3.
SEeoConfig SfaDefaultEeo()
{
    SEeoConfig item;
    item.Id = CId(1);
    item.ConnectorId = 41;
    item.AId = 1;
    item.BId = 2;
    item.ZId = 3;
    return item;
}

template <typename T, std::size_t N>
void FeedSfaDigitalIo(CDigitalIoCfgGroup& group, const char* name, std::uint8_t type, const std::array<T, N>& values)
{
    std::array<std::uint8_t, N * sizeof(T)> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t b = 0; b < sizeof(T); ++b) {
            bytes[i * sizeof(T) + b] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(values[i]) >> (8 * b));
        }
    }
    (void)group.SetFromRecord(name, type, static_cast<std::uint16_t>(bytes.size()), bytes.data());
}

}  // namespace

CSfaFlashEdsParams::CSfaFlashEdsParams()
    : m_board_serial_number("BoardSerialNumber", "000000000", SFA_FLASH_TEXT_CAPACITY),
      m_board_part_number("BoardPartNumber", "0000-0000000", SFA_FLASH_TEXT_CAPACITY),
      m_board_rev_number("BoardRevNumber", "r0A", SFA_FLASH_TEXT_CAPACITY),
      m_model_number("ModelNumber", DEFAULT_MODEL_NUMBER, SFA_FLASH_TEXT_CAPACITY),
      m_hardware_revision("HardwareRevision", "A", SFA_FLASH_REVISION_CAPACITY),
      m_board_type("BoardType", SFA_FLASH_DEFAULT_BOARD_TYPE, 0, 0xFF),
      m_fpga_type("FpgaType", SFA_FLASH_DEFAULT_FPGA_TYPE, 0, 0xFFFF),
      m_digital_io(DEFAULT_FAULT_OUTPUT),
      m_feedback({SFeedbackConfig(CId(1), 0, SFA_FLASH_FEEDBACK_TYPES_SUPPORTED, 1, SFA_FLASH_RESOLVER_GAIN_PCT, SFA_FLASH_RESOLVER_PHASE_ADJ)}),
      m_eeo({SfaDefaultEeo()})
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_board_serial_number, &m_board_part_number, &m_board_rev_number, &m_model_number,
             &m_hardware_revision, &m_board_type, &m_fpga_type}) {
        AddItem(*item);
    }
    // The default records go in through the group's own records.
    const std::uint8_t count = SFA_FLASH_DIO_COUNT;
    (void)m_digital_io.SetFromRecord("Count", ParamType::U8, 1, &count);
    FeedSfaDigitalIo(m_digital_io, "Type", ParamType::U8, SFA_FLASH_DIO_TYPES);
    FeedSfaDigitalIo(m_digital_io, "Id", ParamType::U8, SFA_FLASH_DIO_IDS);
    FeedSfaDigitalIo(m_digital_io, "BitOffset", ParamType::U8, SFA_FLASH_DIO_BIT_OFFSETS);
    FeedSfaDigitalIo(m_digital_io, "Cfg", ParamType::U32, SFA_FLASH_DIO_CFGS);
    FeedSfaDigitalIo(m_digital_io, "HwTypes", ParamType::U32, SFA_FLASH_DIO_HW_TYPES);
    FeedSfaDigitalIo(m_digital_io, "ConnectorId", ParamType::U8, SFA_FLASH_DIO_CONNECTORS);
}

EStatus CSfaFlashEdsParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                          const std::uint8_t* data)
{
    const EStatus status = FindAndSetItem(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(name, group, parameter)) {
        // Compared over the group name's length.
        if (std::strncmp(group, "DigitalIo", 9) == 0) {
            return m_digital_io.SetFromRecord(parameter, type, byte_count, data);
        }
        if (std::strncmp(group, "Feedback", 8) == 0) {
            return m_feedback.SetFromRecord(parameter, type, byte_count, data);
        }
        if (std::strncmp(group, "EEO", 3) == 0) {
            return m_eeo.SetFromRecord(parameter, type, byte_count, data);
        }
    }
    VRX_LOG(SFA_FLASH_LOG_PATH, Log::Thread, Log::Debug, "Unknown Parameter %s, type = %d length = %d", name, type,
            byte_count);
    return STATUS_SUCCESS;
}

EStatus CSfaFlashEdsParams::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    const CEdsParameter* found = FindItem(request.name.c_str());
    if (found != nullptr) {
        if (request.values.empty()) {
            PrintTypedValue(found->GetType(), found->GetValuePtr(), reply);
            return STATUS_SUCCESS;
        }
        return ApplyText(found->GetName(), static_cast<std::uint8_t>(found->GetType()), request);
    }
    EStatus status = m_digital_io.AccessByText(request, reply);
    if (status == 2) {
        status = m_feedback.AccessByText(request, reply);
    }
    if (status == 2) {
        status = m_eeo.AccessByText(request, reply);
    }
    return status;
}

EStatus CSfaFlashEdsParams::WriteDescription(CParameterFileWriter& writer)
{
    for (const CEdsParameter* parameter : GetItems()) {
        const EStatus status = WriteItem(writer, *parameter);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    EStatus status = m_digital_io.WriteGroup(writer);
    if (status == STATUS_SUCCESS) {
        status = m_feedback.WriteGroup(writer);
    }
    if (status == STATUS_SUCCESS) {
        status = m_eeo.WriteGroup(writer);
    }
    return status;
}
