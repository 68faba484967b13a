#include "SdoResultCodes.h"

#include "CmdStatus.h"

namespace {

struct SSdoResultCodes_Abort
{
    std::uint8_t result;
    std::uint32_t abort_code;
};

constexpr SSdoResultCodes_Abort kSdoResultCodes_Aborts[] = {
    {1, 0x05040005},  {9, 0x06040042},  {20, 0x06040041}, {21, 0x08000021}, {22, 0x06020000},
    {23, 0x06090011}, {24, 0x06010001}, {25, 0x06010002}, {26, 0x06090031}, {27, 0x06090032},
    {28, 0x06070010}, {29, 0x06090030}, {30, 0x06060000}, {31, 0x06040043}, {32, 0x0800000B},
    {33, 0x05040001}, {34, 0x05040002}, {35, 0x05040004}, {36, 0x060A0023}, {38, 0x05040000},
    {40, 0x08000020}, {41, 0x08000022}, {43, 0x08000021}, {62, 0x06010000}, {63, 0x08000024}};

constexpr std::uint32_t kSdoResultCodes_General = 0x0800000A;
// 53 to 61 name the application-specific aborts 0x08000001 to 0x08000009.
constexpr std::uint8_t kSdoResultCodes_ApplicationFirst = 53;
constexpr std::uint8_t kSdoResultCodes_ApplicationLast = 61;

}  // namespace

std::uint32_t SdoAbortCodeFromResult(std::uint8_t result)
{
    if (result >= kSdoResultCodes_ApplicationFirst && result <= kSdoResultCodes_ApplicationLast) {
        return 0x08000000U + (result - 52U);
    }
    for (const SSdoResultCodes_Abort& entry : kSdoResultCodes_Aborts) {
        if (entry.result == result) {
            return entry.abort_code;
        }
    }
    return kSdoResultCodes_General;
}

std::uint8_t SdoResultFromStatus(EStatus status)
{
    switch (status) {
    case STATUS_SUCCESS: return 0;
    case CmdStatus::AboveMaximum: return 26;
    case CmdStatus::TooManyCharacters: return 28;
    case CmdStatus::BelowMinimum: return 27;
    case CmdStatus::ReadOnly: return 25;
    case CmdStatus::WrongOperationMode:
    case CmdStatus::AxisEnabled:
    case CmdStatus::SafeOpOrOp: return 41;
    case CmdStatus::AxisDisabled:
    case CmdStatus::SmmResponseLength:
    case CmdStatus::SmmParameterMissing:
    case CmdStatus::SubIndexDoesNotExist: return 23;
    case CmdStatus::AccessDenied:
    case CmdStatus::InvalidAccess:
    case CmdStatus::SmmRequestInvalid: return 21;
    case CmdStatus::Timeout: return 38;
    case CmdStatus::ParameterNotMappable: return 20;
    case CmdStatus::NvError: return 30;
    case CmdStatus::UnexpectedArgumentCount: return 43;
    case CmdStatus::ObjectDoesNotExist: return 22;
    default: return 29;
    }
}

EStatus StatusFromSdoResult(std::uint8_t result)
{
    switch (result) {
    case 0: return STATUS_SUCCESS;
    case 2:
    case 22:
    case 23: return CmdStatus::DataNotFound;
    case 5: return CmdStatus::InvalidData;
    case 26: return CmdStatus::AboveMaximum;
    case 27: return CmdStatus::BelowMinimum;
    case 28: return CmdStatus::NotEnoughMemory;
    default: return CmdStatus::UnknownFault;
    }
}
