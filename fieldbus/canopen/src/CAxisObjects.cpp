#include "CAxisObjects.h"

#include <limits>
#include <optional>
#include <string>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvertCommandData.h"
#include "CGetCommandData.h"
#include "CObjectDictionaryHelper.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"

namespace CanOpen {

namespace {

// A data object over `variable`: read-write (RxPDO-mappable when `pdo` is
// the receive mapping) or read-only.
template <typename T>
void AxisObjects_Variable(CObjectDictionary& dictionary, const char* name, std::uint16_t index, std::uint8_t sub_index,
                          std::uint8_t access, std::uint8_t pdo, std::uint16_t axis, T* variable)
{
    std::shared_ptr<CSetCommandData> setter;
    std::shared_ptr<CCommandLimits> limits;
    if (access == ACCESS_READ_WRITE) {
        setter = std::make_shared<CSetCmdDataDirect<T>>(variable);
        limits = std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::lowest(),
                                                           std::numeric_limits<T>::max());
    }
    CObjectDictionaryHelper::AddDataObject<T>(
        dictionary, std::string(name) + " - Axis #", CObjectDictionaryHelper::AxisObjectIndex(index, axis), sub_index,
        access, pdo, axis, CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
        std::make_shared<CGetCmdDataDirect<T>>(variable), setter, limits, std::optional<T>(T{}));
}

// The axis's own fieldbus velocity command keyword (the nameless one the axis
// registers), looked up in the command list whenever it is used: the axis
// registers its keywords after the fieldbus, and the list keeps them for its
// whole life. Null while the axis has not registered it.
class AxisObjects_VelocityTarget
{
public:
    AxisObjects_VelocityTarget(CCommandList& list, std::uint16_t axis) : m_list(list), m_axis(axis) {}
    CCommand* Get() const
    {
        return m_list.IsInstanceAvailable(CAxisObjects::ID_AXIS_FIELDBUS_VELOCITY, m_axis)
                   ? m_list.GetCommandInstance(CAxisObjects::ID_AXIS_FIELDBUS_VELOCITY, m_axis)
                   : nullptr;
    }

private:
    CCommandList& m_list;
    std::uint16_t m_axis;
};

// Reads through the axis keyword's getter.
class AxisObjects_VelocityGetter : public CGetCommandData
{
public:
    explicit AxisObjects_VelocityGetter(AxisObjects_VelocityTarget target) : m_target(target) {}
    EStatus Get(std::uint64_t& value) override
    {
        CCommand* command = m_target.Get();
        return command != nullptr ? command->GetGetter()->Get(value) : CmdStatus::DataNotFound;
    }

private:
    AxisObjects_VelocityTarget m_target;
};

// Writes through the axis keyword's setter.
class AxisObjects_VelocitySetter : public CSetCommandData
{
public:
    explicit AxisObjects_VelocitySetter(AxisObjects_VelocityTarget target) : m_target(target) {}
    EStatus Set(const CCommandRequest& request) override
    {
        CCommand* command = m_target.Get();
        return command != nullptr ? command->GetSetter()->Set(request) : CmdStatus::DataNotFound;
    }

private:
    AxisObjects_VelocityTarget m_target;
};

// Converts with the axis keyword's velocity converter.
class AxisObjects_VelocityConverter : public CConvertCommandData
{
public:
    explicit AxisObjects_VelocityConverter(AxisObjects_VelocityTarget target) : m_target(target) {}
    EStatus ToInternalInPlace(std::uint64_t& value) override
    {
        const auto converter = Converter();
        return converter ? converter->ToInternalInPlace(value) : CmdStatus::DataNotFound;
    }
    EStatus ToUserInPlace(std::uint64_t& value) override
    {
        const auto converter = Converter();
        return converter ? converter->ToUserInPlace(value) : CmdStatus::DataNotFound;
    }
    EStatus GetScaleFactor(double* factor) override
    {
        const auto converter = Converter();
        return converter ? converter->GetScaleFactor(factor) : CmdStatus::DataNotFound;
    }

private:
    std::shared_ptr<CConvertCommandData> Converter() const
    {
        CCommand* command = m_target.Get();
        return command != nullptr ? command->GetConverter() : nullptr;
    }

    AxisObjects_VelocityTarget m_target;
};

// The axis keyword's velocity limits (internal units).
class AxisObjects_VelocityLimits : public ICommandLimitsMinMax<std::int32_t>
{
public:
    explicit AxisObjects_VelocityLimits(AxisObjects_VelocityTarget target) : m_target(target) {}
    EStatus Check(const std::uint64_t& value) override
    {
        const auto limits = Limits();
        return limits ? limits->Check(value) : CmdStatus::DataNotFound;
    }
    EStatus Query(CCommandRequest& request) override
    {
        const auto limits = Limits();
        return limits ? limits->Query(request) : CmdStatus::DataNotFound;
    }
    void GetMax(std::uint64_t& value) override
    {
        const auto limits = Limits();
        value = limits ? limits->GetMaximum() : 0;
    }
    void GetMin(std::uint64_t& value) override
    {
        const auto limits = Limits();
        value = limits ? limits->GetMinimum() : 0;
    }

private:
    std::shared_ptr<CCommandLimits> Limits() const
    {
        CCommand* command = m_target.Get();
        return command != nullptr ? command->GetLimits() : nullptr;
    }

    AxisObjects_VelocityTarget m_target;
};

}  // namespace

