// The drive core's linking of the loaded block models, before the threads
// start: the targets the drive-signal blocks bind to, the routing of the
// axes' model signals and the slots in their order.
#include <cstdint>
#include <memory>
#include <utility>

#include "CAnalogInput.h"
#include "CAnalogIoManager.h"
#include "CAnalogOutput.h"
#include "CAxis.h"
#include "CDigitalIo.h"
#include "CDigitalIoManager.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "Capture/CCaptureChannel.h"
#include "Log.h"
#include "Tessaform/TfModelListCommands.h"
#include "TfLoader.h"

bool CDriveCore::LinkModelAddresses()
{
    const auto linkable = [this](std::uint8_t slot) {
        const std::shared_ptr<Tessaform::CModel>& model = m_tessaform.Model(slot);
        return model && model->m_loaded != 0;
    };
    if (!m_tf_loader || !linkable(0)) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "No Action Table!");
        return false;
    }
    // What the drive-signal blocks bind to besides the axis records.
    CTessaformDrive::SLinkTargets targets;
    targets.analogInput = [this](std::uint8_t number) -> CAnalogInput* {
        if (GetAnalogIoManager() != nullptr) {
            for (CAnalogInput* input : GetAnalogIoManager()->GetInputs()) {
                if (input != nullptr && input->GetId() == number) {
                    return input;
                }
            }
        }
        return nullptr;
    };
    targets.analogOutput = [this](std::uint8_t number) -> CAnalogOutput* {
        if (GetAnalogIoManager() != nullptr) {
            for (const auto& output : GetAnalogIoManager()->GetOutputs()) {
                if (output && output->GetNumber() == number) {
                    return output.get();
                }
            }
        }
        return nullptr;
    };
    targets.digitalOutput = [this](std::uint8_t number) -> CDigitalIo* {
        return GetDigitalIoManager() != nullptr ? GetDigitalIoManager()->FindOutput(number) : nullptr;
    };
    targets.digitalInputStates =
        GetDigitalIoManager() != nullptr ? GetDigitalIoManager()->GetRearrangers().inputs.GetWordAddress() : nullptr;
    targets.captureChannel = [this](std::uint16_t number) -> CCaptureChannelData* {
        CCaptureChannel* channel = m_capture.GetChannel(number);
        return channel != nullptr ? &channel->GetData() : nullptr;
    };
    targets.feedbackPosition = [this](std::uint16_t number) -> std::int64_t* {
        IPositionFeedback* feedback = m_feedback_manager.FindFeedback(number);
        return feedback != nullptr ? feedback->GetPositionAddress() : nullptr;
    };
    m_tessaform.SetLinkTargets(std::move(targets));

    const EStatus status = m_tf_loader->LinkModelAddresses(0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "LinkModelAddresses failed [%d]", status);
        return false;
    }
    Tessaform::RegisterModelBlockOutputKeywords(GetCommandList(), m_tessaform.Model(0));
    m_tessaform.Model(0)->m_active = 1;
    // Every axis's model signals come from the axis: the sources point at its
    // variables and are routed.
    for (std::uint8_t number = 1; number <= m_axis_manager.GetAxisCount(); ++number) {
        AxisModelSignals& signals = m_tessaform.GetAxisSignals(number - 1U);
        m_axis_manager.GetAxis(CId(number))->BindModelInputs(signals);
        signals.SelectOwnOutputs();
    }
    // Links a factory or user slot; a failure is that model's failure on
    // axis indices 0 and 1 and does not stop the others.
    const auto link_slot = [&](std::uint8_t slot, bool factory) {
        if (!linkable(slot)) {
            return false;
        }
        const EStatus result = m_tf_loader->LinkModelAddresses(slot);
        if (result != STATUS_SUCCESS) {
            VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Debug, "LinkModelAddresses [%s] failed [%d]",
                    TfLoader::SlotFileName(slot), result);
            for (const std::uint16_t axis_index : {0, 1}) {
                if (factory) {
                    m_tessaform.ReportFactoryModelLoadFailure(slot, axis_index);
                } else {
                    m_tessaform.ReportUserModelLoadFailure(slot, axis_index);
                }
            }
            return false;
        }
        Tessaform::RegisterModelBlockOutputKeywords(GetCommandList(), m_tessaform.Model(slot));
        return true;
    };
    m_linked_factory_models = 0;
    for (std::uint8_t slot = 1; slot <= 4 && slot - 1 < m_axis_manager.GetAxisCount(); ++slot) {
        if (link_slot(slot, true)) {
            ++m_linked_factory_models;
        }
    }
    if (m_linked_factory_models == 0) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "No Factory Model loaded!");
    }
    if (!CHwInterface::IsStartupOverrideActive()) {
        for (std::uint8_t slot = 5; slot <= 8; ++slot) {
            (void)link_slot(slot, false);
        }
    }
    if (!linkable(9)) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Info, "No Sequencer model in Flash Memory");
        return true;
    }
    const EStatus sequencer = m_tf_loader->LinkModelAddresses(9);
    if (sequencer != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_CORE_PATH, Log::Thread, Log::Error, "Sequencer LinkModelAddresses failed [%d]", sequencer);
        return false;
    }
    Tessaform::RegisterModelBlockOutputKeywords(GetCommandList(), m_tessaform.Model(9));
    m_tessaform.Model(9)->m_active = 1;
    return true;
}
