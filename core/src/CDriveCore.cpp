#include "CDriveCore.h"

#include "CAnalogIoManager.h"
#include "CDigitalIoManager.h"

#include "CFlashDriver.h"
#include "CPwmFrequencyControl.h"

#include "AssertException.h"
#include "CAxis.h"
#include "CCheckBlockedStatusFunction.h"
#include "CFeedbackCfgGroup.h"
#include "CFpgaCyclicFake.h"
#include "CFieldbus.h"
#include "Feedback/FeedbackType.h"
#include "CCommandList.h"
#include "CExternalModuleMaster.h"
#include "CFpga.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFeedback.h"
#include "CImageLoader.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CIpDiscovery.h"
#include "CSocketWin.h"
#include "CTcpIp.h"
#include "CLegacyFeedbackConnector.h"
#include "CX22Connector.h"
#include "CX41Connector.h"
#include "CReadOnlyCommand.h"
#include "DriveOperational.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "CImageLoader.h"
#include "Log.h"
#include "Safety/CSafetyImageWriter.h"
#include "TfLoader.h"

namespace {
// The board type of the central power supply, which has no capture channels.
constexpr std::uint8_t DRIVE_CORE_BOARD_TYPE_CENTRAL_POWER_SUPPLY = 40;
}  // namespace

CDriveCore::CDriveCore() = default;

CDriveCore::~CDriveCore()
{
    // No keyword may reach an axis while it goes.
    Shutdown();
    ReleaseSafetyImageWriter();
    // The adapters' writers leave the image loader before they go.
    for (const auto& writer : m_adapter_image_writers) {
        GetImageLoader().RemoveWriter(*writer);
    }
    GetHwInterface().ClearAdapters();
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
}

