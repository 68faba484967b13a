#include "CControlFpgaParams.h"

#include <cstring>

#include "Log.h"
#include "ParameterFileTypes.h"

namespace {
constexpr const char* CONTROL_FPGA_PARAMS_LOG_PATH_OWN = "base/src/CControlFpgaParams";
}

CControlFpgaParams::CControlFpgaParams()
    : m_type("TYPE", 0, 0, 65535),
      m_version("VER", 0, 0, 0xFFFFFFFFU),
      m_ecat("ECAT#", 0, 0, 255),
      m_rm("RM#", 0, 0, 255),
      m_capture("CAP#", 0, 0, 255),
      m_compare("CMP#", 0, 0, 255),
      m_io("IO#", 0, 0, 255),
      m_io_bits("IOBTS#", 0, 0, 255),
      m_analog_inputs("AIN#", 0, 0, 255),
      m_analog_outputs("AOUT#", 0, 0, 255),
      m_smm_uarts("SMMUART#", 0, 0, 255),
      m_feedbacks("FB#", 0, 0, 255),
      m_brakes("BRK#", 0, 0, 255),
      m_scale_method("SCALE_METH", 0, 0, 255),
      m_ideal_motors("IM#", 0, 0, 255),
      m_eeos("EEO#", 0, 0, 255),
      m_fault_modules("FLTS#", 0, 0, 255),
      m_synch_can("SYNCHCAN#", 0, 0, 255),
      m_emms("EMM#", 0, 0, 255),
      m_fan("FAN", 0, 0, 255)
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_type, &m_version, &m_ecat, &m_rm, &m_capture, &m_compare, &m_io, &m_io_bits, &m_analog_inputs,
             &m_analog_outputs, &m_smm_uarts, &m_feedbacks, &m_brakes, &m_scale_method, &m_ideal_motors, &m_eeos,
             &m_fault_modules, &m_synch_can, &m_emms, &m_fan}) {
        AddItem(*item);
    }
}

EStatus CControlFpgaParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                          const std::uint8_t* data)
{
    const EStatus status = FindAndSetItem(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    if (std::strncmp(name, "TOP", 3) == 0) {
        if (type != ParamType::String || byte_count >= TOP_NAME_SIZE || (byte_count != 0 && data == nullptr)) {
            VRX_LOG(CONTROL_FPGA_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error, "Invalid TOP, type = %d length = %d", type, byte_count);
            return CmdStatus::UnknownFault;
        }
        std::memset(m_top_name, 0, sizeof(m_top_name));
        std::memcpy(m_top_name, data, byte_count);
        return STATUS_SUCCESS;
    }
    if (std::strncmp(name, "FBSEL", 5) == 0) {
        const std::size_t channels = m_feedbacks.GetValue();
        if (type != ParamType::U64 || byte_count != 8 * channels || (byte_count != 0 && data == nullptr)) {
            VRX_LOG(CONTROL_FPGA_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error, "Invalid FBSEL, type = %d length = %d, array size = %d",
                    type, byte_count, static_cast<int>(channels));
            return CmdStatus::UnknownFault;
        }
        m_feedback_selection.assign(channels, 0);
        std::memcpy(m_feedback_selection.data(), data, byte_count);
        return STATUS_SUCCESS;
    }
    return SkipUnknown(name, type, byte_count);
}
