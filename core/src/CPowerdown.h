// The drive's power-down handler: what a loss of supply would need to save
// and tell (network, log, fault history, display), and the semaphore its
// reaction waits on. The simulated supply never fails, so nothing in this
// program posts the semaphore; the handler lives and dies with the core.
#pragma once

#include "CSemaphore.h"

class CHwInterface;
class CTcpIp;
class CLogger;
class CLogReaderUart;
class CFlashFaultWriter;
namespace Display {
class CDisplay;
}

class CPowerdown
{
public:
    // `display` is the display the core has at this moment (none while the
    // drive has not built it yet); the pointers may be null.
    CPowerdown(CHwInterface& hw_interface, CTcpIp& tcp_ip, CLogger& logger, CLogReaderUart* uart_log_reader,
               CFlashFaultWriter* fault_history, Display::CDisplay* display);
    CPowerdown(const CPowerdown&) = delete;
    CPowerdown& operator=(const CPowerdown&) = delete;

private:
    CHwInterface& m_hw_interface;
    CTcpIp& m_tcp_ip;
    CLogger& m_logger;
    CLogReaderUart* m_uart_log_reader;
    CFlashFaultWriter* m_fault_history;
    Display::CDisplay* m_display;
    // Empty at first, at most one count.
    vrx::CSemaphore m_semaphore;
};
