#include "CADCOctalModule.h"

#include "AssertException.h"
#include "CModuleMaster.h"
#include "CStatusMessage.h"
#include "Log.h"

namespace {
constexpr const char* ADC_OCTAL_MODULE_SOURCE_PATH = "platform/zynq/zynq_lib/src/CADCOctalModule";
}  // namespace

CADCOctalModule::CADCOctalModule(CModuleMaster& master, std::uint32_t base_offset, std::uint8_t field_width)
    : m_master(master), m_base(base_offset), m_field_width(field_width)
{
    VRX_ASSERT_AT(field_width >= 1 && field_width <= 2, ADC_OCTAL_MODULE_SOURCE_PATH, 29);
}

EStatus CADCOctalModule::GetChannel(std::uint32_t channel, std::uint32_t& value)
{
    VRX_ASSERT_AT(channel < CHANNEL_COUNT, ADC_OCTAL_MODULE_SOURCE_PATH, 76);
    if (m_disabled != 0) {
        value = DISABLED_VALUE;
        return STATUS_SUCCESS;
    }
    value = m_millivolts[channel];
    return m_last_status;
}

void CADCOctalModule::UpdateAllChannels()
{
    if (m_disabled != 0) {
        return;
    }
    EStatus status = STATUS_SUCCESS;
    {
        vrx::CMutexLock lock(m_mutex);
        for (std::uint32_t reg = 0; reg < m_register_count; ++reg) {
            status = m_master.Read(RegisterAddress(reg), m_last_word);
            if (status != STATUS_SUCCESS) {
                break;
            }
            for (std::uint32_t field = 0; field < m_fields_per_register; ++field) {
                const auto raw = static_cast<std::uint16_t>((m_last_word >> (8 * field * m_field_width)) & m_field_mask);
                const std::uint32_t channel = reg * m_fields_per_register + field;
                m_raw[channel] = raw;
                m_millivolts[channel] = static_cast<std::uint16_t>((std::uint32_t{raw} * 3300u) >> m_millivolt_shift);
            }
        }
        m_last_status = status;
    }
    if (status != STATUS_SUCCESS) {
        if (m_failure_logged == 0) {
            VRX_LOG(ADC_OCTAL_MODULE_SOURCE_PATH, Log::Thread, Log::Warning, "UpdateADCAllChannels failed: %s",
                    CStatusMessage::GetText(status));
            m_failure_logged = 1;
        }
    } else {
        m_failure_logged = 0;
    }
}

EStatus CADCOctalModule::SetChannelField(std::uint32_t channel, std::uint16_t value)
{
    VRX_ASSERT_AT(channel < CHANNEL_COUNT, ADC_OCTAL_MODULE_SOURCE_PATH, 76);
    const std::uint32_t reg = channel / m_fields_per_register;
    const std::uint32_t shift = 8 * (channel % m_fields_per_register) * m_field_width;
    std::uint32_t word = 0;
    EStatus status = m_master.Read(RegisterAddress(reg), word);
    if (status == STATUS_SUCCESS) {
        word = (word & ~(std::uint32_t{m_field_mask} << shift)) | ((std::uint32_t{value} & m_field_mask) << shift);
        status = m_master.Write(RegisterAddress(reg), word);
    }
    m_last_status = status;
    return status;
}
