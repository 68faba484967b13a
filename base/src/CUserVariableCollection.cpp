#include "CUserVariableCollection.h"

#include <memory>

#include "CCommandList.h"
#include "CReadWriteCommand.h"

void CUserVariableCollection::RegisterCommands(CCommandList& list)
{
    using Variable = CUserVariable<short>;
    for (std::size_t i = 0; i < COUNT; ++i) {
        Variable* variable = &m_variables[i];
        list.RegisterCommand(MakeCommand<CReadWriteCommand<short>>(
            COMMAND_ID, NAME_PATTERN, static_cast<std::uint16_t>(i + 1), short{0},
            ATT_NV | ATT_RECORDABLE | ATT_GROUPED, 0U, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnType<Variable, short>>(variable, &Variable::Get),
            std::make_shared<CSetCmdDataReturnVoid<Variable, short>>(variable, &Variable::Set),
            std::make_shared<CCommandLimitsMinMax<short>>(-32768, 32767)));
    }
}
