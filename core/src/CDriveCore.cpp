#include "CDriveCore.h"

#include "CAnalogIoManager.h"
#include "CDigitalIoManager.h"

#include "CFlashDriver.h"
#include "CPositionFeedback.h"
#include "CPositionFeedback_Commands.h"
#include "CPwmFrequencyControl.h"

#include "AssertException.h"
#include "CAxis.h"
#include "CCheckBlockedStatusFunction.h"
#include "CFeedbackCfgGroup.h"
#include "CFpgaCyclicFake.h"
#include "CFieldbus.h"
#include "Feedback/CUniFeedbackNone.h"
#include "Feedback/FeedbackType.h"
#include "CCommandList.h"
#include "CExternalModuleMaster.h"
#include "CFpga.h"
#include "CFpgaFaults.h"
#include "CCommandState.h"
#include "CElectronicGearing.h"
#include "CMotion.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFeedback.h"
#include "CImageLoader.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CLogPublisher.h"
#include "CIpDiscovery.h"
#include "CTcpIp.h"
#include "CLegacyFeedbackConnector.h"
#include "CX22Connector.h"
#include "CX41Connector.h"
#include "CReadOnlyCommand.h"
#include "CService.h"
#include "DriveOperational.h"
#include "NvParameterActivity.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "CImageLoader.h"
#include "CImageUploader.h"
#include "Safety/CSafetyImageReader.h"
#include "Log.h"
#include "Safety/CSafetyImageWriter.h"
#include "TfLoader.h"
#include "CCommutation.h"
#include "CPowerBoard.h"
#include "CCurrentLoopCfgUpdateableGroup.h"
#include "Display/CNullDisplay.h"
#include "ProcessorPins.h"
#include "CControlFactoryParams.h"
#include <algorithm>

namespace {
// The board type of the central power supply, which has no capture channels.
}  // namespace

CDriveCore::CDriveCore() : m_supervision(std::make_unique<CSupervision>()) {}

CDriveCore::~CDriveCore()
{
    // No keyword may reach an axis while it goes.
    Shutdown();
    // The supervision goes first; nothing of the teardown below reaches it.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->SetSupervision(nullptr);
    }
    m_supervision.reset();
    ReleaseSafetyImageWriter();
    // The adapters' writers leave the image loader before they go.
    for (const auto& writer : m_adapter_image_writers) {
        GetImageLoader().RemoveWriter(*writer);
    }
    GetHwInterface().ClearAdapters();
    NvParameters::SetLoadEndedListener(nullptr);
    if (NvParameters::CManager* nv = GetNvManager()) {
        for (NvObserver* observer : m_nv_observers) {
            nv->RemoveObserver(observer);
            delete observer;
        }
    }
    m_nv_observers.clear();
    m_feedback_manager.Reset();
}

void CDriveCore::ReleaseSafetyImageWriter()
{
    if (m_safety_image_writer != nullptr) {
        GetImageLoader().RemoveWriter(*m_safety_image_writer);
        m_safety_image_writer = nullptr;
    }
    if (m_safety_image_reader != nullptr) {
        GetImageUploader().RemoveReader(*m_safety_image_reader);
        m_safety_image_reader = nullptr;
    }
}

void CDriveCore::BuildSystemObjects()
{
    // 1. The smart feedback adapters with their module masters and writers.
    InitializeSmartFeedbackAdapter();
    // 2. The core's own system objects.
    CCore::BuildSystemObjects();
    CHwInterface& hw = GetHwInterface();
    NvParameters::CManager& nv = *GetNvManager();

    // 3. The guards of the base services: no IP reset, power-board flash
    // maintenance or parameter reset while an axis is enabled (each runs on
    // the thread of the guarded operation).
    GetTcpIp()->SetResetCheck([this] {
        return m_axis_manager.IsAnyAxisEnabled() ? CmdStatus::ResetIpWhileEnabled : EStatus{STATUS_SUCCESS};
    });
    hw.GetPowerBoard().SetFlashAccessCheck(
        [this] { return m_axis_manager.IsAnyAxisEnabled() ? CmdStatus::AxisEnabled : EStatus{STATUS_SUCCESS}; });
    nv.SetPreResetHook([this] { return m_axis_manager.CheckBeforeParameterLoad(); });

    // 4. The line-up node.
    m_line_up_node.Wire(GetLldp(), GetTcpIp(), &m_axis_manager);
    m_line_up_node.UpdateFromEDS(hw.GetSystemInfo(), GetCommandHandler());

    // 5. The block models: the feedbacks and axes get the block-model drive.
    (void)LoadModel(hw.GetSystemInfo().GetAxisCount());

    // 6. One position feedback per entry of the board's feedback description.
    BuildPositionFeedbacks();

    // 7. The axes.
    CreateAxes();

    // 8. The supervision, then the axes registered with the feedback manager.
    m_supervised_axes = std::make_unique<CSupervisedAxes>(m_axis_manager);
    m_supervision->Build(hw, *m_supervised_axes, GetUserManager());
    m_supervision->GetBusVoltage().SetBusVoltageSource(&m_bus_voltage);
    RegisterAxes();

    // 9. The feedbacks registered and the default ones connected; the
    // adapters' connectors.
    RegisterFeedbacks();

    // 10. The safety card.
    CreateSafetySystem();

    // 11. The emulated encoder outputs.
    InitializeEEO();

    // 12. The compare channels; a feedback's reconfiguration re-applies
    // their sources (runs on the thread that changes the feedback's
    // parameters).
    m_compare.Initialize(hw.GetGeneralPurposeFake(), &hw.GetCyclic(), hw.GetSystemInfo().GetCompareCount(),
                         m_feedback_manager);
    m_feedback_manager.SetCompare(&m_compare);
    if (STimingStatistics* cyclic = GetTimingStatistics()) {
        cyclic->compare = m_compare.GetDataTable();
    }
    for (const auto& feedback : m_feedback_channels) {
        auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
            [this](std::uint64_t mask) { m_compare.OnFeedbackChanged(mask); });
        if (!feedback->GetUserParameters().AttachObserver(observer)) {
            delete observer;
        }
    }
    // A reset disarms every compare setpoint and capture channel, as at
    // start; a load ends with the auto-arm setpoints it wrote armed as their
    // settings allow, whatever the order in which it restored them.
    auto* compare_observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
        [this](NvParameters::NotificationType value) {
            if (value == NvParameters::ResetFinished) {
                m_compare.OnParametersReset();
                m_capture.OnParametersReset();
            }
        });
    if (nv.AppendObserver(compare_observer)) {
        m_nv_observers.push_back(compare_observer);
    } else {
        delete compare_observer;
    }
    // Any load, a card file's too, ends with the feedbacks' mechanics its
    // lines wrote last.
    NvParameters::SetLoadEndedListener([this] {
        m_compare.OnParameterLoadEnded();
        m_feedback_manager.OnParameterLoadEnded();
    });
    // Each axis gets the compare object; its enable-state link joins the
    // drive's list of enable states.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis* axis = m_axis_manager.GetAxis(CId(number));
        axis->SetCompare(&m_compare);
        m_enable_states.push_back(axis->GetEnableStateLink());
    }

    // 13. The capture channels.
    InitializeCapture();

    // 14. The connectors that a digital I/O or feedback record of the board
    // names: 23, 55 and 56 serve a feedback at first, 22 starts with its
    // pins free for digital I/O.
    const CEEOCfgGroup& connector_list = hw.GetSystemInfo().GetControlFactoryParams().Eeo();
    const auto listed = [&hw](std::uint8_t number) { return hw.GetSystemInfo().IsConnectorUsed(number); };
    for (const std::uint8_t number : {std::uint8_t{23}, std::uint8_t{55}, std::uint8_t{56}}) {
        if (listed(number)) {
            m_connectors.push_back(std::make_unique<CLegacyFeedbackConnector>(
                m_feedback_manager, *GetDigitalIoManager(), number, connector_list));
        }
    }
    if (listed(CX22Connector::NUMBER)) {
        m_connectors.push_back(std::make_unique<CX22Connector>(m_feedback_manager, *GetDigitalIoManager()));
    }

    // 15. The brake outputs, once the axes and the safety system exist.
    m_brakes.SetAxisManager(&m_axis_manager);
    if (GetSafetySystem() != nullptr) {
        (void)m_brakes.SetBrakeCount(hw.GetSystemInfo().GetBrakeCount(), &hw, GetSafetySystem());
    }

    // 16. The IP-discovery identity.
    SetIpDiscovery(std::make_unique<CIpDiscovery>(*GetTcpIp(), GetSocketProvider()));

    // 17. The display: none on this drive.
    SetDisplay(std::make_unique<Display::CNullDisplay>());
}

