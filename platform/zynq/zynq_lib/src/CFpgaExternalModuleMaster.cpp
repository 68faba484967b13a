#include "CFpgaExternalModuleMaster.h"

#include "CFpgaGeneralPurposeDouble.h"
#include "CmdStatus.h"

namespace {
constexpr std::uint32_t REQUEST_AUXILIARY_BIT = 1u << 5;
constexpr std::uint32_t REQUEST_AUXILIARY_FIELD = 0x3F00u;
constexpr std::uint32_t ADAPTER_ENABLE_BIT = 1u << 0;
}  // namespace

EStatus CFpgaExternalModuleMaster::SetAuxiliaryBit(bool set)
{
    if (set) {
        Fpga().SetBits32(RequestRegister(), REQUEST_AUXILIARY_BIT);
    } else {
        Fpga().ClearBits32(RequestRegister(), REQUEST_AUXILIARY_BIT);
    }
    return STATUS_SUCCESS;
}

bool CFpgaExternalModuleMaster::IsAuxiliaryBitClear()
{
    return (Fpga().Read32(RequestRegister()) & REQUEST_AUXILIARY_BIT) == 0;
}

EStatus CFpgaExternalModuleMaster::SetAuxiliaryField(std::uint8_t value)
{
    if (value % 8 != 0) {
        return CmdStatus::InvalidData;
    }
    Fpga().ModifyBits32(RequestRegister(), REQUEST_AUXILIARY_FIELD, (std::uint32_t{value} & 0x3Fu) << 8);
    return STATUS_SUCCESS;
}

std::uint8_t CFpgaExternalModuleMaster::GetAuxiliaryField()
{
    return static_cast<std::uint8_t>((Fpga().Read32(RequestRegister()) & REQUEST_AUXILIARY_FIELD) >> 8);
}

void CFpgaExternalModuleMaster::DisableAdapter()
{
    Fpga().ClearBits32(GetBase() + ADAPTER_ENABLE, ADAPTER_ENABLE_BIT);
}
