#include "CPositionFeedback.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CControl.h"
#include "CCurrentRegulator.h"
#include "CDebugVariable.h"
#include "CExpected.h"
#include "CFeedbackCfgGroup.h"
#include "CFpgaFaults.h"
#include "CFpgaFeedback.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CManager.h"
#include "CScaledFeedback.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "FlashDataStorage.h"
#include "Feedback/CBiSSCFeedback.h"
#include "Feedback/CBissBAnalogFeedback.h"
#include "Feedback/CEndatFeedback.h"
#include "Feedback/CHallsOnlyFeedback.h"
#include "Feedback/CHiperfaceAnalogFeedback.h"
#include "Feedback/CHiperfaceDSLFeedback.h"
#include "Feedback/CIdealFeedback.h"
#include "Feedback/CIncrementalFeedback.h"
#include "Feedback/CMemoryFeedback.h"
#include "Feedback/CResolverFeedback.h"
#include "Feedback/CSSIFeedback.h"
#include "Feedback/CSfdFeedback.h"
#include "Feedback/CSinCosFeedback.h"
#include "Feedback/CTessaformFeedback.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "CDigitalIo.h"
#include "CSmartFeedbackAdapter.h"
#include "CSystemInfo.h"
#include "CX41Connector.h"

namespace {
constexpr const char* POSITION_FEEDBACK_DEBUG_CLASS = "CPositionFeedback";
// Adapters whose FPGA is older than this version lack a feature.
constexpr std::uint32_t SFA_FEATURE_VERSION = 0x10090002;

bool IsAdapterDeviceType(std::int16_t type)
{
    return std::find(std::begin(CSystemInfo::ADAPTER_FEEDBACK_TYPES), std::end(CSystemInfo::ADAPTER_FEEDBACK_TYPES),
                     type) != std::end(CSystemInfo::ADAPTER_FEEDBACK_TYPES);
}
}  // namespace

CPositionFeedback::CPositionFeedback(CId id, std::uint8_t connector, const std::vector<std::int16_t>& selectable_types)
    : CPositionFeedback(id, connector, selectable_types, SHardware{})
{
}

CPositionFeedback::CPositionFeedback(CId id, std::uint8_t connector, const std::vector<std::int16_t>& selectable_types,
                                     const SHardware& hardware)
    : m_id(id), m_connector(connector), m_user_parameters(selectable_types),
      m_hardware(hardware)
{
    m_active_fpga = m_hardware.fpga;
    if (m_hardware.fpga != nullptr) {
        m_uni_none.emplace(*m_hardware.fpga);
        m_none_device = &*m_uni_none;
        m_device = m_none_device;
    }
    (void)m_user_parameters.SetFeedbackType(CFeedbackUserParameters::GetDefaultFeedbackType(id.Get()));
    if (CAxisManager* axes = m_hardware.axes) {
        m_user_parameters.SetUsedByEnabledAxis([this, axes] { return axes->IsFeedbackInUse(this); });
        m_user_parameters.SetUsedByAxis([this, axes] {
            for (std::uint8_t number = 1; number <= axes->GetAxisCount(); ++number) {
                const CAxis* axis = axes->GetAxis(CId(number));
                if (axis != nullptr && (axis->GetIlFeedback() == this || axis->GetPlFeedback() == this ||
                                        axis->GetVlFeedback() == this || axis->GetGearFeedback() == this)) {
                    return true;
                }
            }
            return false;
        });
    }
    auto observer = std::make_unique<CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction>(
        [this](std::uint64_t bits) { OnUserParametersChanged(bits); });
    if (m_user_parameters.AttachObserver(observer.get())) {
        (void)observer.release();
    }
    m_identified_type = FEEDBACK_NONE_IDENTIFIED;
    m_units.SetFeedbackDefaults();
    RegisterDebugVariables();
}

void CPositionFeedback::OnUserParametersChanged(std::uint64_t bits)
{
    if ((bits & CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED) != 0) {
        (void)InitializePosition();
    }
}

CPositionFeedback::~CPositionFeedback()
{
    if (m_device == m_external_device) {
        m_device = m_none_device;
    }
    DestroyDevice();
}

void CPositionFeedback::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_id.Get());
    auto add = [n](const char* name, auto* field) { CDebugVariable::RegisterIndexed(POSITION_FEEDBACK_DEBUG_CLASS, n, name, field); };
    add("initializationTimer", &m_initialization_timer);
    add("memoryChecksum", &m_memory_checksum);
    add("m_fault_cache_register", &m_fault_cache_register);
    add("fpga_init_position", &m_initial_fpga_position);
    add("fpga_cyclic_position", &m_position);
    add("hall_window_allowed_error", &m_hall_window_allowed_error);
    add("hall_state_isr", &m_last_hall_bits);
    add("hall_mappings_isr", &m_last_hall_map);
    add("feedback_identification_state", &m_state);
    add("identified_feedback_type", &m_identified_type);
}