void CDriveCore::BuildPositionFeedbacks()
{
    CHwInterface& hw = GetHwInterface();
    // One FPGA feedback module per module the FPGA description counts.
    const std::uint8_t module_count = hw.GetSystemInfo().GetControlFpgaParams().GetFeedbackCount();
    for (std::uint16_t index = 0; index < module_count; ++index) {
        (void)hw.AddFeedbackModule(CIndex(index));
    }
    STimingStatistics* cyclic = GetTimingStatistics();
    if (cyclic != nullptr) {
        cyclic->feedbacks.reserve(hw.GetSystemInfo().GetControlFactoryParams().Feedback().GetCount());
    }
    for (const SFeedbackConfig& record : hw.GetSystemInfo().GetControlFactoryParams().Feedback()) {
        // -1, the board's types for the channel, and the adapter types on
        // channels that can host a smart feedback adapter.
        const std::vector<std::int16_t> types = hw.GetSystemInfo().GetSupportedFeedbackTypes(record.Id.Get());
        const CPositionFeedback::SHardware hardware{&hw.GetFeedbackModule(record.Id), &hw, &m_axis_manager,
                                                    &m_tessaform};
        m_feedback_channels.push_back(
            std::make_unique<CPositionFeedback>(record.Id, record.ConnectorId, types, hardware));
        CPositionFeedback::SKeywordServices services;
        services.cyclic = &hw.GetCyclic();
        services.gantry = &m_tessaform.GetGantryControl();
        m_feedback_channels.back()->SetKeywordServices(services);
        if (cyclic != nullptr) {
            cyclic->feedbacks.push_back(m_feedback_channels.back().get());
        }
    }
    BindAdapters();
}

void CDriveCore::CreateAxes()
{
    CHwInterface& hw = GetHwInterface();
    m_axis_manager.CreateAxes(hw.GetSystemInfo().GetAxisCount(), hw, m_tessaform, *GetService(),
                              GetPooledMemoryResource());
    m_axis_manager.SetJobQueue(&GetCommandHandler());
    // A firmware download only while no axis is enabled.
    m_axis_manager.Add(GetCommandHandler());
    m_axis_manager.SetUpGantryPair();
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->SetCommandHandler(&GetCommandHandler());
    }
    m_axis_manager.SetTessaformDrive(&m_tessaform);
    if (STimingStatistics* cyclic = GetTimingStatistics()) {
        cyclic->axes.reserve(m_axis_manager.GetAxisCount());
    }
    if (CDigitalIoManager* digital_io = GetDigitalIoManager()) {
        m_io_connection.Attach(*digital_io, m_axis_manager);
    }
}

void CDriveCore::RegisterAxes()
{
    NvParameters::CManager& nv = *GetNvManager();
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        m_feedback_manager.RegisterAxis(axis);
        if (STimingStatistics* cyclic = GetTimingStatistics()) {
            cyclic->axes.push_back(&axis);
        }
        auto* observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
            [&axis](NvParameters::NotificationType value) { axis.OnNvNotification(static_cast<std::uint8_t>(value)); });
        if (nv.AppendObserver(observer)) {
            m_nv_observers.push_back(observer);
        } else {
            delete observer;
        }
        if (CFieldbus* fieldbus = GetFieldbus()) {
            axis.SetFieldbus(fieldbus);
            (void)fieldbus->AttachTo(axis.GetCommandStateNotifier());
        }
        if (CAnalogIoManager* analog = GetAnalogIoManager()) {
            axis.GetControl().SetAnalogInputs(&analog->GetInputs());
        }
        // New faults go to the fault history.
        axis.GetFaultHandler().AttachWriter(GetFaultWriter());
        // The permanent-magnet strategies cap their overspeed at the bus voltage.
        axis.GetMotorControl().SetBusVoltageSource(&m_bus_voltage);
        axis.SetSupervision(m_supervision.get());
        // Cleared faults withdraw the inrush control's open request of a
        // power loss. Runs on the thread that clears the axis's faults.
        axis.RegisterNotification([this](AxisNotification value, CId) {
            if (value == AxisNotification::FaultsCleared && m_supervision->IsBuilt()) {
                m_supervision->GetInRush().SetPowerLossOpenRequest(false);
            }
        });
    }
    // The channels take each stage of a parameter load after the axes: a
    // load ends with what its files restored into them.
    auto* feedback_observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
        [this](NvParameters::NotificationType value) {
            m_feedback_manager.OnParameterLoad(static_cast<std::uint8_t>(value));
        });
    if (nv.AppendObserver(feedback_observer)) {
        m_nv_observers.push_back(feedback_observer);
    } else {
        delete feedback_observer;
    }
}

void CDriveCore::RegisterFeedbacks()
{
    // The default connections below already reach the fieldbus.
    m_feedback_manager.SetFieldbus(GetFieldbus());
    for (const auto& feedback : m_feedback_channels) {
        m_feedback_manager.RegisterFeedback(*feedback);
    }
    m_feedback_manager.SetGantryControl(&m_tessaform.GetGantryControl());
    m_feedback_manager.ConnectDefaultFeedbacks(m_axis_manager.GetAxisCount());
    // The fieldbus hears of every new axis fault (runs on the thread that
    // reports the fault).
    if (CFieldbus* fieldbus = GetFieldbus()) {
        for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
            m_axis_manager.GetAxis(CId(number))
                ->GetFaultHandler()
                .GetNotifier()
                .RegisterNotification(fieldbus, &CFieldbus::OnAxisFault);
        }
    }
    // Each adapter's connector 41 over the feedback of its number.
    for (const auto& adapter : m_adapters) {
        for (const auto& channel : m_feedback_channels) {
            if (channel->GetNumber() == adapter->GetId()) {
                adapter->SetConnector(std::make_unique<CX41Connector>(
                    *channel, m_feedback_manager, adapter->GetDigitalIoManager(), adapter->GetEeoItem()));
            }
        }
    }
}

void CDriveCore::CreateSafetySystem()
{
    // The safety card; it reads input pin 1 for the axes. Its image writer
    // takes the safety module's package images (the card owns it; a card
    // built before goes, so its writer leaves the loader first).
    ReleaseSafetyImageWriter();
    // The card's safe stop decelerations take the axes' acceleration limits.
    Safety::SafetyAxisContext safety_axes{1};
    safety_axes.acceleration_limits = [this](std::uint16_t axis) -> std::shared_ptr<CCommandLimits> {
        if (axis == 0 || axis > m_axis_manager.GetAxisCount()) {
            return {};
        }
        return m_axis_manager.GetAxis(CId(axis))->GetAxisCommandData().GetLimits().GetAccelerationLimits();
    };
    // A safe motion monitor holds push button 1.
    safety_axes.push_button = &GetPushButton(1);
    // The card reads each axis's encoder record: that of the feedback the
    // axis's current loop uses.
    Safety::CSafetySystem::Settings feedback_records;
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        const IPositionFeedback* feedback = m_axis_manager.GetAxis(CId(number))->GetIlFeedback();
        for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
            if (feedback != nullptr && channel->GetNumber() == feedback->GetNumber()) {
                feedback_records[number] = &channel->GetEncoderSafetyInfo();
            }
        }
    }
    Safety::CSafetySystem::Create(GetSafetySystemSlot(), GetHwInterface(), GetCommandList(), safety_axes,
                                  feedback_records);
    m_tessaform.SetSafetySystem(GetSafetySystem());
    if (GetSafetySystem() != nullptr && GetSafetySystem()->GetImageWriter() != nullptr) {
        m_safety_image_writer = GetSafetySystem()->GetImageWriter();
        GetImageLoader().AddWriter(*m_safety_image_writer);
    }
    // Its image reader serves the package upload, while the table has room.
    if (GetSafetySystem() != nullptr && GetSafetySystem()->GetImageReader() != nullptr &&
        GetImageUploader().AddReader(*GetSafetySystem()->GetImageReader())) {
        m_safety_image_reader = GetSafetySystem()->GetImageReader();
    }
    // A feedback channel that the card has hooks for calls them when it is
    // reset (the hooks answer every role the same way).
    for (const auto& feedback : m_feedback_channels) {
        FeedbackResetNotifier::IResetFunctions* hooks =
            GetSafetySystem() != nullptr ? GetSafetySystem()->GetFeedbackResetFunctions(feedback->GetNumber()) : nullptr;
        if (hooks != nullptr) {
            m_safety_feedback_registrations.push_back(std::make_unique<FeedbackResetNotifier::SRegistration>(
                FeedbackResetNotifier::SRegistration{hooks, FeedbackResetNotifier::SOURCE_POSITION_LOOP}));
            feedback->AttachReset(m_safety_feedback_registrations.back().get());
        }
    }
}