void CDriveCore::BuildSystemObjects()
{
    CCore::BuildSystemObjects();
    InitializeSmartFeedbackAdapter();

    CHwInterface& hw = GetHwInterface();
    m_axis_manager.CreateAxes(hw.GetSystemInfo().GetAxisCount(), hw, m_tessaform, *GetService(),
                              GetPooledMemoryResource());
    // The axes' conversions: the peak current of each axis from the drive's
    // current-loop description (mA), in single precision.
    const CCurrentLoopCfgFactoryGroup& loops = hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops();
    m_axis_manager.SetUpConversions([&loops, &hw](CId axis) {
        const SCurrentLoopFactoryConfig* record = loops.FindRecord(axis);
        const std::uint32_t milliamps = record != nullptr ? record->IPeak : 0;
        const auto amperes = static_cast<double>(static_cast<float>(milliamps) / 1000.0F);
        // The same drive current scales the axis's current counts.
        hw.SetCurrentScale(axis.Get(), amperes);
        return amperes;
    });
    m_axis_manager.SetJobQueue(&GetCommandHandler());
    m_axis_manager.Add(GetCommandHandler());
    // (The gantry pair's views join with the gantry control.)
    m_axis_manager.SetTessaformDrive(&m_tessaform);
    m_axis_manager.SetUpGantryPair();
    if (CDigitalIoManager* digital_io = GetDigitalIoManager()) {
        m_io_connection.Attach(*digital_io, m_axis_manager);
    }

    NvParameters::CManager& nv = *GetNvManager();
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        m_feedback_manager.RegisterAxis(axis);
        auto* observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
            [&axis](NvParameters::NotificationType value) { axis.OnNvNotification(static_cast<std::uint8_t>(value)); });
        if (nv.AppendObserver(observer)) {
            m_nv_observers.push_back(observer);
        } else {
            delete observer;
        }
        if (CFieldbus* fieldbus = GetFieldbus()) {
            axis.SetFieldbus(fieldbus);
            (void)fieldbus->AttachTo(axis.GetCommandStateNotifier(), CId(number));
        }
        axis.SetCommandHandler(&GetCommandHandler());
        if (CAnalogIoManager* analog = GetAnalogIoManager()) {
            axis.GetControl().SetAnalogInputs(&analog->GetInputs());
        }
        // The permanent-magnet strategies cap their overspeed at the bus voltage.
        axis.GetMotorControl().SetBusVoltageSource(&m_bus_voltage);
        // New faults go to the fault history and to the fieldbus.
        axis.GetFaultHandler().AttachWriter(GetFaultWriter());
        if (CFieldbus* fieldbus = GetFieldbus()) {
            axis.GetFaultHandler().GetNotifier().RegisterNotification(fieldbus, &CFieldbus::OnAxisFault);
        }
        axis.SetSupervision(&m_supervision);
        axis.SetCompare(&m_compare);
        // (The enable-state list joins with the I/O.)
    }
    if (CFieldbus* fieldbus = GetFieldbus()) {
        fieldbus->BindProcessData(m_axis_manager);
    }
    // The feedback channels the board describes, then every axis gets a
    // channel for each of its loops.
    for (const SFeedbackConfig& record : hw.GetSystemInfo().GetControlFactoryParams().Feedback()) {
        // -1, the board's types for the channel, and the adapter types on
        // channels that can host a smart feedback adapter.
        const std::vector<std::int16_t> types = hw.GetSystemInfo().GetSupportedFeedbackTypes(record.Id.Get());
        std::vector<std::unique_ptr<CFpgaFeedback>>& modules = hw.GetFeedbacks();
        const std::size_t module = static_cast<std::size_t>(record.Id.Get()) - 1U;
        const CPositionFeedback::SHardware hardware{module < modules.size() ? modules[module].get() : nullptr, &hw,
                                                    &m_axis_manager, &m_tessaform};
        m_feedback_channels.push_back(
            std::make_unique<CPositionFeedback>(record.Id, record.ConnectorId, types, hardware));
        m_feedback_manager.RegisterFeedback(*m_feedback_channels.back());
        CPositionFeedback::SKeywordServices services;
        services.cyclic = &hw.GetCyclic();
        services.gantry = &m_tessaform.GetGantryControl();
        services.fieldbus_kind = hw.GetSystemInfo().GetFieldbusType();
        m_feedback_channels.back()->SetKeywordServices(services);
    }
    m_feedback_manager.SetGantryControl(&m_tessaform.GetGantryControl());
    m_feedback_manager.ConnectDefaultFeedbacks(m_axis_manager.GetAxisCount());
    ConnectAdapters();
    // The connectors the board's connector list names: 23, 55 and 56 serve a
    // feedback at first, 22 starts with its pins free for digital I/O.
    const CEEOCfgGroup& connector_list = hw.GetSystemInfo().GetControlFactoryParams().Eeo();
    const auto listed = [&connector_list](std::uint8_t number) {
        for (const SEeoConfig& entry : connector_list) {
            if (entry.ConnectorId == number) {
                return true;
            }
        }
        return false;
    };
    for (const std::uint8_t number : {std::uint8_t{23}, std::uint8_t{55}, std::uint8_t{56}}) {
        if (listed(number)) {
            m_connectors.push_back(std::make_unique<CLegacyFeedbackConnector>(
                m_feedback_manager, *GetDigitalIoManager(), number, connector_list));
        }
    }
    if (listed(CX22Connector::NUMBER)) {
        m_connectors.push_back(std::make_unique<CX22Connector>(m_feedback_manager, *GetDigitalIoManager()));
    }
    // The compare channels, once the feedbacks and axes exist; a feedback's
    // reconfiguration re-applies their sources (runs on the thread that
    // changes the feedback's parameters).
    m_compare.Initialize(hw.GetGeneralPurposeFake(), &hw.GetCyclic(), hw.GetSystemInfo().GetCompareCount(),
                         m_feedback_manager);
    m_feedback_manager.SetCompare(&m_compare);
    for (const auto& feedback : m_feedback_channels) {
        auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
            [this](std::uint64_t mask) { m_compare.OnFeedbackChanged(mask); });
        if (!feedback->GetUserParameters().AttachObserver(observer)) {
            delete observer;
        }
    }
    InitializeEEO();
    InitializeCapture();

    // The power-stage supervision, once the axes exist.
    m_supervised_axes = std::make_unique<CSupervisedAxes>(m_axis_manager);
    m_supervision.Build(hw, *m_supervised_axes, GetUserManager());

    // The safety card; it reads input pin 1 for the axes. Its image writer
    // takes the safety module's package images (the card owns it; a card
    // built before goes, so its writer leaves the loader first). Its image
    // reader waits for the image uploader.
    ReleaseSafetyImageWriter();
    // The card's safe stop decelerations take the axes' acceleration limits.
    Safety::SafetyAxisContext safety_axes{1};
    safety_axes.acceleration_limits = [this](std::uint16_t axis) -> std::shared_ptr<CCommandLimits> {
        if (axis == 0 || axis > m_axis_manager.GetAxisCount()) {
            return {};
        }
        return m_axis_manager.GetAxis(CId(axis))->GetAxisCommandData().GetLimits().GetAccelerationLimits();
    };
    Safety::CSafetySystem::Create(GetSafetySystemSlot(), hw, GetCommandList(), safety_axes,
                                  Safety::CSafetySystem::Settings{});
    if (GetSafetySystem() != nullptr && GetSafetySystem()->GetImageWriter() != nullptr) {
        m_safety_image_writer = GetSafetySystem()->GetImageWriter();
        GetImageLoader().AddWriter(*m_safety_image_writer);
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

    // The brake outputs, once the axes and the safety system exist.
    m_brakes.SetAxisManager(&m_axis_manager);
    if (GetSafetySystem() != nullptr) {
        (void)m_brakes.SetBrakeCount(hw.GetSystemInfo().GetBrakeCount(), &hw, GetSafetySystem());
    }
    // The IP-discovery identity, once the brakes are placed.
    SetIpDiscovery(std::make_unique<CIpDiscovery>(*GetTcpIp(), vrx_sockets::CSocketWin::Instance()));

    // Before a parameter load (and reset) every axis must be disabled.
    nv.SetPreResetHook([this] { return m_axis_manager.CheckBeforeParameterLoad(); });

    // The block-model drive re-applies its observer settings after a parameter
    // load; runs on the thread that loads the parameters.
    auto* tf_observer = new NvParameters::CManager::CCustomisedObserverStdFunction(
        [this](NvParameters::NotificationType value) {
            m_tessaform.OnNvParametersNotification(static_cast<std::uint8_t>(value));
        });
    if (nv.AppendObserver(tf_observer)) {
        m_nv_observers.push_back(tf_observer);
    } else {
        delete tf_observer;
    }
    (void)LoadModel(hw.GetSystemInfo().GetAxisCount());
}