void CPositionFeedback::Identify()
{
    vrx::CMutexLock lock(m_mutex);
    m_identifying = true;
    const std::int16_t selected = m_user_parameters.GetFeedbackType();
    if (selected == FEEDBACK_AUTO_IDENTIFY) {
        AutoIdentify();
    } else {
        IdentifyType(selected, false);
    }
    if (m_state == STATE_FAILED) {
        m_software_faults |= FAULT_SET_TYPE;
    }
    // An adapter that downloads its image at the next initialisation tells
    // the channel itself once it is up again (OnSfaNotification).
    const bool adapter_notifies_later = m_adapter != nullptr && m_identified_type >= FEEDBACK_SFA_FIRST &&
                                        (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA) &&
                                        m_adapter->IsDownloadOnInit();
    if (!adapter_notifies_later) {
        m_reset_notifier.Notify();
    }
    m_identifying = false;
}

void CPositionFeedback::AutoIdentify()
{
    const std::int16_t last = m_last_identified_type;
    m_state = STATE_RUNNING;
    if (last != FEEDBACK_NO_ENCODER) {
        IdentifyType(last, true);
    }
    // With an adapter that comes up the search covers the adapter's types,
    // otherwise the drive's own.
    // The search walks the user parameters' selectable types (the selection
    // is Auto Identify, so they are the plain list without the block-model
    // and ideal types).
    std::uint16_t count = 0;
    const std::int64_t* const selectable = m_user_parameters.GetSelectableTypes(count);
    if (m_state == STATE_RUNNING && SetUpSfa() == STATUS_SUCCESS) {
        m_sfa_scan = true;
        for (std::uint16_t i = 0; i < count && m_state == STATE_RUNNING; ++i) {
            const auto type = static_cast<std::int16_t>(selectable[i]);
            if (type != last && type >= FEEDBACK_SFA_FIRST) {
                IdentifyType(type, true);
            }
        }
        m_sfa_scan = false;
    } else {
        for (std::uint16_t i = 0; i < count && m_state == STATE_RUNNING; ++i) {
            const auto type = static_cast<std::int16_t>(selectable[i]);
            if (type != FEEDBACK_NO_ENCODER && type != last && type < FEEDBACK_SFA_FIRST) {
                IdentifyType(type, true);
            }
        }
    }
    if (m_state == STATE_RUNNING) {
        if (last != FEEDBACK_NO_ENCODER) {
            IdentifyType(last, false);
        } else {
            m_state = STATE_FAILED;
        }
    }
    RememberIdentifiedType();
}

void CPositionFeedback::RememberIdentifiedType()
{
    // Only an encoder with valid motor data is remembered. The search never
    // tries the block-model and ideal types, so what it finds is one of the
    // identifiable types that FB#.LASTIDENTIFIED takes.
    if (m_state == STATE_IDENTIFIED) {
        m_last_identified_type = m_identified_type;
    }
}

void CPositionFeedback::AfterNvLoad()
{
    // At start the identification follows the restore and remembers what it
    // found; a later load or reset (which first puts the keyword back to its
    // default) must end the same way, with the identification still valid.
    vrx::CMutexLock lock(m_mutex);
    if (m_user_parameters.GetFeedbackType() == FEEDBACK_AUTO_IDENTIFY) {
        RememberIdentifiedType();
    }
}

void CPositionFeedback::IdentifyType(std::int16_t type, bool is_auto)
{
    // The signed type code goes out as "%u" takes it: -1 shows as 4294967295.
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Debug, "%sIdentifying FB%d, %u", is_auto ? "Auto-" : "", m_id.Get(),
            static_cast<unsigned>(type));
    m_hall_map_applied = false;
    m_hall_sequence_fault = false;
    m_hall_results.fill(true);
    m_encoder_safety_info.Clear();
    SelectNoDevice();
    if (!m_connector_active && type != FEEDBACK_NO_ENCODER) {
        m_state = STATE_FAILED;
        return;
    }
    m_state = STATE_RUNNING;
    m_model_feedback = nullptr;
    m_software_faults &= ~FAULT_SFA_TYPE;
    bool identified = false;
    // Adapter types need the smart feedback adapter, up and supporting the type.
    bool usable = type < FEEDBACK_SFA_FIRST;
    if (!usable && SetUpSfa() == STATUS_SUCCESS) {
        usable = IsSupportedBySfa(type);
        if (!usable) {
            m_software_faults |= FAULT_SFA_TYPE;
        }
    }
    if (usable) {
        ConstructDevice(type);
        const bool has_device = type == FEEDBACK_NO_ENCODER || m_device != m_none_device;
        identified = has_device && InitializeDevice(type);
    }
    if (identified) {
        m_identified_type = type;
        m_state = m_device->HasValidMotorData() ? STATE_IDENTIFIED : STATE_NO_MOTOR_DATA;
        m_software_faults &= ~FAULT_SET_TYPE;
        if (InitializePosition() != STATUS_SUCCESS) {
            m_software_faults |= FAULT_INIT_SEQUENCE;
        }
        ReapplyCalibration(type);
        if (IsFaultTestedAfterIdentificationType(type) && GetFaultBits() != 0) {
            m_state = STATE_FAILED;
            m_identified_type = FEEDBACK_NONE_IDENTIFIED;
        }
        ReapplyMonitorSources();
        m_user_parameters.Notify(CFeedbackUserParameters::CHANGE_IDENTIFIED);
    } else {
        m_identified_type = FEEDBACK_NONE_IDENTIFIED;
        if (m_user_parameters.GetFeedbackType() == FEEDBACK_AUTO_IDENTIFY) {
            SelectNoDevice();
        }
        if (!is_auto) {
            m_state = STATE_FAILED;
        }
    }
    for (const IdentificationObserver& observer : m_observers) {
        observer(m_id, m_identified_type);
    }
    if ((m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA) && !IsHallsOnlyType(m_identified_type) &&
        m_device->HasHalls()) {
        m_hall_map_applied = true;
        // The adapter maps its Halls itself while it serves the selected type.
        if (IsDriveInterfaceSelected()) {
            WriteHallMap();
            m_hall_first_check_done = false;
        }
    } else {
        m_hall_map_applied = false;
    }
}