// Builds the model loader and loads the block models from flash: the
// action-table model of slot 0, then (only when it loaded) the factory loop
// models of the axes and the user models; the sequencer model is only looked
// for. False when the action-table model is missing or fails.
bool CDriveCore::LoadModel(std::uint8_t factory_models)
{
    // The old loader goes first: its destruction empties the block tag
    // table, which the new one fills.
    m_tf_loader.reset();
    m_tf_loader = std::make_unique<TfLoader>();
    m_tessaform.SetCommandList(&GetCommandList());
    m_tessaform.SetAxisManager(&m_axis_manager);
    m_tessaform.SetFeedbackManager(&m_feedback_manager);
    m_tessaform.SetDigitalIoManager(GetDigitalIoManager());
    m_tessaform.SetAnalogIoManager(GetAnalogIoManager());
    m_tessaform.SetSupervision(m_supervision.get());
    m_tessaform.SetHwInterface(&GetHwInterface());
    m_tessaform.SetFieldbusKind(GetHwInterface().GetSystemInfo().GetFieldbusType());
    m_tessaform.SetAxisCount(factory_models);
    // The block-model drive re-applies its observer settings after a
    // parameter load; runs on the thread that loads the parameters.
    auto* tf_observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
        [this](NvParameters::NotificationType value) {
            m_tessaform.OnNvParametersNotification(static_cast<std::uint8_t>(value));
        });
    if (GetNvManager() != nullptr && GetNvManager()->AppendObserver(tf_observer)) {
        m_nv_observers.push_back(tf_observer);
    } else {
        delete tf_observer;
    }
    m_tf_loader->SetUp(m_tessaform);
    VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "Total Tessaform Model Memory Available (bytes) [0x%x]",
            static_cast<unsigned>(TfLoader::ModelMemorySize));
    const char* action_file = TfLoader::SlotFileName(0);
    VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "Loading model [%s]", action_file);
    // A model comes from the firmware package when one is indexed, else
    // from the flash file system.
    CFlashDriver* flash = GetHwInterface().GetFlashDriver();
    const CPackageDirectory* package = GetHwInterface().GetPackageDirectory();
    const auto create = [flash, package](const char* name) {
        return flash != nullptr ? IFileFactory::CreateFile(package, *flash, name) : std::unique_ptr<IFile>{};
    };
    // Opens a slot's file to see whether it is there; the loader opens it again.
    const auto present = [](IFile& file) {
        if (file.Open(IFile::ModeRead, false) != STATUS_SUCCESS) {
            return false;
        }
        (void)file.Close(true);
        return true;
    };
    std::unique_ptr<IFile> file = create(action_file);
    if (!file) {
        return false;
    }
    if (!present(*file)) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "No Action_Table model in Flash Memory");
        return false;
    }
    const EStatus status = m_tf_loader->LoadModel(*file, 0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "LoadModel failed [%d]", status);
        return false;
    }
    // Loads a factory (1-4) or user (5-8) slot when its file is there; a
    // failed load marks the slot's model failed on axis indices 0 and 1.
    // False only when no file object results.
    const auto load_slot = [&](std::uint8_t slot, bool factory) {
        const char* name = TfLoader::SlotFileName(slot);
        file = create(name);
        if (!file) {
            return false;
        }
        if (!present(*file)) {
            return true;
        }
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "Loading Model [%s]", name);
        const EStatus result = m_tf_loader->LoadModel(*file, slot);
        if (result == STATUS_SUCCESS) {
            return true;
        }
        // A factory failure is logged before it is reported, a user failure after.
        if (factory) {
            VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Debug, "LoadModel [%s] failed [%d]", name, result);
        } else if (m_tessaform.Model(slot)) {
            m_tessaform.Model(slot)->m_active = 0;
        }
        for (const std::uint16_t axis_index : {0, 1}) {
            if (factory) {
                m_tessaform.ReportFactoryModelLoadFailure(slot, axis_index);
            } else {
                m_tessaform.ReportUserModelLoadFailure(slot, axis_index);
            }
        }
        if (!factory) {
            VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Debug, "LoadModel [%s] failed [%d]", name, result);
        }
        return true;
    };
    for (std::uint8_t slot = 1; slot <= 4 && slot - 1 < factory_models; ++slot) {
        if (!load_slot(slot, true)) {
            return false;
        }
    }
    if (!CHwInterface::IsStartupOverrideActive()) {
        for (std::uint8_t slot = 5; slot <= 8; ++slot) {
            if (!load_slot(slot, false)) {
                return false;
            }
        }
    }
    const char* sequencer_file = TfLoader::SlotFileName(9);
    VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "Loading model [%s]", sequencer_file);
    file = create(sequencer_file);
    if (!file) {
        return false;
    }
    if (present(*file)) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info,
                "Sequencer model present, but not being loaded - Feature not supported in this firmware");
    } else {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "No Sequencer model in Flash Memory");
    }
    return true;
}

void CDriveCore::BuildTables()
{
    const ActionTable::SResourceReferences references{
        &m_axis_manager, &m_feedback_manager, GetDigitalIoManager(), GetAnalogIoManager(),
        GetSafetySystem(), &GetHwInterface(), GetService()};
    const std::uint64_t time_base =
        static_cast<std::uint64_t>(GetRunTime().GetBootTime()) * CLogPublisher::NANOSECONDS_PER_SECOND;
    const auto loaded = [this](std::size_t slot) {
        const std::shared_ptr<Tessaform::CModel>& model = m_tessaform.Model(slot);
        return model != nullptr && model->m_loaded != 0 ? model : std::shared_ptr<Tessaform::CModel>{};
    };
    constexpr std::size_t ACTION_SLOT = 0;
    constexpr std::size_t SEQUENCER_SLOT = 9;

    m_action_table_resources = std::make_unique<ActionTable::CActionTableResources>(references);
    m_action_table = std::make_unique<ActionTable::CActionTable>(*m_action_table_resources, time_base);
    // The model comes from a flash file: one without a block triple for
    // every row leaves the table unlinked instead of ending the start.
    if (std::shared_ptr<Tessaform::CModel> model = loaded(ACTION_SLOT)) {
        if (model->m_built_block_count >= static_cast<std::int32_t>(3 * ActionTable::CTable::ROW_COUNT)) {
            m_action_table->LinkModel(std::move(model));
        } else {
            VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, TEXT_ACTION_MODEL_TOO_SMALL,
                    static_cast<int>(model->m_built_block_count));
        }
    }
    // Runs on the thread that clears an axis's warnings.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->RegisterNotification([this](AxisNotification value, CId axis) {
            m_action_table->OnAxisNotification(static_cast<std::uint8_t>(value), axis);
        });
    }

    m_sequencer_resources = std::make_unique<ActionTable::CSequencerResources>(references);
    m_sequencer = std::make_unique<ActionTable::CSequencer>(*m_sequencer_resources, time_base);
    ActionTable::CSequencer* sequencer = m_sequencer.get();
    m_sequencer_resources->SetBlockedCheck(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<ActionTable::CSequencer>>(
        sequencer, [](ActionTable::CSequencer* s) { return s->GetChangeBlockedStatus(); }));
    if (std::shared_ptr<Tessaform::CModel> model = loaded(SEQUENCER_SLOT)) {
        if (model->m_built_block_count >= static_cast<std::int32_t>(3 * ActionTable::CTable::ROW_COUNT)) {
            m_sequencer->LinkModel(std::move(model));
        } else {
            VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, TEXT_SEQUENCER_MODEL_TOO_SMALL,
                    static_cast<int>(model->m_built_block_count));
        }
    }
    m_tables_built = true;
}