// Builds the model loader and loads the block models from flash: the
// action-table model of slot 0, then (only when it loaded) the factory loop
// models of the axes and the user models; the sequencer model is only looked
// for. False when the action-table model is missing or fails.
bool CDriveCore::LoadModel(std::uint8_t factory_models)
{
    constexpr const char* TF_PATH = "core/src/CDriveCore";
    // The old loader goes first: its destruction empties the block tag
    // table, which the new one fills.
    m_tf_loader.reset();
    m_tf_loader = std::make_unique<TfLoader>();
    m_tessaform.SetCommandList(&GetCommandList());
    m_tessaform.SetAxisManager(&m_axis_manager);
    m_tessaform.SetFeedbackManager(&m_feedback_manager);
    m_tessaform.SetDigitalIoManager(GetDigitalIoManager());
    m_tessaform.SetFieldbusKind(GetHwInterface().GetSystemInfo().GetFieldbusType());
    m_tessaform.SetAxisCount(factory_models);
    m_tf_loader->SetUp(m_tessaform);
    VRX_LOG(TF_PATH, Log::Thread, Log::Info, "Total Tessaform Model Memory Available (bytes) [0x%x]",
            static_cast<unsigned>(TfLoader::ModelMemorySize));
    const char* action_file = TfLoader::SlotFileName(0);
    VRX_LOG(TF_PATH, Log::Thread, Log::Info, "Loading model [%s]", action_file);
    CFlashDriver* flash = GetHwInterface().GetFlashDriver();
    const auto create = [flash](const char* name) {
        return flash != nullptr ? IFileFactory::CreateFile(*flash, name) : std::unique_ptr<IFile>{};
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
        VRX_LOG(TF_PATH, Log::Thread, Log::Error, "No Action_Table model in Flash Memory");
        return false;
    }
    const EStatus status = m_tf_loader->LoadModel(*file, 0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(TF_PATH, Log::Thread, Log::Error, "LoadModel failed [%d]", status);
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
        VRX_LOG(TF_PATH, Log::Thread, Log::Info, "Loading Model [%s]", name);
        const EStatus result = m_tf_loader->LoadModel(*file, slot);
        if (result == STATUS_SUCCESS) {
            return true;
        }
        // A factory failure is logged before it is reported, a user failure after.
        if (factory) {
            VRX_LOG(TF_PATH, Log::Thread, Log::Debug, "LoadModel [%s] failed [%d]", name, result);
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
            VRX_LOG(TF_PATH, Log::Thread, Log::Debug, "LoadModel [%s] failed [%d]", name, result);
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
    VRX_LOG(TF_PATH, Log::Thread, Log::Info, "Loading model [%s]", sequencer_file);
    file = create(sequencer_file);
    if (!file) {
        return false;
    }
    if (present(*file)) {
        VRX_LOG(TF_PATH, Log::Thread, Log::Info,
                "Sequencer model present, but not being loaded - Feature not supported in this firmware");
    } else {
        VRX_LOG(TF_PATH, Log::Thread, Log::Info, "No Sequencer model in Flash Memory");
    }
    return true;
}

void CDriveCore::BuildTables()
{
    const ActionTable::SResourceReferences references{
        &m_axis_manager, &m_feedback_manager, GetDigitalIoManager(), GetAnalogIoManager(),
        GetSafetySystem(), &GetHwInterface(), GetService()};
    constexpr std::uint64_t NANOSECONDS_PER_SECOND = 1000000000ULL;
    const std::uint64_t time_base = static_cast<std::uint64_t>(GetRunTime().GetBootTime()) * NANOSECONDS_PER_SECOND;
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
            m_sequencer_linked = true;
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
    constexpr std::uint8_t SERVICE_CHANNEL_BYTES = 16;
    for (std::uint16_t index = 0; index < count; ++index) {
        auto fpga_side = std::make_unique<CFpgaExternalModuleMaster>(
            static_cast<std::uint16_t>(index + 1), GetFpgaModuleOffset(index), hw.GetGeneralPurposeFake());
        (void)fpga_side->SetAuxiliaryField(SERVICE_CHANNEL_BYTES);
        auto master = std::make_unique<CExternalModuleMaster>(*fpga_side);
        auto adapter = std::make_unique<CSmartFeedbackAdapter>(*master, hw.GetGeneralPurposeFake(), hw.GetCyclic(),
                                                               faults, connectors[index]);
        // No firmware update of an adapter while an axis is enabled.
        adapter->SetPreDownloadCheck([this] {
            return m_axis_manager.IsAnyAxisEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
        });
        auto writer = std::make_unique<CSfaImageWriter>(adapter->GetFlash(), *master);
        GetImageLoader().AddWriter(*writer);
        hw.AddExternalModuleMaster(std::move(fpga_side), std::move(master));
        hw.AddAdapter(*adapter);
        m_adapters.push_back(std::move(adapter));
        m_adapter_image_writers.push_back(std::move(writer));
    }
}

void CDriveCore::ConnectAdapters()
{
    constexpr const char* FEEDBACK_PATH = "drive/src/CPositionFeedback";
    constexpr std::int32_t LINE_NO_ADAPTER = 2214;
    constexpr std::int32_t LINE_ATTACH = 2218;
    for (const auto& channel : m_feedback_channels) {
        const std::size_t index = static_cast<std::size_t>(channel->GetNumber()) - 1U;
        if (index >= m_adapters.size()) {
            continue;
        }
        CSmartFeedbackAdapter* adapter = m_adapters[index].get();
        VRX_ASSERT_AT(adapter != nullptr, FEEDBACK_PATH, LINE_NO_ADAPTER);
        channel->SetSmartFeedbackAdapter(adapter);
        // Runs on the thread that reconfigures the adapter.
        CPositionFeedback* feedback = channel.get();
        auto* observer = new CSmartFeedbackAdapter::SfaNotifier::CCustomisedObserverStdFunction(
            [feedback](CSmartFeedbackAdapter::SfaNotification value) { feedback->OnSfaNotification(value); });
        if (!adapter->GetNotifier().AppendObserver(observer)) {
            delete observer;
            VRX_FAIL_AT(FEEDBACK_PATH, LINE_ATTACH);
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
    // Axis k's homing may capture on adapter k.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount() && number <= m_adapters.size(); ++number) {
        m_axis_manager.GetAxis(CId(number))->GetMotion().GetHoming().SetAdapter(m_adapters[number - 1U].get());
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
    }
    m_supervision.SetEeoFaultCheck([this](std::uint16_t axis_id) { return m_eeo.IsAxisFaulted(axis_id); });
}

void CDriveCore::InitializeCapture()
{
    CHwInterface& hw = GetHwInterface();
    CSystemInfo& info = hw.GetSystemInfo();
    const std::uint8_t count = info.GetControlFactoryParams().GetBoardType() == DRIVE_CORE_BOARD_TYPE_CENTRAL_POWER_SUPPLY
                                   ? 0
                                   : info.GetControlFpgaParams().GetCaptureCount();
    m_capture.Initialize(hw.GetCaptureWindow(), &hw.GetCyclic(), m_feedback_manager, m_axis_manager, count);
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
    if (CFieldbus* fieldbus = GetFieldbus()) {
        fieldbus->SetCapture(&m_capture);
    }
}

void CDriveCore::RegisterCommands()
{
    CCore::RegisterCommands();
    RegisterFaultAndWarningCommands();
    m_supervision.RegisterCommands(GetCommandList());
    m_brakes.RegisterCommands(GetCommandList());
    m_axis_manager.RegisterCommands(GetCommandList(), m_feedback_manager, &GetUserManager());
    m_feedback_manager.RegisterCommands(GetCommandList());
    for (const auto& adapter : m_adapters) {
        adapter->RegisterCommands(GetCommandList(), GetHwInterface().GetSystemInfo());
    }
    for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
        channel->RegisterCommands(GetCommandList());
    }
    m_io_connection.RegisterCommands(GetCommandList());
    // Before the encoder outputs, which observe the connectors' keywords.
    for (const std::unique_ptr<CConnector>& connector : m_connectors) {
        connector->RegisterCommands(GetCommandList());
    }
    for (const auto& [id, channel] : m_eeo.GetChannels()) {
        channel->RegisterCommands(GetCommandList());
    }
    m_compare.RegisterCommands(GetCommandList());
    // The compare channel count (0, 1 or 2), without a name.
    GetCommandList().RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        ID_COMPARE_COUNT, "", 1, 0, 0, 0, 1, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_compare.GetCountCell())));
    m_capture.RegisterCommands(GetCommandList());
    if (m_action_table) {
        m_action_table->RegisterCommands(GetCommandList());
    }
    if (m_sequencer) {
        m_sequencer->RegisterCommands(GetCommandList());
    }
    if (m_tf_loader) {
        m_tf_loader->RegisterCommands(GetCommandList(),
                                      {GetHwInterface().GetFlashDriver(),
                                       GetHwInterface().GetSystemInfo().GetAxisCount(), &m_axis_manager});
    }
    // Once every keyword exists: the loop models' keywords (AXIS#.PL.KFB.PIN,
    // AXIS#.IL.COMPTABLE.*) come with the model keywords just above.
    m_axis_manager.AttachCommandBlockChecks(GetCommandList());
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

