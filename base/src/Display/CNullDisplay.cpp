#include "CNullDisplay.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "EnumDescription.h"

namespace Display {
namespace {
constexpr std::uint16_t ID_AXIS_ORDER = 255;
const EnumDescription AXIS_ORDER_DESCRIPTION{"Display Axis Order",
                                             {{0, "Axis 1 above Axis 2"}, {1, "Axis 2 above Axis 1"}}};
}  // namespace

void CNullDisplay::RegisterCommands(CCommandList& list)
{
    auto* order = CReadWriteCommand<bool>::MakeSingleInstance(
        ID_AXIS_ORDER, "DISPLAY.AXISORDER", false, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<bool>>(&m_axis_order), std::make_shared<CSetCmdDataDirect<bool>>(&m_axis_order),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
    order->SetEnumDescriptions(&AXIS_ORDER_DESCRIPTION);
    list.RegisterCommand(order);
}

}  // namespace Display