void CDriveCore::InitializeSmartFeedbackAdapter()
{
    CHwInterface& hw = GetHwInterface();
    CSystemInfo& info = hw.GetSystemInfo();
    std::uint8_t count = info.GetControlFpgaParams().GetEmmCount();
    // An FPGA without external module masters (a drive started without its
    // descriptions) can host no adapter.
    if (count == 0) {
        return;
    }
    std::array<std::uint8_t, 2> connectors{};
    bool first_found = false;
    bool second_found = false;
    for (const SFeedbackConfig& record : info.GetControlFactoryParams().Feedback()) {
        if (record.Id.Get() == 1 && !first_found) {
            first_found = true;
            connectors[0] = record.ConnectorId;
        } else if (record.Id.Get() == 2 && !second_found) {
            second_found = true;
            connectors[1] = record.ConnectorId;
        }
    }
    if (!first_found || connectors[0] == 0) {
        throw CIdAssertException();
    }
    if (second_found) {
        VRX_ASSERT_AT(count == 2, DRIVE_CORE_PATH, 116);
        if (connectors[1] == 0) {
            throw CIdAssertException();
        }
    } else {
        count = 1;
    }
    CFpgaFaults& faults = *hw.GetFpgaFaults();
    // An adapter's link retries a busy or failed transfer longer than the
    // power board's.
    constexpr std::uint8_t ADAPTER_MAX_ERROR_RETRY = 16;
    for (std::uint16_t index = 0; index < count; ++index) {
        auto fpga_side = std::make_unique<CFpgaExternalModuleMaster>(
            static_cast<std::uint16_t>(index + 1), GetFpgaModuleOffset(index), hw.GetGeneralPurposeFake());
        auto master = std::make_unique<CExternalModuleMaster>(*fpga_side);
        master->GetServiceChannel().SetMaxErrorRetry(ADAPTER_MAX_ERROR_RETRY);
        auto adapter = std::make_unique<CSmartFeedbackAdapter>(*master, hw.GetGeneralPurposeFake(), hw.GetCyclic(),
                                                               faults, connectors[index]);
        // No firmware update of an adapter while an axis is enabled.
        adapter->SetPreDownloadCheck([this] {
            return m_axis_manager.IsAnyAxisEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
        });
        adapter->SetRawCommand([](CFpgaFeedback& module, CCommandRequest& request) {
            CUniFeedbackNone device(module);
            return FbxCmd::ExecuteOn(device, request);
        });
        auto writer = std::make_unique<CSfaImageWriter>(adapter->GetFlash(), *master);
        GetImageLoader().AddWriter(*writer);
        hw.AddExternalModuleMaster(std::move(fpga_side), std::move(master));
        hw.AddAdapter(*adapter);
        m_adapters.push_back(std::move(adapter));
        m_adapter_image_writers.push_back(std::move(writer));
    }
}

void CDriveCore::BindAdapters()
{
    constexpr std::int32_t LINE_NO_ADAPTER = 2214;
    constexpr std::int32_t LINE_ATTACH = 2218;
    for (const auto& channel : m_feedback_channels) {
        const std::size_t index = static_cast<std::size_t>(channel->GetNumber()) - 1U;
        if (index >= m_adapters.size()) {
            continue;
        }
        CSmartFeedbackAdapter* adapter = m_adapters[index].get();
        VRX_ASSERT_AT(adapter != nullptr, CPositionFeedback::SOURCE_PATH, LINE_NO_ADAPTER);
        channel->SetSmartFeedbackAdapter(adapter);
        // Runs on the thread that reconfigures the adapter.
        CPositionFeedback* feedback = channel.get();
        auto* observer = new CSmartFeedbackAdapter::SfaNotifier::CCustomisedObserverStdFunction(
            [feedback](CSmartFeedbackAdapter::SfaNotification value) { feedback->OnSfaNotification(value); });
        if (!adapter->GetNotifier().AppendObserver(observer)) {
            delete observer;
            VRX_FAIL_AT(CPositionFeedback::SOURCE_PATH, LINE_ATTACH);
        }
    }
}

EStatus CDriveCore::PrintAdapterInfo(CCharBuf& output)
{
    const std::vector<CSmartFeedbackAdapter*>& adapters = GetHwInterface().GetAdapters();
    for (std::size_t index = 0; index < adapters.size(); ++index) {
        CSmartFeedbackAdapter& adapter = *adapters[index];
        output << "\r\nSFA" << static_cast<std::uint32_t>(index + 1U) << "\r\n";
        if (adapter.IsLinkUp()) {
            (void)adapter.GetEdsParams().PrintInformation(output, adapter.IsInitialized(),
                                                          adapter.GetAvailableVersion());
        } else {
            output << "Not connected\r\n";
        }
    }
    return STATUS_SUCCESS;
}

void CDriveCore::InitializeEEO()
{
    m_eeo.CreateChannels(GetHwInterface(), m_axis_manager, m_feedback_manager, GetHwInterface().GetAdapters());
    // Runs on the thread that changes a feedback's parameters.
    for (const auto& feedback : m_feedback_channels) {
        auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
            [this](std::uint64_t mask) { m_eeo.OnFeedbackChange(mask); });
        if (!feedback->GetUserParameters().AttachObserver(observer)) {
            delete observer;
        }
    }
    if (m_eeo.GetCount() == 0) {
        return;
    }
    for (const auto& feedback : m_feedback_channels) {
        if (feedback->GetNumber() >= 1 && feedback->GetNumber() <= 5) {
            EEO::PositionSources()[feedback->GetNumber()] = feedback->GetPositionAddress();
        }
    }
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        (void)EEO::RegisterAxisSources(axis.GetPosition().pl_feedback_position, axis.GetAxisPositionAddress(),
                                       number);
        // Runs on the thread of the axis's fault update.
        axis.SetEeoFaultTest([this](CId id) { return m_eeo.IsAxisFaulted(id.Get()); });
    }
}

void CDriveCore::InitializeCapture()
{
    CHwInterface& hw = GetHwInterface();
    CSystemInfo& info = hw.GetSystemInfo();
    const std::uint8_t count =
        info.GetControlFactoryParams().GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY
            ? 0
            : info.GetControlFpgaParams().GetCaptureCount();
    m_capture.Initialize(hw.GetCaptureWindow(), &hw.GetCyclic(), m_feedback_manager, m_axis_manager, count);
    if (STimingStatistics* cyclic = GetTimingStatistics()) {
        cyclic->capture = m_capture.GetDataTable();
    }
    // A board with fewer channels than 2 + the axis count hands none for the
    // missing ones.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        axis.GetMotion().GetMotionTask().SetCaptureChannels(m_capture.GetChannel(1), m_capture.GetChannel(2));
        axis.GetMotion().GetHoming().SetCaptureChannel(m_capture.GetChannel(number + 2U));
    }
    m_feedback_manager.SetCapture(&m_capture);
    if (m_capture.GetCount() != 0) {
        std::vector<std::uint8_t>& sources = CCaptureChannel::PositionSources();
        sources = m_feedback_manager.GetFeedbackIds(false);
        for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
            sources.push_back(static_cast<std::uint8_t>(CCaptureChannel::SOURCE_AXIS_BASE + number));
        }
        // A feedback's new type may move the channels' sources to or from the
        // smart feedback adapter; runs on the thread that identifies.
        for (const auto& feedback : m_feedback_channels) {
            feedback->AddIdentificationObserver([this](CId, std::int16_t) { m_capture.ReapplySources(); });
        }
        CCaptureChannel::BuildTriggerCodeTable(info.GetControlFactoryParams(), info.IsConnectorUsed(23),
                                               m_axis_manager.GetAxisCount());
        for (std::uint8_t number = 1; number <= m_capture.GetCount(); ++number) {
            (void)m_capture.GetChannel(number)->SetSource(1);
        }
    }
    // The fieldbus's touch probes latch through the capture channels.
    if (CFieldbus* fieldbus = GetFieldbus()) {
        fieldbus->BindProcessData(m_capture);
    }
}

