#include "CUserVariableCollection.h"

#include <memory>

#include "CCommandList.h"
#include "CReadWriteCommand.h"

namespace {
constexpr std::uint8_t FIELDBUS_INTEGER = 1;

CUserVariableCollection::OperationalNotifier& Operational()
{
    static CUserVariableCollection::OperationalNotifier notifier;
    return notifier;
}
}  // namespace

void CUserVariableCollection::RegisterCommands(CCommandList& list)
{
    using Variable = CUserVariable<short>;
    for (std::uint16_t i = 0; i < COUNT; ++i) {
        Variable* variable = &m_variables[i];
        list.RegisterCommand(new CReadWriteCommand<short>(
            COMMAND_ID, NAME_PATTERN, static_cast<std::uint16_t>(i + 1), 0, ATT_NV | ATT_RECORDABLE | ATT_GROUPED, 0,
            FIELDBUS_INTEGER, false,
            std::make_shared<CGetCmdDataReturnType<Variable, short>>(variable, &Variable::Get),
            std::make_shared<CSetCmdDataReturnVoid<Variable, short>>(variable, &Variable::Set),
            std::make_shared<CCommandLimitsMinMax<short>>(-32768, 32767)));
    }
}

bool CUserVariableCollection::AddOperationalObserver(OperationalNotifier::CObserver* observer)
{
    if (observer == nullptr || Operational().Contains(observer)) {
        return false;
    }
    return Operational().AppendObserver(observer);
}

void CUserVariableCollection::NotifyOperational()
{
    Operational().Notify(true);
}

void CUserVariableCollection::ResetOperationalObservers()
{
    Operational().DeleteAllObservers();
}
