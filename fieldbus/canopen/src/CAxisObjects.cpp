#include "CAxisObjects.h"

#include <limits>
#include <optional>
#include <string>

#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CObjectDictionaryHelper.h"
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