void CDriveCore::RegisterCommands()
{
    CCommandList& list = GetCommandList();
    // 1. The core's keywords.
    CCore::RegisterCommands();
    // 2. DRV.CLRFAULTS is refused while the axes' command pre-check refuses.
    const CExpected<CCommand*> clear_faults = list.GetCommand(ID_CLEAR_FAULTS, 1);
    if (clear_faults.HasValue() && clear_faults.Value() != nullptr) {
        clear_faults.Value()->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<CAxisManager>>(
            &m_axis_manager, [](CAxisManager* axes) { return axes->CheckCommandAllowed(); }));
    }
    // 3. Feedback manager, supervision, adapters, position feedbacks, axes.
    m_feedback_manager.RegisterCommands(list);
    m_supervision->RegisterCommands(list);
    for (const auto& adapter : m_adapters) {
        adapter->RegisterCommands(list, GetHwInterface().GetSystemInfo());
    }
    for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
        channel->RegisterCommands(list);
    }
    m_axis_manager.RegisterCommands(list, m_feedback_manager, &GetUserManager());
    // 4. (No axis of this drive has a service-motion object of its own.)
    // 5. The model loader's keywords, the connectors' and the encoder
    // outputs' (which observe the connectors' keywords).
    if (m_tf_loader) {
        m_tf_loader->RegisterCommands(list, {GetHwInterface().GetFlashDriver(),
                                             GetHwInterface().GetSystemInfo().GetAxisCount(),
                                             m_axis_manager.GetAxisCount()});
    }
    for (const std::unique_ptr<CConnector>& connector : m_connectors) {
        connector->RegisterCommands(list);
    }
    for (const auto& [id, channel] : m_eeo.GetChannels()) {
        channel->RegisterCommands(list);
    }
    // 6. The line-up node's listing, on a line-up drive only.
    if (GetHwInterface().GetSystemInfo().GetControlFactoryParams().GetBoardType() ==
        CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        list.RegisterCommand(new CInfoCommand<CVtnNode>(ID_NODE_INFO, "NODE.INFO", &m_line_up_node,
                                                        [](CVtnNode* node, CCharBuf& out) { return node->PrintInfo(out); }));
    }
    // 7. The compare channels and their count (0, 1 or 2), without a name.
    m_compare.RegisterCommands(list);
    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        ID_COMPARE_COUNT, "", 1, 0, 0, 0, 1, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_compare.GetCountCell())));
    // 8. Capture, input selections, the tables, the brakes.
    m_capture.RegisterCommands(list);
    m_io_connection.RegisterCommands(list);
    if (m_action_table) {
        m_action_table->RegisterCommands(list);
    }
    if (m_sequencer) {
        m_sequencer->RegisterCommands(list);
    }
    m_brakes.RegisterCommands(list);
    // 9. DRV.FAULTS and DRV.WARNINGS.
    RegisterFaultAndWarningCommands();
    // 10. The display's keywords; once every keyword exists, the axes'
    // blocked-status checks (the loop models' keywords came with the model
    // keywords before the threads start).
    GetDisplay().RegisterCommands(GetCommandHandler());
    m_axis_manager.AttachCommandBlockChecks(list);
}

// DRV.FAULTS and DRV.WARNINGS: every axis's faults or warnings with the axis
// prefix, in axis order.
void CDriveCore::RegisterFaultAndWarningCommands()
{
    CCommandList& list = GetCommandList();
    list.RegisterCommand(new CInfoCommand<CDriveCore>(ID_FAULTS, "DRV.FAULTS", this, [](CDriveCore* core, CCharBuf& out) {
        CAxisManager& axes = core->m_axis_manager;
        if (!axes.AnyFaultActive()) {
            out << NO_FAULTS;
            return STATUS_SUCCESS;
        }
        for (std::uint8_t number = 1; number <= axes.GetAxisCount(); ++number) {
            (void)axes.GetAxis(CId(number))->GetFaultHandler().PrintFaults(out, true);
        }
        return STATUS_SUCCESS;
    }));
    list.RegisterCommand(
        new CInfoCommand<CDriveCore>(ID_WARNINGS, "DRV.WARNINGS", this, [](CDriveCore* core, CCharBuf& out) {
            CAxisManager& axes = core->m_axis_manager;
            bool any = false;
            for (std::uint8_t number = 1; number <= axes.GetAxisCount(); ++number) {
                any = any || axes.GetAxis(CId(number))->GetWarningHandler().HasWarnings();
            }
            if (!any) {
                out << NO_WARNINGS;
                return STATUS_SUCCESS;
            }
            for (std::uint8_t number = 1; number <= axes.GetAxisCount(); ++number) {
                (void)axes.GetAxis(CId(number))->GetWarningHandler().PrintWarnings(out, true);
            }
            return STATUS_SUCCESS;
        }));
}

EStatus CDriveCore::ClearFaults(std::uint16_t requester)
{
    const EStatus allowed = m_axis_manager.CheckCommandAllowed();
    if (allowed != STATUS_SUCCESS) {
        return allowed;
    }
    m_feedback_manager.UpdateFeedbackUsage();
    // A faulted encoder output starts again: its adapter (when it has one)
    // is re-initialised, then the channel is programmed anew.
    for (const auto& [id, channel] : m_eeo.GetChannels()) {
        if (channel && channel->GetStatus() == EEO::CChannel::Faulted) {
            if (CSmartFeedbackAdapter* adapter = channel->GetAdapter()) {
                (void)adapter->ClearFaults();
            }
            channel->Reconfigure();
        }
    }
    return m_axis_manager.ClearAllAxesFaults(requester);
}

void CDriveCore::SetDriveFault(std::uint8_t source, std::uint32_t bits)
{
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        const std::uint8_t reaction = axis.GetFaultHandler().SetFaultBits(source, bits);
        if (reaction != 0) {
            axis.RequestDisable(reaction);
        }
    }
}

void CDriveCore::SetSimulationMode(bool on)
{
    m_supervision->SetSimulationMode(on);
    SetDriveSimulated(on);
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->SetSimulationMode(on);
    }
}

void CDriveCore::WriteCurrentLoopTables()
{
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->GetControl().GetCurrentRegulator().WriteKpLookupTable();
    }
}

double CDriveCore::DriveCurrent(std::uint32_t rating, std::uint8_t current_byte)
{
    return static_cast<double>(static_cast<float>(static_cast<float>(rating) * current_byte / 1000.0F / 100.0F));
}

void CDriveCore::SetUpCurrentScaling()
{
    // The drive current of each axis: its power stage's peak current (mA)
    // at the stage's peak-current percentage; a missing record counts 0 A,
    // whose conversions stay at 0.
    CHwInterface& hw = GetHwInterface();
    const CSystemInfo& info = hw.GetSystemInfo();
    m_axis_manager.SetUpConversions([&info, &hw](CId axis) {
        const SCurrentLoopFactoryConfig* rating = info.GetPowerFactoryParams().CurrentLoops().FindRecord(axis);
        const SCurrentLoopUpdateableConfig* percent = info.GetPowerUpdateableParams().CurrentLoops().FindRecord(axis);
        const double amperes = rating != nullptr && percent != nullptr
                                   ? DriveCurrent(rating->IPeak, percent->IPeakPercent)
                                   : 0.0;
        // The same drive current scales the axis's current counts.
        hw.SetCurrentScale(axis.Get(), amperes);
        return amperes;
    });
}

std::uint8_t CDriveCore::MotorTemperatureLimit(std::int32_t thousandths, bool read_ok)
{
    constexpr std::int32_t BASE_LIMIT = 60;
    // The degrees as a byte; a reading below 0 or above 255 degrees is held
    // at the end of the range rather than wrapped.
    const std::int32_t degrees = read_ok ? std::clamp(thousandths / 1000, 0, 255) : FAILED_READ_DEGREES;
    const std::int32_t limit = degrees < BASE_LIMIT ? BASE_LIMIT : BASE_LIMIT + ((degrees - BASE_LIMIT) * 3) / 4;
    return static_cast<std::uint8_t>(limit);
}

