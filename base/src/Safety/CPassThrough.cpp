#include "Safety/CPassThrough.h"

#include <memory>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CFpgaCyclicDouble.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CmdHndlDataTypes.h"
#include "Safety/CSafeMotionMonitor.h"

namespace Safety {

CPassThrough::CPassThrough(CFpgaCyclicDouble& cyclic, std::uint8_t axis_count)
    : CSafetySystem(CARD_PASS_THROUGH, 2U * axis_count), m_cyclic(cyclic), m_axis_count(axis_count)
{
}

void CPassThrough::RegisterCommands(CCommandList& list)
{
    using StoGetter = CGetCmdDataReturnExpectedWithArg<CPassThrough, bool, CId>;
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        list.RegisterCommand(new CReadOnlyCommand<bool>(
            ID_STO_A, "AXIS#.SAFE.STO.A", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<StoGetter>(
                this, [](CPassThrough* card, CId axis) { return card->GetStoA(axis); }, CId(n))));
        list.RegisterCommand(new CReadOnlyCommand<bool>(
            ID_STO_B, "AXIS#.SAFE.STO.B", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<StoGetter>(
                this, [](CPassThrough* card, CId axis) { return card->GetStoB(axis); }, CId(n))));
        for (std::uint16_t id = CSafeMotionMonitor::ID_SS1_1_ACTIVE; id <= ID_SS1_LAST; ++id) {
            list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
                id, "", n, 0, 0, 0, FieldbusDataType::Integer, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_zero)));
        }
    }
}

EStatus CPassThrough::PrintInfo(CCharBuf& output)
{
    output << "\r\n";
    output << "Safety\r\n";
    output << "Safety type           : STO Pass-Through\r\n";
    return STATUS_SUCCESS;
}

CExpected<bool> CPassThrough::GetStoA(CId axis) { return GetStoBit(axis, MASK_CHANNEL_A); }

CExpected<bool> CPassThrough::GetStoB(CId axis) { return GetStoBit(axis, MASK_CHANNEL_B); }

CExpected<bool> CPassThrough::GetStoBit(CId axis, std::uint16_t mask)
{
    std::uint16_t word = 0;
    if (axis.Get() == 1) {
        word = m_cyclic.Read16(STO_WORD_AXIS_1);
    } else if (axis.Get() == 2) {
        word = m_cyclic.Read16(STO_WORD_AXIS_2);
    } else {
        return CExpected<bool>(false, CmdStatus::InvalidData);
    }
    return (word & mask) != 0;
}

}  // namespace Safety
