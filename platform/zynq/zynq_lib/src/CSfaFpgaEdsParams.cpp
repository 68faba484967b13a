#include "CSfaFpgaEdsParams.h"

#include <initializer_list>

namespace {
constexpr std::uint8_t SFA_FPGA_U8_MAX = 0xFF;
constexpr std::uint16_t SFA_FPGA_U16_MAX = 0xFFFF;
constexpr std::uint32_t SFA_FPGA_U32_MAX = 0xFFFFFFFFU;
constexpr std::uint64_t SFA_FPGA_U64_MAX = ~0ULL;
constexpr std::uint16_t SFA_FPGA_TOP_CAPACITY = 64;
}  // namespace

CSfaFpgaEdsParams::CSfaFpgaEdsParams()
    : m_type("TYPE", 0, 0, SFA_FPGA_U16_MAX),
      m_version("VER", 0, 0, SFA_FPGA_U32_MAX),
      m_top("TOP", "null", SFA_FPGA_TOP_CAPACITY),
      m_cyclic_write("CYC_WR#", 0, 0, SFA_FPGA_U8_MAX),
      m_cyclic_read("CYC_RD#", 0, 0, SFA_FPGA_U8_MAX),
      m_ems_cap("EMS_CAP", 0, 0, SFA_FPGA_U32_MAX),
      m_monitors("MON#", 0, 0, SFA_FPGA_U8_MAX),
      m_ems_period("EMS_PER", 0, 0, SFA_FPGA_U8_MAX),
      m_icap("ICAP#", 8, 0, SFA_FPGA_U8_MAX),
      m_fault_modules("FLTS#", 8, 0, SFA_FPGA_U8_MAX),
      m_feedbacks("FB#", 0, 0, SFA_FPGA_U8_MAX),
      m_feedback_select("FBSEL", 0, 0, SFA_FPGA_U64_MAX),
      m_scale_method("SCALE_METH", 0, 0, SFA_FPGA_U8_MAX),
      m_captures("CAP#", 0, 0, SFA_FPGA_U8_MAX),
      m_ios("IO#", 0, 0, SFA_FPGA_U8_MAX),
      m_io_source_direction("IOSRC_DIRCTRL", 0, 0, SFA_FPGA_U32_MAX),
      m_io_bits("IOBTS#", 0, 0, SFA_FPGA_U8_MAX),
      m_motor_temperatures("MT#", 0, 0, SFA_FPGA_U8_MAX),
      m_eeos("EEO#", 0, 0, SFA_FPGA_U8_MAX),
      m_flash("FLASH#", 0, 0, SFA_FPGA_U8_MAX)
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_type, &m_version, &m_top, &m_cyclic_write, &m_cyclic_read, &m_ems_cap, &m_monitors, &m_ems_period,
             &m_icap, &m_fault_modules, &m_feedbacks, &m_feedback_select, &m_scale_method, &m_captures, &m_ios,
             &m_io_source_direction, &m_io_bits, &m_motor_temperatures, &m_eeos, &m_flash}) {
        AddItem(*item);
    }
}

EStatus CSfaFpgaEdsParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                         const std::uint8_t* data)
{
    const EStatus status = FindAndSetItem(name, type, byte_count, data);
    return status == 2 ? SkipUnknown(name, type, byte_count) : status;
}
