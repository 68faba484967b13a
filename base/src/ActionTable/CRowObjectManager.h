// What the source and task managers of a table row share: the row's current
// object (a source or a task), the notifier that tells the row what changed,
// and the parameter keyword whose units and value-list attribute follow the
// object. Runs on service_thread; nothing here is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "ActionTable/ActionTableKinds.h"
#include "ActionTable/CActionBlock.h"
#include "CCommand.h"
#include "CNotifier.h"
#include "CmdStatus.h"
#include "EStatus.h"
#include "Log.h"

namespace ActionTable {

class CResources;

template <typename Object>
class CRowObjectManager : public CActionBlock
{
public:
    static constexpr const char* TEXT_NO_PARAM_COMMAND = "m_param_command is nullptr";
    // A kind the row does not know; an object that could not be made.
    static constexpr EStatus STATUS_NOT_RECOGNIZED = CmdStatus::OutOfDataRange;
    static constexpr EStatus STATUS_NOT_CREATED = CmdStatus::UnknownFault;

    // What the notifier reports as changed.
    struct ParameterType
    {
        enum Values : std::uint8_t
        {
            Kind = 0,
            Id = 1,
            Parameter = 2,
            Text = 3
        };
    };

    void SetParamCommand(CCommand* command) { m_param_command = command; }
    CNotifier<typename ParameterType::Values, 1>& GetNotifier() { return m_notifier; }

    // The parameter keyword's value-list attribute and units follow the
    // object; without a parameter keyword the error is logged and 1 answered.
    EStatus UpdateParamKeyword()
    {
        if (m_param_command == nullptr) {
            VRX_LOG(m_log_path, Log::Thread, Log::Error, "%s", TEXT_NO_PARAM_COMMAND);
            return STATUS_NOT_CREATED;
        }
        UpdateParamKeywordOf(*m_param_command, m_object->IsParamUsed() && m_object->HasParamValueList(),
                             m_object->GetParamUnits());
        return STATUS_SUCCESS;
    }

protected:
    CRowObjectManager(const char* block_name, const char* log_path, CResources& resources,
                      std::unique_ptr<Object> initial)
        : CActionBlock(block_name), m_resources(resources), m_object(std::move(initial)), m_log_path(log_path)
    {
    }

    // Takes the object and tells the row that the kind changed.
    void Install(std::unique_ptr<Object> object)
    {
        m_object = std::move(object);
        m_notifier.Notify(ParameterType::Kind);
    }

    // Stores the parameter in the object and, when it takes it, tells the
    // row.
    EStatus StoreParam(double value)
    {
        const EStatus status = m_object->SetParam(value);
        if (status == STATUS_SUCCESS) {
            m_notifier.Notify(ParameterType::Parameter);
        }
        return status;
    }

    CResources& m_resources;
    std::unique_ptr<Object> m_object;
    CNotifier<typename ParameterType::Values, 1> m_notifier;

private:
    const char* m_log_path;
    CCommand* m_param_command = nullptr;
};

}  // namespace ActionTable