void CDriveCore::CheckIlFeedback(std::uint8_t& counter, bool valid, bool commutation_required,
                                 std::uint32_t& commutation_faults)
{
    constexpr std::uint8_t INVALID_CYCLES_ALLOWED = 10;
    if (valid) {
        counter = 0;
        return;
    }
    ++counter;
    if (!commutation_required) {
        counter = 0;
    }
    if (counter > INVALID_CYCLES_ALLOWED) {
        commutation_faults |= 0x1U;
        counter = INVALID_CYCLES_ALLOWED;
    }
}

EStatus CDriveCore::InitializeBeforeThreadsStart()
{
    // 1. The core's steps.
    EStatus result = CCore::InitializeBeforeThreadsStart();
    CHwInterface& hw = GetHwInterface();
    CSystemInfo& info = hw.GetSystemInfo();
    // 2. The gate-drive delays of the power board's description into its
    // registers, when the description was loaded.
    if ((info.GetStatus() & CSystemInfo::STATUS_POWER_FACTORY) == 0U) {
        (void)hw.GetPowerBoard().WriteGateDriveDelays(info.GetPowerFactoryParams().GetGateDriveDelays());
    }
    // 3 and 4. The action table and the sequencer.
    BuildTables();
    // 5. The connectors, after the DIOs and the feedbacks exist.
    for (const std::unique_ptr<CConnector>& connector : m_connectors) {
        const EStatus status = connector->Initialize();
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(380, DRIVE_CORE_PATH, Log::Thread, Log::Error, "Failed to setup X%d connector",
                       static_cast<int>(connector->GetNumber()));
            result = status;
        }
    }
    // 6. The adapters' settings.
    for (const auto& adapter : m_adapters) {
        adapter->SetAvailableImage(m_adapter_settings.warning != 0, m_adapter_settings.version.data(),
                                   m_adapter_settings.image, m_adapter_settings.length);
    }
    // 7. The block-model drive's keywords.
    m_tessaform.RegisterCommands(GetCommandList(), m_axis_manager.GetAxisCount());
    // 8. The block models linked.
    if (!CHwInterface::IsStartupOverrideActive() && !LinkModelAddresses()) {
        VRX_LOG_AT(396, DRIVE_CORE_PATH, Log::Thread, Log::Error,
                   "Tessaform Initialization failed, check error log and correct model.");
        result = 1;
    }
    // 10. The temperature sensors; their simulated readings only in
    // simulation mode.
    if (m_supervision->IsBuilt()) {
        CTemperatureSensorManager& sensors = m_supervision->GetTemperatureSensorManager();
        if (sensors.CreateSensors(hw) == STATUS_SUCCESS && m_supervision->IsSimulationMode()) {
            SimulateTemperatureReadings(sensors);
        }
    }
    // The PWM limiting temperatures from each axis's power-stage sensor, in
    // whole degrees; without a sensor there the read fails and 25 C applies.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        std::int32_t temperature = FAILED_READ_DEGREES;
        if (m_supervision->IsBuilt()) {
            const CTemperatureSensorManager& sensors = m_supervision->GetTemperatureSensorManager();
            const std::uint8_t location = sensors.GetPowerStageLocation(number);
            if (sensors.Exists(location)) {
                temperature = sensors.GetTemperature(location) / 1000;
            }
        }
        m_axis_manager.GetAxis(CId(number))
            ->GetControl()
            .GetCurrentRegulator()
            .GetPwmFrequencyControl()
            .SetLimitingTemperatures(temperature);
    }
    // 11. The motor-temperature limits from the power stage's sensor.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        std::uint8_t location = CTemperatureSensorManager::LOCATION_POWER1;
        bool read_ok = false;
        std::int32_t thousandths = 0;
        if (m_supervision->IsBuilt()) {
            CTemperatureSensorManager& sensors = m_supervision->GetTemperatureSensorManager();
            if (axis.GetMotorTemp().GetTemperatureSource() == 2 && sensors.GetSensor(2) != nullptr) {
                location = CTemperatureSensorManager::LOCATION_POWER2;
            }
            read_ok = sensors.GetSensor(location) != nullptr;
            thousandths = sensors.GetTemperature(location);
        }
        const std::uint8_t limit = MotorTemperatureLimit(thousandths, read_ok);
        axis.GetMotorTemp().SetTemperatureLimits(limit, static_cast<std::uint8_t>(limit - 5U));
    }
    // 12.
    return result;
}

void CDriveCore::SimulateTemperatureReadings(CTemperatureSensorManager& sensors)
{
    constexpr float CONTROL_BOARD_SAMPLE = 38771.0F;
    constexpr std::int32_t SIMULATED_DEGREES = 25;
    CHwInterface& hw = GetHwInterface();
    const bool type_two = hw.GetSystemInfo().GetPowerFactoryParams().GetType() == 2;
    const std::uint32_t converter_value = type_two ? 0xD5U : 0x30U;
    for (const auto& [location, sensor] : sensors.GetSensors()) {
        if (location == 0) {
            hw.GetAdcChannel0Source() = CONTROL_BOARD_SAMPLE;
        } else if (location == 1) {
            (void)hw.GetPowerBoard().GetAdc(0).SetChannelField(4, converter_value);
        } else if (location == 2 || location == 3) {
            (void)hw.GetPowerBoard().GetAdc(0).SetChannelField(5, converter_value);
        }
        if (location < CTemperatureSensorManager::LOCATION_COUNT) {
            sensors.GetRecord(location).thousandths = SIMULATED_DEGREES * 1000;
            sensors.GetRecord(location).degrees = static_cast<std::int8_t>(SIMULATED_DEGREES);
        }
        // The sensor holds the same temperature in 1/128 degree.
        sensor->SetTemperature(static_cast<std::int16_t>(SIMULATED_DEGREES * 128));
    }
}

void CDriveCore::SetUpFieldbus()
{
    // The block model's fieldbus entries join the fieldbus table first.
    GetFieldbus()->CheckFieldbusMapping(GetCommandList(), m_tessaform);
    GetFieldbus()->CreateObjects(GetCommandList(), GetSafetySystemSlot(), &m_tessaform);
}

bool CDriveCore::InitializeAfterThreadsStart()
{
    CHwInterface& hw = GetHwInterface();
    // 1. Each axis's current limits: its stage's peak-current percentage of
    // the full 16931 counts.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        const SCurrentLoopUpdateableConfig* record =
            hw.GetSystemInfo().GetPowerUpdateableParams().CurrentLoops().FindRecord(CId(number));
        const std::int16_t limit = CurrentLimitCounts(record != nullptr ? record->IPeakPercent : 0);
        axis.CurrentLimits().positive = limit;
        axis.CurrentLimits().negative = static_cast<std::int16_t>(-limit);
        axis.CurrentLimits().valid = true;
    }
    // 2. The core's steps.
    const bool result = CCore::InitializeAfterThreadsStart();
    // 3. A bus-voltage converter value beyond the measurable range at start.
    if (m_supervision->IsBuilt()) {
        m_supervision->GetBusVoltage().SetReadingOutOfRange(CBusVoltage::IsReadingBeyondRange(
            CHwInterface::s_bus_voltage_converter_value, hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale()));
    }
    // 4. Each axis's current scaling and its own start-up.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        axis.UpdateCurrentScaling();
        axis.InitializeAfterThreadsStart(GetCommandList());
    }
    // 5. Each channel identifies its encoder; the axes using it take their
    // motor parameters from its memory.
    for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
        channel->Identify();
    }
    // 6. The motor parameters deliver the changes they gathered during the
    // start; the homing state, outside the fallback modes.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        axis.GetMotorParameters().GetNotifier().EndGroup();
        if (!IsDriveInFallbackMode() && !CHwInterface::IsStartupOverrideActive()) {
            (void)axis.RestoreHomingOffset();
        }
    }
    // 7. The supervision's start-up with the board's values; a power-down
    // the base saw early is handed on.
    m_supervision->ApplyPowerBoardParameters();
    // A power board whose link the start-up left down runs no operational
    // FPGA image.
    m_supervision->SetPowerFpgaNotConfigured(hw.GetPowerBoard().m_comm_up == 0);
    if (IsEarlyPowerDown()) {
        m_supervision->SetPowerDown(true);
    }
    return result;
}