// The axes' fault clearing joins with their enable and fault handling;
// until then no axis fault can be raised, so there is none to clear.
EStatus CDriveCore::ClearFaults(std::uint16_t /*requester*/)
{
    return STATUS_SUCCESS;
}

void CDriveCore::SetDriveFault() {}

void CDriveCore::SetSimulationMode(bool /*on*/) {}

// The current-loop tables join with the current regulator.
void CDriveCore::WriteCurrentLoopTables() {}

// The axes' current scaling joins with the current scaling.
void CDriveCore::SetUpCurrentScaling() {}

EStatus CDriveCore::InitializeBeforeThreadsStart()
{
    EStatus result = CCore::InitializeBeforeThreadsStart();
    BuildTables();
    for (const auto& adapter : m_adapters) {
        adapter->SetAvailableImage(m_adapter_settings.warning != 0, m_adapter_settings.version.data(),
                                   m_adapter_settings.image, m_adapter_settings.length);
    }
    // After the DIOs and the feedbacks exist.
    for (const std::unique_ptr<CConnector>& connector : m_connectors) {
        if (connector->Initialize() != STATUS_SUCCESS) {
            VRX_LOG("core/src/CDriveCore", Log::Thread, Log::Error, "Failed to setup X%d connector",
                    static_cast<int>(connector->GetNumber()));
        }
    }
    m_tessaform.RegisterCommands(GetCommandList(), m_axis_manager.GetAxisCount());
    if (!CHwInterface::IsStartupOverrideActive() && !LinkModelAddresses()) {
        VRX_LOG("core/src/CDriveCore", Log::Thread, Log::Error,
                "Tessaform Initialization failed, check error log and correct model.");
        result = 1;
    }
    if (m_supervision.IsBuilt()) {
        (void)m_supervision.GetTemperatureSensorManager().CreateSensors(GetHwInterface());
    }
    // The power-stage sensor of axis 2 is the second sensor when there is
    // one, else the first; without a sensor the read fails and 25 C applies.
    constexpr std::int32_t FAILED_READ_TEMPERATURE = 25;
    const auto& sensors = m_supervision.TemperatureSensors();
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        std::int32_t temperature = FAILED_READ_TEMPERATURE;
        if (number == 2 && sensors.size() >= 2) {
            temperature = sensors[1].reading;
        } else if (!sensors.empty()) {
            temperature = sensors[0].reading;
        }
        m_axis_manager.GetAxis(CId(number))
            ->GetControl()
            .GetCurrentRegulator()
            .GetPwmFrequencyControl()
            .SetLimitingTemperatures(temperature);
    }
    return result;
}