CAxisObjects::CAxisObjects(CId axis, bool* tool_units, CSystemInfo& system_info, const std::uint32_t& axis_context)
    : m_axis_id(axis.Get()),
      m_scaling(axis, tool_units, system_info),
      m_state_machine(m_scaling, tool_units, axis_context),
      m_faults(std::make_unique<CCanFaults>(axis)),
      m_touch_probes{CTouchProbe(1), CTouchProbe(2)}
{
}

CAxisObjects::~CAxisObjects() = default;

void CAxisObjects::RegisterCommands(CCommandList& list)
{
    m_scaling.RegisterCommands(list);
    m_state_machine.RegisterCommands(list, m_axis_id);

    // AXIS#.FBUS.VL.CMD: the named form of the axis's fieldbus velocity
    // command. Reads, writes (the value handed to the control loops with its
    // valid flag set), units, limits and conversion are those of the axis's
    // own keyword; the cyclic synchronous velocity interpolation writes its
    // command here.
    const AxisObjects_VelocityTarget target(list, m_axis_id);
    auto* velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        CCommandList::AUTOMATIC_ID, NAME_FIELDBUS_VELOCITY_COMMAND, m_axis_id, 0, ATT_FLOAT, 0, FieldbusDataType::Velocity,
        std::make_shared<AxisObjects_VelocityGetter>(target), std::make_shared<AxisObjects_VelocitySetter>(target),
        std::make_shared<AxisObjects_VelocityConverter>(target), std::make_shared<AxisObjects_VelocityLimits>(target));
    velocity->SetUnitsTextCallback([target] {
        const CCommand* command = target.Get();
        return command != nullptr ? command->GetUnits() : "";
    });
    list.RegisterCommand(velocity);
    m_state_machine.SetVelocityCommand(velocity);
}

void CAxisObjects::CreateObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    m_scaling.CreateObjects(dictionary, list);

    const std::uint16_t axis = m_axis_id;
    // Received by the drive.
    AxisObjects_Variable(dictionary, "Controlword", 0x6040, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, axis, &m_controlword);
    AxisObjects_Variable(dictionary, "Target position", 0x607A, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, axis,
                         &m_target_position);
    AxisObjects_Variable(dictionary, "Target velocity", 0x60FF, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, axis,
                         &m_target_velocity);
    AxisObjects_Variable(dictionary, "Target torque", 0x6071, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, axis,
                         &m_target_torque);
    AxisObjects_Variable(dictionary, "Touch probe function", 0x60B8, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, axis,
                         &m_touch_probe_function);
    // Sent by the drive.
    AxisObjects_Variable(dictionary, "Statusword", 0x6041, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis, &m_statusword);
    AxisObjects_Variable(dictionary, "Position actual value", 0x6064, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_position_actual);
    AxisObjects_Variable(dictionary, "Velocity actual value", 0x606C, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_velocity_actual);
    AxisObjects_Variable(dictionary, "Following error actual value", 0x60F4, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_following_error);
    AxisObjects_Variable(dictionary, "Torque actual value", 0x6077, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_torque_actual);
    AxisObjects_Variable(dictionary, "Touch probe status", 0x60B9, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_touch_probe_status);
    const char* const edges[] = {"Touch probe 1 positive edge", "Touch probe 1 negative edge",
                                 "Touch probe 2 positive edge", "Touch probe 2 negative edge"};
    for (std::uint16_t edge = 0; edge < 4; ++edge) {
        AxisObjects_Variable(dictionary, edges[edge], static_cast<std::uint16_t>(0x60BA + edge), 0, ACCESS_READ_ONLY,
                             PDO_MAPPING_TX, axis, &m_touch_probe_edges[edge]);
    }
    AxisObjects_Variable(dictionary, "Digital inputs", 0x60FD, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, axis,
                         &m_digital_inputs);

    AxisObjects_Variable(dictionary, "Modes of operation", 0x6060, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, axis,
                         &m_state_machine.m_requested_mode);

    CObjectDictionaryHelper::AddNumElementsObject(dictionary, "Interpolation time period - Axis #",
                                                  CObjectDictionaryHelper::AxisObjectIndex(0x60C2, axis),
                                                  OBJECT_CODE_RECORD, axis);
    AxisObjects_Variable(dictionary, "Interpolation time period value", 0x60C2, 1, ACCESS_READ_WRITE,
                         PDO_MAPPING_NONE, axis, &m_interpolation_period_value);
    AxisObjects_Variable(dictionary, "Interpolation time index", 0x60C2, 2, ACCESS_READ_WRITE, PDO_MAPPING_NONE, axis,
                         &m_interpolation_period_index);

    const std::uint16_t record = CObjectDictionaryHelper::AxisObjectIndex(INDEX_STATE_MACHINE_RECORD, axis);
    CObjectDictionaryHelper::AddNumElementsObject(dictionary, "AXIS#.SM.*", record, OBJECT_CODE_RECORD, axis);
    for (std::uint8_t sub_index = 1; sub_index <= STATE_MACHINE_RESERVED; ++sub_index) {
        CObjectDictionaryHelper::AddReadOnlyDataObject<std::int32_t>(
            dictionary, CObjectDictionaryHelper::ReservedSubIndexName(record, sub_index), record, sub_index,
            ACCESS_READ_ONLY, PDO_MAPPING_NONE, axis, CATEGORY_OPTIONAL, false, false, 0,
            std::make_shared<CGetCmdSubIndexDoesNotExist>());
    }
}

}  // namespace CanOpen