std::int16_t CDriveCore::CurrentLimitCounts(std::uint8_t peak_current_byte)
{
    return static_cast<std::int16_t>(static_cast<std::int32_t>(peak_current_byte) *
                                     CHwInterface::CURRENT_COMMAND_FULL_SCALE / 100);
}

void CDriveCore::AddPeriodicFunctions()
{
    CCore::AddPeriodicFunctions();
    C500msThreadHighPrio& high = GetHighPrio500msThread();
    if (m_supervision->IsBuilt()) {
        high.Add(std::make_unique<CFunction<CFans>>(m_supervision->GetFans(), &CFans::UpdateFans));
    }
    for (const std::unique_ptr<CPositionFeedback>& feedback : m_feedback_channels) {
        high.Add(std::make_unique<CFunction<CPositionFeedback>>(*feedback, &CPositionFeedback::CheckStoreMultiturn));
        high.Add(
            std::make_unique<CFunction<IPositionFeedback>>(*feedback, &IPositionFeedback::MeasureEncoderTemperature));
    }
    C500msThreadLowPrio& low = GetLowPrio500msThread();
    for (const auto& module : GetHwInterface().GetFeedbacks()) {
        low.Add(std::make_unique<CFunction<CFpgaFeedback>>(*module, &CFpgaFeedback::ApplyPendingControl));
    }
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        low.Add(std::make_unique<CFunction<ControlLoops::CInertiaMeasurement>>(
            m_axis_manager.GetAxis(CId(number))->GetInertiaMeasurement(), &ControlLoops::CInertiaMeasurement::Process));
    }
}

void CDriveCore::MarkInitializationFailed()
{
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->FaultInputs().initialization_failed = 1;
    }
}

void CDriveCore::UpdateMonitoring()
{
    const std::uint8_t axis_count = m_axis_manager.GetAxisCount();
    // 1. The latch condition of any axis.
    m_any_axis_latch = false;
    for (std::uint8_t number = 1; number <= axis_count; ++number) {
        m_any_axis_latch = m_any_axis_latch || m_axis_manager.GetAxis(CId(number))->IsLatchConditionSet();
    }
    // 2. While no safe brake test owns an axis: the feedbacks that report no
    // fault, as a mask of ids 1 to 5, to the FPGA fault module with the
    // axes' enable state.
    CFpgaFaults* fpga_faults = GetHwInterface().GetFpgaFaults();
    if (fpga_faults != nullptr && m_axis_manager.AllAxesPassSafeBrakeCheck()) {
        CFpgaFaults::FeedbackSet ready;
        for (const auto& feedback : m_feedback_channels) {
            const std::uint8_t id = feedback->GetNumber();
            if (id == 0 || id > CFpgaFaults::FEEDBACK_CHANNELS) {
                throw AssertException("drive/src/CFeedbackManager", 511);
            }
            if (feedback->GetFaultBits() == 0U) {
                ready.set(id - 1U);
            }
        }
        fpga_faults->Update(m_axis_manager.IsAnyAxisEnabled(), ready);
    }
    // 3. The adapters' periodic step.
    for (const auto& adapter : m_adapters) {
        adapter->UpdateFaults();
    }
    // 4. The line-up node's readiness blocks the axes. Once the drive runs,
    // an axis whose safe brake test ended and that asks to be enabled again
    // gets "AXIS#.EN" written through the job queue, once per test.
    for (std::uint8_t number = 1; number <= axis_count; ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        axis.SetLineUpBlocked(!IsNodeReady());
        if (IsDriveOperational() && axis.IsSafeBrakeTestCompletionNew()) {
            if (axis.SafeBrakeTest().re_enable != 0) {
                (void)GetCommandHandler().QueueSetValue(CAxisManager::ID_EN, 0, nullptr, 0, 0, number,
                                                        REQUESTER_SERVICE, false);
            }
            axis.SafeBrakeTest().acknowledged = 1;
        }
    }
    // 5. The current-loop feedback check.
    if (!CHwInterface::IsStartupOverrideActive()) {
        for (std::uint8_t number = 1; number <= axis_count; ++number) {
            CAxis& axis = *m_axis_manager.GetAxis(CId(number));
            IPositionFeedback* feedback = axis.GetIlFeedback();
            CCommutation& commutation = axis.GetControl().GetCurrentRegulator().GetCommutation();
            // The feedback counts as valid while it reports no fault.
            const bool valid = feedback != nullptr && feedback->GetFaultBits() == 0U;
            CheckIlFeedback(m_il_feedback_check_counter, valid, commutation.GetMode() != 0, commutation.FaultWord());
        }
    }
    // 6. The supervision's periodic step, then each axis's motor
    // temperature.
    if (m_supervision->IsBuilt()) {
        m_supervision->UpdateMeasurements();
    }
    UpdateMotorTemperatures();
    // 7. The electronic-gearing start of every axis, once every axis has its
    // hardware enable.
    m_gearing_start.resize(axis_count);
    const bool hardware_enabled = m_axis_manager.AllAxesHardwareEnabled();
    for (std::uint8_t number = 1; number <= axis_count; ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        CElectronicGearing& gearing = axis.GetMotion().GetGearing();
        const bool gearing_source = axis.GetCommandState()->GetCommandSource() == CCommandState::ElectronicGearing;
        const bool ready = hardware_enabled && gearing.GetAutoStart() != 0 && axis.IsReadyToOperate();
        switch (StepGearingStart(m_gearing_start[number - 1U], axis.IsEnabled(), gearing_source, ready)) {
        case EGearingAction::Stop:
            gearing.Stop();
            gearing.SetStatus(CElectronicGearing::STATUS_NOT_ACTIVATED);
            break;
        case EGearingAction::Start:
            (void)axis.StartGearing();
            break;
        case EGearingAction::None:
            break;
        }
    }
}

CDriveCore::EGearingAction CDriveCore::StepGearingStart(SGearingStart& state, bool enabled, bool gearing_source,
                                                        bool ready)
{
    EGearingAction action = EGearingAction::None;
    if (state.was_enabled && !enabled) {
        action = EGearingAction::Stop;
        state.request = false;
    }
    if ((enabled && !state.was_enabled && gearing_source) ||
        (gearing_source && !state.was_gearing_source && enabled)) {
        state.request = true;
    }
    if (state.request && ready) {
        action = EGearingAction::Start;
        state.request = false;
    }
    state.was_enabled = enabled;
    state.was_gearing_source = gearing_source;
    return action;
}

void CDriveCore::UpdateLineUpNode()
{
    const CImageLoader& loader = GetImageLoader();
    const bool download_active = loader.IsPending() || loader.GetPhase() == 1 || loader.GetPhase() == 2;
    m_line_up_node.Update(ProcessorPins::Get(CHwInterface::PUSH_BUTTON_2_PIN) != 0, download_active);
}

void CDriveCore::UpdateMotion()
{
    m_axis_manager.UpdateAxes();
    Safety::CSafetySystem* safety = GetSafetySystem();
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        if (safety != nullptr) {
            safety->AxisCycle(CId(number));
        }
        axis.GetCogging().TeachStep();
        axis.GetMotion().PeriodicStep();
    }
    // The supply monitor, told whether the power stage's supply-loss test
    // bits are set.
    m_supervision->StepSupplyMonitor();
}

// The drive-level words of one fault cycle that every axis takes.
struct CDriveCore::SDriveFaultWords
{
    // Warning sources 6 (supervision, I/O supply) and 7 (hardware status).
    std::uint32_t supervision = 0;
    std::uint32_t hardware = 0;
    // Fault source 1: the NV manager's pending faults and the process-wide
    // fault word; fault source 9: the fieldbus's event word.
    std::uint32_t nv = 0;
    std::uint32_t process = 0;
    std::uint32_t fieldbus = 0;
};

