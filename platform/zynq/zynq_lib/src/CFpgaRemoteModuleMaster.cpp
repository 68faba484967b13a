#include "CFpgaRemoteModuleMaster.h"

#include "CFpgaGeneralPurposeDouble.h"

namespace {
constexpr std::uint32_t CONTROL_LINK_ENABLE = 1u << 0;
constexpr std::uint32_t CONTROL_RUN_ENABLE = 1u << 1;
constexpr std::uint32_t CONTROL_LINK_UP = 1u << 24;
constexpr std::uint32_t REQUEST_BYTE_ENABLES = 0xFu;
constexpr std::uint32_t REQUEST_START = 1u << 4;
constexpr std::uint32_t REQUEST_ERROR = 1u << 16;
}  // namespace

void CFpgaRemoteModuleMaster::SetLinkEnable(bool enable)
{
    if (enable) {
        Fpga().SetBits32(GetBase() + CONTROL, CONTROL_LINK_ENABLE);
    } else {
        Fpga().ClearBits32(GetBase() + CONTROL, CONTROL_LINK_ENABLE);
    }
}

bool CFpgaRemoteModuleMaster::IsLinkEnabled() { return Fpga().TestBits32(GetBase() + CONTROL, CONTROL_LINK_ENABLE); }

void CFpgaRemoteModuleMaster::SetRunEnable(bool enable)
{
    if (enable) {
        Fpga().SetBits32(GetBase() + CONTROL, CONTROL_RUN_ENABLE);
    } else {
        Fpga().ClearBits32(GetBase() + CONTROL, CONTROL_RUN_ENABLE);
    }
}

bool CFpgaRemoteModuleMaster::IsRunEnabled() { return Fpga().TestBits32(GetBase() + CONTROL, CONTROL_RUN_ENABLE); }
bool CFpgaRemoteModuleMaster::IsLinkUp() { return Fpga().TestBits32(GetBase() + CONTROL, CONTROL_LINK_UP); }

void CFpgaRemoteModuleMaster::SetByteEnables(std::uint8_t value)
{
    Fpga().ModifyBits32(GetBase() + REQUEST, REQUEST_BYTE_ENABLES, value & REQUEST_BYTE_ENABLES);
}

std::uint8_t CFpgaRemoteModuleMaster::GetByteEnables()
{
    return static_cast<std::uint8_t>(Fpga().Read32(GetBase() + REQUEST) & REQUEST_BYTE_ENABLES);
}

void CFpgaRemoteModuleMaster::StartRequest() { Fpga().SetBits32(GetBase() + REQUEST, REQUEST_START); }
bool CFpgaRemoteModuleMaster::IsRequestBusy() { return Fpga().TestBits32(GetBase() + REQUEST, REQUEST_START); }
bool CFpgaRemoteModuleMaster::IsRequestError() { return Fpga().TestBits32(GetBase() + REQUEST, REQUEST_ERROR); }
void CFpgaRemoteModuleMaster::RetryRequest() { StartRequest(); }

void CFpgaRemoteModuleMaster::SetRequestAddress(std::uint32_t address)
{
    Fpga().Write32(GetBase() + REQUEST_ADDRESS, address);
}

std::uint32_t CFpgaRemoteModuleMaster::GetRequestAddress() { return Fpga().Read32(GetBase() + REQUEST_ADDRESS); }
void CFpgaRemoteModuleMaster::SetWriteData(std::uint32_t value) { Fpga().Write32(GetBase() + WRITE_DATA, value); }
std::uint32_t CFpgaRemoteModuleMaster::GetWriteData() { return Fpga().Read32(GetBase() + WRITE_DATA); }
void CFpgaRemoteModuleMaster::SetReadData(std::uint32_t value) { Fpga().Write32(GetBase() + READ_DATA, value); }
std::uint32_t CFpgaRemoteModuleMaster::GetReadData() { return Fpga().Read32(GetBase() + READ_DATA); }