void CPositionFeedback::ConstructDevice(std::int16_t type)
{
    const bool on_adapter = type >= FEEDBACK_SFA_FIRST;
    CFpgaFeedback* fpga = on_adapter ? m_active_fpga : m_hardware.fpga;
    if (type == FEEDBACK_EXTERNAL) {
        if (m_external_device != nullptr) {
            m_device = m_external_device;
        }
        return;
    }
    if (fpga == nullptr) {
        return;
    }
    void* storage = m_device_storage.data();
    // An adapter type builds the device of the same kind on the adapter's
    // module, described by the adapter's first feedback entry.
    if (on_adapter) {
        if (m_adapter->GetEdsParams().Factory().Feedback().GetCount() == 0 || !IsAdapterDeviceType(type)) {
            return;
        }
        type = static_cast<std::int16_t>(type - FEEDBACK_SFA_FIRST);
    }
    const SFeedbackConfig& description = BoardFeedbackEntry(on_adapter);
    // Circuit type 1 takes resolutions unshifted.
    const std::uint8_t circuit_flag = description.CircuitType == 1 ? 1 : 0;
    switch (type) {
    case FEEDBACK_INCREMENTAL_HALLS:
    case FEEDBACK_INCREMENTAL:
    case FEEDBACK_STEP_DIRECTION:
    case FEEDBACK_CW_CCW: {
        static_assert(sizeof(CIncrementalFeedback) <= sizeof(m_device_storage),
                      "the device fits the channel's storage");
        const bool quadrature = type == FEEDBACK_INCREMENTAL_HALLS || type == FEEDBACK_INCREMENTAL;
        m_device = new (storage) CIncrementalFeedback(
            *fpga, type, m_user_parameters, type == FEEDBACK_INCREMENTAL_HALLS,
            quadrature ? CIncrementalFeedback::MULTIPLIER_QUADRATURE : CIncrementalFeedback::MULTIPLIER_PULSES,
            circuit_flag);
        break;
    }
    case FEEDBACK_HALLS_ONLY:
        static_assert(sizeof(CHallsOnlyFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CHallsOnlyFeedback(*fpga, type, m_user_parameters, circuit_flag);
        break;
    case FEEDBACK_SINE_HALLS:
    case FEEDBACK_SINE:
        static_assert(sizeof(CSinCosFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device =
            new (storage) CSinCosFeedback(*fpga, type, m_user_parameters, type == FEEDBACK_SINE_HALLS, circuit_flag);
        break;
    case FEEDBACK_RESOLVER:
        static_assert(sizeof(CResolverFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CResolverFeedback(
            *fpga, m_user_parameters,
            [this, on_adapter]() -> const SFeedbackConfig& { return BoardFeedbackEntry(on_adapter); }, circuit_flag);
        break;
    case FEEDBACK_BISSB_ANALOG:
        static_assert(sizeof(CBissBAnalogFeedback) <= sizeof(m_device_storage),
                      "the device fits the channel's storage");
        m_device = new (storage) CBissBAnalogFeedback(*fpga, m_user_parameters, circuit_flag);
        break;
    case FEEDBACK_BISSC:
        static_assert(sizeof(CBiSSCFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CBiSSCFeedback(*fpga, m_user_parameters, 1);
        break;
    case FEEDBACK_SSI:
        static_assert(sizeof(CSSIFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CSSIFeedback(*fpga, m_user_parameters, 1);
        break;
    case FEEDBACK_SFD:
    case FEEDBACK_SFD3:
        static_assert(sizeof(CSfdFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CSfdFeedback(*fpga, type);
        break;
    case FEEDBACK_ENDAT_ANALOG:
    case FEEDBACK_ENDAT_DIGITAL:
        static_assert(sizeof(CEndatFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        m_device = new (storage) CEndatFeedback(*fpga, type, m_user_parameters, &m_encoder_safety_info, circuit_flag);
        break;
    case FEEDBACK_HIPERFACE:
        static_assert(sizeof(CHiperfaceAnalogFeedback) <= sizeof(m_device_storage),
                      "the device fits the channel's storage");
        m_device = new (storage) CHiperfaceAnalogFeedback(*fpga, m_user_parameters, circuit_flag);
        break;
    case FEEDBACK_HIPERFACE_DSL:
        static_assert(sizeof(CHiperfaceDSLFeedback) <= sizeof(m_device_storage),
                      "the device fits the channel's storage");
        m_device = new (storage) CHiperfaceDSLFeedback(*fpga, m_user_parameters, &m_encoder_safety_info);
        break;
    case FEEDBACK_IDEAL:
        static_assert(sizeof(CIdealFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        if (m_hardware.hw != nullptr) {
            m_device = new (storage) CIdealFeedback(*fpga, m_hardware.hw->GetSimulatedHardwareBits());
        }
        break;
    default:
        static_assert(sizeof(CTessaformFeedback) <= sizeof(m_device_storage), "the device fits the channel's storage");
        // A block-model type reads its position from its model-feedback slot.
        if (IsModelFeedbackType(type) && m_hardware.tessaform != nullptr) {
            m_device = new (storage) CTessaformFeedback(*fpga, *m_hardware.tessaform, this, type);
            m_model_feedback = m_hardware.tessaform->GetFeedbackLink(type);
        }
        // Any other code (42 among them) has no device: the no-device path.
        break;
    }
}

const SFeedbackConfig& CPositionFeedback::BoardFeedbackEntry(bool on_adapter) const
{
    static const SFeedbackConfig none;
    const SFeedbackConfig* entry = nullptr;
    if (on_adapter) {
        const CFeedbackCfgGroup* group =
            m_adapter != nullptr ? &m_adapter->GetEdsParams().Factory().Feedback() : nullptr;
        entry = group != nullptr && group->GetCount() != 0 ? &group->GetRecord(0) : nullptr;
    } else if (m_hardware.hw != nullptr) {
        entry = m_hardware.hw->GetSystemInfo().FindFeedback(m_id.Get());
    }
    return entry != nullptr ? *entry : none;
}

void CPositionFeedback::DestroyDevice()
{
    CFeedback* old_device = m_device;
    m_device = m_none_device;
    if (old_device != m_none_device && old_device != m_external_device) {
        old_device->Release();
        old_device->~CFeedback();
    }
}

void CPositionFeedback::SelectNoDevice()
{
    if (m_device == m_external_device && m_device != nullptr) {
        m_device->Release();
        m_device = m_none_device;
    } else {
        DestroyDevice();
    }
    m_position = 0;
    SelectOwnInterface();
    if (m_device != &m_plain_none) {
        (void)m_device->Initialize();
    }
    m_identified_type = FEEDBACK_NONE_IDENTIFIED;
    m_sfa_monitor_count = 0;
    ClearHardwareFaults();
    // The adapter stays while it serves the selected type or the search
    // tries its types; otherwise it goes once no channel user holds it.
    if (IsDriveInterfaceSelected() && !m_sfa_scan) {
        ReleaseUnusedSfa();
    }
}

void CPositionFeedback::ReleaseUnusedSfa()
{
    if (m_adapter != nullptr && m_sfa_users == 0) {
        m_adapter->Release();
    }
    m_sfa_monitor_count = 0;
}

bool CPositionFeedback::InitializeDevice(std::int16_t type)
{
    SelectCurrentLoopInputs(m_id.Get(), type);
    // Without an FPGA module there is nothing to tell the none device.
    const bool result = m_device == &m_plain_none || m_device->Initialize();
    if (result && m_hardware.axes != nullptr) {
        for (std::uint8_t number = 1; number <= m_hardware.axes->GetAxisCount(); ++number) {
            CAxis* axis = m_hardware.axes->GetAxis(CId(number));
            if (axis != nullptr && axis->GetIlFeedback() == this) {
                axis->GetControl().GetCurrentRegulator().ApplyCommutation();
            }
        }
    }
    return result;
}

void CPositionFeedback::ReapplyCalibration(std::int16_t type)
{
    if (IsAnalogSignalType(type)) {
        (void)m_device->SetTrackingCalibration(m_tracking_calibration_test != 0);
    }
    if (IsSinCosCalibrationType(type)) {
        (void)m_device->SetCalibrationThreshold(m_user_parameters.GetSinCosCalThreshold(), 0);
    }
    if (IsResolverType(type)) {
        (void)m_device->SetCalibrationThreshold(m_user_parameters.GetResolverCalThreshold(),
                                                m_user_parameters.GetResolverPoles());
    }
}

void CPositionFeedback::ReapplyMonitorSources()
{
    const bool served = m_adapter != nullptr && m_identified_type >= FEEDBACK_SFA_FIRST &&
                        (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA);
    if (!served) {
        return;
    }
    const std::uint8_t count = std::min<std::uint8_t>(m_sfa_monitor_count, MONITOR_COUNT);
    for (std::uint8_t index = 0; index < count; ++index) {
        if (SetMonitorSource(index, m_monitor_sources[index]) != STATUS_SUCCESS) {
            VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Warning, "Failed selecting monitor %d source %d for FB%d",
                    static_cast<int>(index), static_cast<int>(m_monitor_sources[index]), static_cast<int>(m_id.Get()));
        }
    }
}

void CPositionFeedback::WriteHallMap()
{
    if (m_hardware.fpga == nullptr) {
        return;
    }
    (void)m_hardware.fpga->SetHallMapNibble2(m_hall_map_selectors[0]);
    (void)m_hardware.fpga->SetHallMapNibble1(m_hall_map_selectors[1]);
    (void)m_hardware.fpga->SetHallMapNibble0(m_hall_map_selectors[2]);
}

EStatus CPositionFeedback::SetUpSfa()
{
    if (m_adapter == nullptr) {
        return STATUS_NO_SFA;
    }
    const CSmartFeedbackAdapter::SFeedbackResources resources = m_adapter->GetFeedbackResources();
    m_active_fpga = &resources.module;
    m_active_faults = &resources.faults;
    m_active_warnings = &resources.warnings;
    m_active_record = resources.record;
    m_position = 0;
    const EStatus status = m_adapter->Initialize();
    if (status != STATUS_SUCCESS) {
        // An adapter that does not come up serves nothing: the channel reads
        // its own interface again.
        SelectOwnInterface();
        return status;
    }
    // The channel's own module now hands the feedback to the adapter.
    if (m_hardware.fpga != nullptr) {
        m_hardware.fpga->SetAdapterAttached(m_adapter->GetFpgaVersion() < SFA_FEATURE_VERSION);
    }
    m_sfa_monitor_count = m_adapter->GetMonitorCount();
    // The adapter's connector sets its pins up for the feedback again.
    if (CX41Connector* connector = m_adapter->GetConnector()) {
        for (CDigitalIo* dio : connector->GetDios()) {
            (void)connector->ConfigureDio(*dio);
        }
    }
    return STATUS_SUCCESS;
}

bool CPositionFeedback::IsSupportedBySfa(std::int16_t type) const
{
    if (m_adapter == nullptr || type < FEEDBACK_SFA_FIRST) {
        return false;
    }
    const CFeedbackCfgGroup& group = m_adapter->GetEdsParams().Factory().Feedback();
    const auto bit = static_cast<unsigned>(type - FEEDBACK_SFA_FIRST);
    if (group.GetCount() == 0 || bit >= 64) {
        return false;
    }
    return (group.GetRecord(0).TypesSupported >> bit & 1U) != 0;
}

void CPositionFeedback::OnSfaNotification(std::uint8_t notification)
{
    const bool served = m_adapter != nullptr && m_identified_type >= FEEDBACK_SFA_FIRST &&
                        (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA);
    if (!served) {
        return;
    }
    if (notification == CSmartFeedbackAdapter::OperationalImage) {
        Identify();
    } else if (notification == CSmartFeedbackAdapter::ImageDownloaded && m_hardware.axes != nullptr) {
        m_hardware.axes->RestoreHomingOffsets(this);
    }
}

EStatus CPositionFeedback::AcquireSfa()
{
    const EStatus status = SetUpSfa();
    ++m_sfa_users;
    return status;
}

void CPositionFeedback::ReleaseSfa()
{
    if (m_sfa_users > 0) {
        --m_sfa_users;
    }
    ReleaseUnusedSfa();
}

FlashDataStorage* CPositionFeedback::DataStore() const
{
    return m_hardware.hw != nullptr ? m_hardware.hw->GetDataStorage() : nullptr;
}

EStatus CPositionFeedback::InitializePosition()
{
    std::uint64_t position = 0;
    if (CFpgaFeedback* fpga = m_active_fpga) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        EStatus status = fpga->ReadRegister32(REG_POSITION_LOW, low);
        if (status == STATUS_SUCCESS) {
            status = fpga->ReadRegister32(REG_POSITION_HIGH, high);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        position = (static_cast<std::uint64_t>(high) << 32U) | low;
    }
    m_initial_fpga_position = position;
    const bool rotary = m_user_parameters.GetMechType().Value() != CFeedbackUserParameters::LINEAR;
    const std::uint8_t multiturn_bits = m_device->GetMultiturnBits();
    if (m_user_parameters.GetStoreMultiturnEnable() && rotary) {
        // A store that answers no value leaves the channel's own copy.
        std::uint32_t stored_multiturn = m_stored_multiturn;
        std::uint8_t stored_singleturn = m_stored_singleturn;
        if (const FlashDataStorage* store = DataStore()) {
            const CExpected<FlashDataStorage::SStoredMultiturn> stored = store->ReadStoredMultiturn(m_id.Get());
            if (stored.HasValue()) {
                stored_multiturn = stored.Value().multiturn;
                stored_singleturn = stored.Value().singleturn;
            }
        }
        position = static_cast<std::uint64_t>(RestoreMultiturn(static_cast<std::int64_t>(position), stored_multiturn,
                                                               stored_singleturn, multiturn_bits));
        FlashDataStorage* store = DataStore();
        if ((m_software_faults & FAULT_MULTITURN_RESTORE) != 0 && store != nullptr) {
            store->WriteStoredMultiturn(m_id.Get(), m_stored_multiturn, m_stored_singleturn);
        }
    } else if (m_user_parameters.GetInitSigned() && rotary && multiturn_bits < 32) {
        // Sign-extended from the encoder's 32 + m bits.
        const unsigned shift = 32U - multiturn_bits;
        position = static_cast<std::uint64_t>(static_cast<std::int64_t>(position << shift) >> shift);
    }
    m_position = static_cast<std::int64_t>(position);
    m_last_raw_low = static_cast<std::uint32_t>(position);
    return STATUS_SUCCESS;
}

void CPositionFeedback::CheckStoreMultiturn()
{
    if (m_state != STATE_IDENTIFIED && m_state != STATE_NO_MOTOR_DATA) {
        return;
    }
    if (m_user_parameters.GetStoreMultiturnEnable()) {
        if (!IsAbsoluteFeedbackType(m_identified_type)) {
            m_software_faults |= FAULT_STORE_MULTITURN_TYPE;
        }
        const auto position = static_cast<std::uint64_t>(m_position);
        m_stored_multiturn = static_cast<std::uint32_t>(position >> 32U);
        m_stored_singleturn = static_cast<std::uint8_t>(position >> 24U);
    } else {
        m_stored_multiturn = 0;
        m_stored_singleturn = 0;
    }
    if (FlashDataStorage* store = DataStore()) {
        store->WriteStoredMultiturn(m_id.Get(), m_stored_multiturn, m_stored_singleturn);
    }
}

EStatus CPositionFeedback::SetStoreMultiturnEnable(bool on)
{
    if (IsUsedByEnabledAxis()) {
        // A refused switch-off leaves the fault bits and the stored values.
        return CmdStatus::AxisEnabled;
    }
    m_user_parameters.SetStoreMultiturnEnable(on);
    if (!on) {
        m_software_faults &= ~(FAULT_MULTITURN_RESTORE | FAULT_STORE_MULTITURN_TYPE);
        if (IsDriveOperational()) {
            m_stored_multiturn = 0;
            m_stored_singleturn = 0;
            if (FlashDataStorage* store = DataStore()) {
                store->WriteStoredMultiturn(m_id.Get(), 0, 0);
            }
        }
    }
    return STATUS_SUCCESS;
}

void CPositionFeedback::ClearHardwareFaults()
{
    if (m_hardware.hw != nullptr) {
        m_hardware.hw->GetGeneralPurposeFake().Write32(CFpgaFaults::FEEDBACK_FAULT_REGISTER_1 + 4U * (m_id.Get() - 1U), 0xFFFFFFFFU);
    }
    // The adapter's soft faults belong to the channel while it serves the
    // selected type or the search tries its types.
    if (!IsDriveInterfaceSelected() || (m_adapter != nullptr && m_sfa_scan)) {
        (void)m_adapter->ClearSoftFaults();
    }
}

void CPositionFeedback::GetMotorTemperature(std::int32_t& value, bool& valid, bool& supported)
{
    std::uint32_t reading = 0;
    bool device_valid = false;
    bool device_supported = false;
    m_device->ReadMotorTemperature(reading, device_valid, device_supported);
    if (device_supported) {
        value = static_cast<std::int32_t>(reading);
        valid = device_valid;
        supported = true;
        return;
    }
    value = 0;
    const SFeedbackConfig* description = m_hardware.hw != nullptr ? m_hardware.hw->GetSystemInfo().FindFeedback(m_id.Get()) : nullptr;
    if (description == nullptr) {
        return;
    }
    const std::uint8_t circuit = description->CircuitType;
    if (circuit == 2 || circuit == 6 || circuit == 7) {
        // The drive's own motor-temperature input (X23) measures this sensor.
        value = static_cast<std::int32_t>(m_hardware.hw->m_x23_resistance);
        valid = m_hardware.hw->m_x23_resistance_valid != 0;
        return;
    }
    if (circuit != TEMPERATURE_SENSOR_ON_SFA) {
        return;
    }
    // The sensor on the adapter counts only while the adapter serves this
    // channel or a channel user holds it, and is read only from a running
    // adapter that is not about to replace its image.
    const bool adapter_in_use = m_adapter != nullptr &&
                                ((m_identified_type >= FEEDBACK_SFA_FIRST &&
                                  (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA)) ||
                                 m_sfa_users > 0);
    if (!adapter_in_use) {
        return;
    }
    valid = false;
    // The channel takes the sensor as a 16-bit value; near full scale the
    // conversion answers -1 (open circuit), which is not a valid reading.
    std::uint16_t sensor = 0;
    if (m_adapter->IsInitialized() && !m_adapter->IsDownloadOnInit() &&
        m_adapter->ReadMotorTempSensor(sensor) == STATUS_SUCCESS) {
        value = static_cast<std::int32_t>(CSmartFeedbackAdapter::ResistanceFromReading(sensor));
        valid = value != -1;
    }
}

void CPositionFeedback::SelectCurrentLoopInputs(std::uint16_t axis, std::int16_t type)
{
    if ((axis != 1 && axis != 2) || m_hardware.hw == nullptr || axis > CHwInterface::POWER_STAGE_COUNT) {
        return;
    }
    // The ideal feedback feeds its own axis's current loop from the simulation.
    bool alternate = false;
    if (type == FEEDBACK_IDEAL && m_id.Get() == axis && m_hardware.axes != nullptr &&
        axis - 1U < m_hardware.axes->GetAxisCount()) {
        const CAxis* owner = m_hardware.axes->GetAxis(CId(axis));
        const IPositionFeedback* own = owner != nullptr ? owner->GetIlFeedback() : nullptr;
        alternate = own != nullptr && own->GetNumber() == axis;
    }
    m_hardware.hw->GetCurrentLoop(static_cast<std::uint16_t>(axis - 1U)).SelectInputSet(alternate);
}

std::uint8_t CPositionFeedback::GetDeviceState() const
{
    if (!IsDeviceIdentified()) {
        return 0;
    }
    return m_device->RequiresWakeAndShake() ? 1 : 2;
}

bool CPositionFeedback::IsAbsolute() const
{
    return IsDeviceIdentified() && IsAbsoluteFeedbackType(m_identified_type);
}

bool CPositionFeedback::IsAbsoluteMultiturn() const
{
    return IsAbsolute() && m_device->GetMultiturnBits() > 0;
}

bool CPositionFeedback::IsLinearMotor() const
{
    return m_user_parameters.GetMechType().Value() == CFeedbackUserParameters::LINEAR;
}

bool CPositionFeedback::HasMotorMemory() const
{
    return dynamic_cast<const CMemoryFeedback*>(m_device) != nullptr;
}

bool CPositionFeedback::IsModelFeedback() const
{
    return IsModelFeedbackType(m_identified_type);
}

void CPositionFeedback::RunHallSequenceCheck(std::uint16_t axis, std::uint16_t offset)
{
    CAxis* owner = m_hardware.axes->GetAxis(CId(axis));
    if (owner == nullptr) {
        return;
    }
    const std::uint16_t angle = owner->GetControl().GetCurrentRegulator().GetCommutation().ReadCommutationAngle();
    std::uint32_t bits = 0;
    std::uint32_t map = 0;
    if (m_hardware.fpga->ReadRegister32(REG_HALL_BITS, bits) != STATUS_SUCCESS ||
        m_hardware.fpga->ReadRegister32(CFpgaFeedback::REG_HALL_MAP, map) != STATUS_SUCCESS) {
        return;
    }
    m_last_hall_bits = bits;
    m_last_hall_map = map;
    std::uint8_t state = static_cast<std::uint8_t>(bits & 0x7U);
    if (CFpgaFeedback::MapHallState(map, state) != STATUS_SUCCESS) {
        return;
    }
    if (!m_hall_first_check_done) {
        m_hall_first_check_done = true;
        return;
    }
    EvaluateHallState(state, angle, offset);
}

bool CPositionFeedback::IsDeviceIdentified() const
{
    return (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA) &&
           m_identified_type != FEEDBACK_NONE_IDENTIFIED && m_identified_type != FEEDBACK_NO_ENCODER;
}

void CPositionFeedback::SetConnectorActive(bool active)
{
    m_connector_active = active;
    if (!IsUsable()) {
        SelectNoDevice();
        m_software_faults |= FAULT_SET_TYPE;
        m_state = STATE_FAILED;
    }
}

bool CPositionFeedback::IsUsable() const
{
    return m_connector_active || m_user_parameters.GetFeedbackType() == FEEDBACK_NO_ENCODER;
}

std::int32_t CPositionFeedback::GetEncoderTemperature() const
{
    return m_device->GetEncoderTemperature();
}

// Runs in the high-priority 500 ms list: only a channel whose monitoring is
// enabled asks its device for a new reading.
void CPositionFeedback::MeasureEncoderTemperature()
{
    if (m_temperature_enabled) {
        m_device->MeasureEncoderTemperature();
    }
}

bool CPositionFeedback::IsEncoderTemperatureIdle() const
{
    return m_device->IsEncoderTemperatureIdle();
}

bool CPositionFeedback::IsEncoderTemperatureReady() const
{
    return m_device->IsEncoderTemperatureReady();
}

bool CPositionFeedback::HasEncoderTemperature() const
{
    return m_device->HasEncoderTemperature();
}

std::string CPositionFeedback::GetConnectorModeKeyword() const
{
    return std::string("X").append(std::to_string(m_connector)).append(".MODE");
}

void CPositionFeedback::AttachReset(FeedbackResetNotifier::SRegistration* registration)
{
    m_reset_notifier.Attach(registration);
}

void CPositionFeedback::DetachReset(FeedbackResetNotifier::SRegistration* registration)
{
    m_reset_notifier.Detach(registration);
}

void CPositionFeedback::SetMechanics(std::uint8_t mechanical_type)
{
    (void)m_user_parameters.SetMechType(static_cast<CFeedbackUserParameters::MechType>(mechanical_type));
}

EStatus CPositionFeedback::WriteMechType(CFeedbackUserParameters::MechType type)
{
    if (!NvParameters::IsNoLoadOrSaveRunning()) {
        m_loaded_mech_type = type;
    }
    return m_user_parameters.SetMechType(type);
}

void CPositionFeedback::OnParameterLoad(std::uint8_t stage)
{
    switch (static_cast<NvParameters::NotificationType>(stage)) {
    case NvParameters::LoadStarted:
        m_loading_parameters = true;
        m_loaded_mech_type.reset();
        break;
    case NvParameters::ResetFinished:
        // The reset's defaults are no restored values.
        m_loaded_mech_type.reset();
        break;
    case NvParameters::LoadFinished:
        m_loading_parameters = false;
        TakeLoadedMechType();
        break;
    default: break;
    }
}

void CPositionFeedback::OnParameterLoadEnded()
{
    // An NV load takes it at its LoadFinished, after the axes.
    if (!m_loading_parameters) {
        TakeLoadedMechType();
    }
}

void CPositionFeedback::TakeLoadedMechType()
{
    if (m_loaded_mech_type.has_value() &&
        m_user_parameters.GetMechType().Value() != static_cast<std::uint8_t>(*m_loaded_mech_type)) {
        (void)m_user_parameters.SetMechType(*m_loaded_mech_type);
    }
    m_loaded_mech_type.reset();
}

bool CPositionFeedback::ClearFeedbackFaults(bool used_by_axis)
{
    bool result = false;
    if (m_device != m_none_device) {
        result = m_device->ClearFaults();
        // A gantry running on a channel that faulted must be homed again.
        if (used_by_axis && m_hardware.tessaform != nullptr) {
            m_hardware.tessaform->GetGantryControl().RequireHomingAgain();
        }
    }
    if ((m_software_faults & FAULT_MOTOR_DATA) != 0) {
        m_software_faults &= ~FAULT_MOTOR_DATA;
        Identify();
        return false;
    }
    if (!result) {
        Identify();
    }
    return result;
}

std::int64_t CPositionFeedback::RestoreMultiturn(std::int64_t position, std::uint32_t stored_multiturn,
                                                 std::uint8_t stored_singleturn, std::uint8_t multiturn_bits)
{
    const auto unsigned_position = static_cast<std::uint64_t>(position);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Stored multiturn: %08X", stored_multiturn);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Stored singleturn: %08X", static_cast<unsigned>(stored_singleturn));
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Signed position: %0#16" PRIX64, unsigned_position);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Unsigned position: %0#16" PRIX64, unsigned_position);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Number of feedback multiturn bits: %d", multiturn_bits);

    // No multi-turn bits give an empty mask (no shift by 32).
    const std::uint32_t mask =
        multiturn_bits == 0 ? 0U : (multiturn_bits >= 32 ? 0xFFFFFFFFU : 0xFFFFFFFFU >> (32U - multiturn_bits));
    // A store-bits setting above 31 compares every bit rather than shifting
    // by a negative count.
    const int store_bits = m_user_parameters.GetStoreMultiturnBits();
    const unsigned skipped = store_bits >= 31 ? 0U : static_cast<unsigned>(31 - store_bits);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Single turn bits not compared: %u", skipped);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Feedback (shifted 1 bit at a time) position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(position >> skipped));
    const auto feedback = static_cast<std::int64_t>(unsigned_position >> skipped);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Feedback position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(feedback));
    const auto stored_word = (static_cast<std::uint64_t>(stored_multiturn & mask) << 32U) +
                             (static_cast<std::uint64_t>(stored_singleturn) << 24U);
    const std::int64_t stored = static_cast<std::int64_t>(stored_word) >> skipped;
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "FRAM position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(stored));

    if (stored >= feedback - 1 && stored <= feedback + 1) {
        const auto high = static_cast<std::uint32_t>(unsigned_position >> 32U);
        const std::uint64_t restored_high = (stored_multiturn & ~mask) | high;
        return static_cast<std::int64_t>((restored_high << 32U) | (unsigned_position & 0xFFFFFFFFU));
    }
    m_stored_multiturn = static_cast<std::uint32_t>(unsigned_position >> 32U);
    m_stored_singleturn = static_cast<std::uint8_t>(unsigned_position >> 24U);
    VRX_LOG(CPositionFeedback::SOURCE_PATH, Log::Thread, Log::Info, "Failed to restore multiturn feedback fault.");
    m_software_faults |= FAULT_MULTITURN_RESTORE;
    return position;
}

void CPositionFeedback::EvaluateHallState(std::uint8_t state, std::uint16_t angle, std::uint16_t offset)
{
    // Centre angle of each Hall state, 65536 counts per electrical turn.
    static constexpr std::array<std::uint16_t, 6> CENTRES{0x3FFF, 0xEAA7, 0x1555, 0x9553, 0x6AA9, 0xBFFD};
    static constexpr std::uint16_t HALF_SECTOR = 5461;
    if (state < 1 || state > CENTRES.size()) {
        return;
    }
    const auto centre = static_cast<std::uint16_t>(CENTRES[state - 1U] + offset);
    const auto half_width = static_cast<std::uint16_t>(HALF_SECTOR + m_hall_window_allowed_error);
    const auto low = static_cast<std::uint16_t>(centre - half_width);
    const auto high = static_cast<std::uint16_t>(centre + half_width);
    const bool inside = low <= high ? (angle >= low && angle <= high) : (angle >= low || angle <= high);
    m_hall_results[state - 1U] = inside;
    int misses = 0;
    for (const bool result : m_hall_results) {
        misses += result ? 0 : 1;
    }
    m_hall_sequence_fault = misses >= 2;
}