void CDriveCore::UpdateFaultsAndStatus()
{
    constexpr std::uint8_t WARNING_SOURCE_ACTION_TABLE = 1;
    constexpr std::uint32_t WARNING_ACTION_TABLE_ERROR = 0x2;
    constexpr std::uint32_t WARNING_NO_IO_SUPPLY = 0x1000;
    constexpr std::uint32_t FAULT_FLASH_ERROR = 0x40;
    const std::uint8_t axis_count = m_axis_manager.GetAxisCount();
    CHwInterface& hw = GetHwInterface();

    // 1. An error of any action-table row warns on every axis, and so do
    // the drive's own warnings (a repaired flash directory).
    const bool table_error = m_action_table != nullptr && m_action_table->AnyRowError();
    const std::uint32_t drive_warnings = (table_error ? WARNING_ACTION_TABLE_ERROR : 0U) | GetDriveWarningWord();
    for (std::uint8_t number = 1; number <= axis_count; ++number) {
        m_axis_manager.GetAxis(CId(number))
            ->GetWarningHandler()
            .SetWarningWord(WARNING_SOURCE_ACTION_TABLE, drive_warnings);
    }

    // 2. The drive-level words.
    SDriveFaultWords words;
    words.supervision = m_supervision->CollectFaults();
    if (m_io_connection.IsPowerStageReadyInputLow()) {
        words.supervision |= WARNING_NO_IO_SUPPLY;
    }
    words.hardware = GetCommandHandler().GetStatusBits() | hw.GetHardwareStatusFlags();
    if (NvParameters::CManager* nv = GetNvManager()) {
        words.nv = nv->GetErrorWord();
        nv->ClearErrorWord();
    }
    words.process = GetDriveFaultWord();
    if (TakeFlashErrorFlag()) {
        words.process |= FAULT_FLASH_ERROR;
    }
    if (CFieldbus* fieldbus = GetFieldbus()) {
        words.fieldbus = fieldbus->ReadAndClearEvents();
    }

    // 3. Every axis takes them with its own sources.
    for (std::uint8_t number = 1; number <= axis_count; ++number) {
        CollectAxisFaults(*m_axis_manager.GetAxis(CId(number)), words);
    }

    // 4. The latch conditions the monitoring saw are taken: clear them.
    if (m_any_axis_latch) {
        for (std::uint8_t number = 1; number <= axis_count; ++number) {
            m_axis_manager.GetAxis(CId(number))->SetLatchCondition(false);
        }
        m_any_axis_latch = false;
    }
}

void CDriveCore::UpdateMotorTemperatures()
{
    // Motor types whose sensor is read through the feedback the user picks
    // (AXIS#.MOTOR.TEMPSOURCE); the others read it through the motor's own
    // feedback.
    constexpr std::uint8_t MOTOR_TYPE_FEEDBACK_SENSOR_1 = 2;
    constexpr std::uint8_t MOTOR_TYPE_FEEDBACK_SENSOR_2 = 10;
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        CMotorTemp& temperature = axis.GetMotorTemp();
        const std::uint8_t type = axis.GetMotorTypeCode();
        IPositionFeedback* source = nullptr;
        if (type == MOTOR_TYPE_FEEDBACK_SENSOR_1 || type == MOTOR_TYPE_FEEDBACK_SENSOR_2) {
            const std::uint8_t id = temperature.GetTemperatureSource();
            if (id == 0) {
                continue;
            }
            source = m_feedback_manager.FindFeedback(id);
        } else {
            source = axis.GetIlFeedback();
        }
        // A reading exists only through an existing channel.
        temperature.Step(source, source != nullptr);
    }
}

void CDriveCore::CollectAxisFaults(CAxis& axis, const SDriveFaultWords& words)
{
    constexpr std::uint8_t SOURCE_SYSTEM = 1;
    constexpr std::uint8_t SOURCE_FIELDBUS = 9;
    constexpr std::uint8_t SOURCE_FEEDBACK_BASE = 9;
    constexpr std::uint8_t SOURCE_BLOCK_MODELS = 16;
    constexpr std::uint8_t FPGA_WORD_FIELDBUS = 9;
    constexpr std::uint8_t FPGA_WORD_SAFETY = 15;
    constexpr std::uint32_t FAULT_COMMAND_TIMEOUT = 0x10;
    const std::uint16_t id = axis.GetNumber();
    const auto take = [&axis](std::uint8_t source, std::uint32_t bits) {
        const std::uint8_t reaction = axis.GetFaultHandler().SetFaultBits(source, bits);
        if (reaction != 0) {
            axis.RequestDisable(reaction);
        }
    };
    const CFpgaFaults* fpga_faults = GetHwInterface().GetFpgaFaults();
    const auto fpga_word = [fpga_faults, id](std::uint8_t word) -> std::uint32_t {
        if (fpga_faults == nullptr || id == 0 || id > fpga_faults->GetRecords().size()) {
            return 0;
        }
        return fpga_faults->GetRecords()[id - 1U][word];
    };

    // The safety card's source for the axis, with the FPGA's safety word,
    // and the card's warnings for the axis.
    Safety::SafetyFaultWord safety;
    Safety::SafetyFaultWord safety_warnings;
    if (Safety::CSafetySystem* system = GetSafetySystem()) {
        safety = system->GetFaults(CId(id));
        safety_warnings = system->GetWarnings(CId(id));
    }
    take(static_cast<std::uint8_t>(safety.source), safety.bits | fpga_word(FPGA_WORD_SAFETY));
    take(SOURCE_SYSTEM, words.nv);

    // The feedbacks the axis uses: its loops' always, its gear feedback
    // while it gears. A gear feedback that faulted while gearing is looked
    // at once more after the gearing ended, when it reports no fault, so
    // that its fault word falls back to 0.
    const bool gearing = axis.GetCommandState()->GetCommandSource() == CCommandState::ElectronicGearing;
    for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
        IPositionFeedback* feedback = m_feedback_manager.FindFeedback(channel->GetNumber());
        if (feedback == nullptr) {
            continue;
        }
        const bool loop = feedback == axis.GetIlFeedback() || feedback == axis.GetPlFeedback() ||
                          feedback == axis.GetVlFeedback();
        const bool gear = feedback == axis.GetGearFeedback();
        const std::uint32_t faults = feedback->GetFaultBits();
        bool evaluate = loop || (gear && gearing);
        if (!evaluate && gear && !gearing && m_gearing_feedback_latch && faults == 0) {
            evaluate = true;
            m_gearing_feedback_latch = false;
        }
        if (!evaluate) {
            continue;
        }
        if (gear && gearing && faults != 0) {
            m_gearing_feedback_latch = true;
        }
        const auto source = static_cast<std::uint8_t>(SOURCE_FEEDBACK_BASE + feedback->GetNumber());
        if (source < CFaultHandler::SOURCE_COUNT) {
            take(source, faults);
            axis.GetWarningHandler().SetWarningWord(source, feedback->GetWarningBits());
        }
    }

    CFieldbus* fieldbus = GetFieldbus();
    axis.KeepDriveWarnings(words.supervision, words.hardware, fieldbus != nullptr ? fieldbus->GetAxisStatus(id) : 0U,
                           safety_warnings.bits);
    const std::size_t model_index = id - 1U;
    if (model_index < CTessaformDrive::AXIS_RECORDS) {
        take(SOURCE_BLOCK_MODELS, m_tessaform.GetFaultBits(model_index));
        axis.GetWarningHandler().SetWarningWord(SOURCE_BLOCK_MODELS, m_tessaform.GetWarningBits(model_index));
    }
    take(SOURCE_FIELDBUS, fpga_word(FPGA_WORD_FIELDBUS) |
                              (fieldbus != nullptr ? fieldbus->ReadAndClearAxisEvents(id) : 0U) | words.fieldbus);
    // A keyword line that ran out of time on this axis (the service logs it).
    std::uint32_t system = words.process;
    if (CService* service = GetService(); service != nullptr && service->CheckCommandTimeout(CId(id))) {
        system |= FAULT_COMMAND_TIMEOUT;
    }
    take(SOURCE_SYSTEM, system);

    axis.UpdateStatusWords();
    axis.UpdateFaults();
    axis.FinishFaultCycle();
}

bool CDriveCore::IsNodeReady()
{
    return m_line_up_node.IsNodeReady();
}