void CDriveCore::SetUpFieldbus()
{
    // The block model's fieldbus entries join the fieldbus table first.
    GetFieldbus()->CheckFieldbusMapping(GetCommandList(), m_tessaform);
    GetFieldbus()->CreateObjects(GetCommandList(), GetSafetySystemSlot(), &m_tessaform);
}

bool CDriveCore::InitializeAfterThreadsStart()
{
    const bool result = CCore::InitializeAfterThreadsStart();
    m_supervision.ApplyPowerBoardParameters();
    // A bus reading beyond the measurable range at start is a fault.
    CHwInterface& hw = GetHwInterface();
    const std::int32_t bus_millivolts = hw.ReadBusVoltage();
    const auto bus_reading = static_cast<std::uint16_t>(bus_millivolts <= 0 ? 0 : bus_millivolts / 1000);
    m_supervision.GetBusVoltage().SetReadingOutOfRange(CBusVoltage::IsReadingBeyondRange(
        bus_reading, hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale()));
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        axis.UpdateCurrentScaling();
        axis.InitializeAfterThreadsStart(GetCommandList());
    }
    // Each channel identifies its encoder; the axes using it take their
    // motor parameters from its memory.
    for (const std::unique_ptr<CPositionFeedback>& channel : m_feedback_channels) {
        channel->Identify();
    }
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        CAxis& axis = *m_axis_manager.GetAxis(CId(number));
        if (!IsDriveInFallbackMode()) {
            (void)axis.RestoreHomingOffset();
        }
    }
    return result;
}

void CDriveCore::MarkInitializationFailed()
{
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        m_axis_manager.GetAxis(CId(number))->FaultInputs().initialization_failed = 1;
    }
}

void CDriveCore::UpdateMonitoring() {}

void CDriveCore::UpdateLineUpNode() {}

void CDriveCore::UpdateMotion() {}

void CDriveCore::UpdateFaultsAndStatus() {}
