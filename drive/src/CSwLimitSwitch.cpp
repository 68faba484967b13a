#include "CSwLimitSwitch.h"

#include "CAxisCommandData.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"

void CSwLimitSwitch::RegisterCommands(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis_id;
    list.RegisterCommand(new CReadWriteCommand<SoftwareLimitEnable>(
        846, "AXIS#.SWLS.EN", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_enable),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_enable),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 3)));
    for (const bool upper : {false, true}) {
        std::int64_t* limit = upper ? &m_limit1 : &m_limit0;
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
            upper ? 849 : 848, upper ? "AXIS#.SWLS.LIMIT1" : "AXIS#.SWLS.LIMIT0", n, upper ? DEFAULT_LIMIT1 : 0,
            ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position, std::make_shared<CGetCmdDataDirect<std::int64_t>>(limit),
            std::make_shared<CSetCmdDataDirect<std::int64_t>>(limit), CConvert::GetPositionConverter(CId(n)),
            data.GetLimits().GetPositionLimits());
        command->SetUnits(data.GetUnits().GetLabel(CUnits::LABEL_POSITION));
        list.RegisterCommand(command);
    }
}
