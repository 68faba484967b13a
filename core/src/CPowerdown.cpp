#include "CPowerdown.h"

namespace {
constexpr const char* POWERDOWN_SEMAPHORE_NAME = "CPowerdown.m_semaphore";
constexpr std::uint32_t POWERDOWN_SEMAPHORE_MAXIMUM = 1;
}  // namespace

CPowerdown::CPowerdown(CHwInterface& hw_interface, CTcpIp& tcp_ip, CLogger& logger, CLogReaderUart* uart_log_reader,
                       CFlashFaultWriter* fault_history, Display::CDisplay* display)
    : m_hw_interface(hw_interface),
      m_tcp_ip(tcp_ip),
      m_logger(logger),
      m_uart_log_reader(uart_log_reader),
      m_fault_history(fault_history),
      m_display(display),
      m_semaphore(POWERDOWN_SEMAPHORE_NAME, POWERDOWN_SEMAPHORE_MAXIMUM)
{
}
