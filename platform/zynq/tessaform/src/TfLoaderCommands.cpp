// The model keywords of the loader: the slot keywords of the loop-model
// slots 1-8 (TF.MODEL#.ERASE, VER, NAME, ACTIVE, STATE), TF.USERBUFFER and the
// four model listings.
#include <memory>
#include <string>

#include "AxisModelSignals.h"
#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"
#include "TfLoader.h"

namespace {

constexpr std::uint8_t FIRST_SLOT_WITH_KEYWORDS = 1;
constexpr std::uint8_t LAST_SLOT_WITH_KEYWORDS = 8;
constexpr std::uint16_t LAST_USER_BUFFER_INDEX = IModelHost::USER_BUFFER_SIZE - 1;

// The setter of TF.MODEL#.STATE: a raw write that bypasses the request's
// limits is refused like a request (4 above 1, 6 below 0), instead of
// turning any non-zero value into "on".
class CModelStateSetter : public CSetCmdDataReturnEStatusArg<IModelHost, bool, CId>
{
public:
    using CSetCmdDataReturnEStatusArg::CSetCmdDataReturnEStatusArg;
    EStatus SetValue(std::uint64_t value) override
    {
        bool state = false;
        const EStatus status = CCommandValue(value).TryTo(state);
        return status != STATUS_SUCCESS ? status : CSetCmdDataReturnEStatusArg::SetValue(value);
    }
    void SetValueRef(const std::uint64_t& value) override { (void)SetValue(value); }
};

}  // namespace

void TfLoader::RegisterCommands(CCommandList& list, const SKeywordContext& context)
{
    VRX_ASSERT_AT(m_drive != nullptr, "platform/zynq/tessaform/src/TfLoader", __LINE__);
    m_flash = context.flash;
    IModelHost* drive = m_drive;
    using Text = CGetCmdDataReturnExpectedWithArg<TfLoader, const char*, CId>;
    using Flag = CGetCmdDataReturnExpectedWithArg<TfLoader, bool, CId>;
    for (std::uint8_t s = FIRST_SLOT_WITH_KEYWORDS; s <= LAST_SLOT_WITH_KEYWORDS; ++s) {
        const CId slot(s);
        const auto holds_model = [drive, s] { return drive->Model(s) != nullptr; };
        if (s >= IModelHost::FIRST_USER_SLOT) {
            list.RegisterCommand(new CActionCommand(
                ID_MODEL_ERASE, "TF.MODEL#.ERASE", s, ATT_GROUPED | ATT_MAINTAINER,
                std::make_shared<CSimpleActionCommandDataWithArg<TfLoader, CId>>(
                    this, [](TfLoader* loader, CId id) { return loader->EraseModel(id); }, slot)));
        }
        auto* version = new CReadOnlyCommand<const char*>(
            ID_MODEL_VERSION, "TF.MODEL#.VER", s, MODEL_TEXT_LENGTH, ATT_GROUPED, 0, FieldbusDataType::Info,
            std::make_shared<Text>(this, [](TfLoader* loader, CId id) { return loader->GetModelVersion(id); }, slot));
        version->SetInUseCallback(holds_model);
        list.RegisterCommand(version);
        auto* name = new CReadOnlyCommand<const char*>(
            ID_MODEL_NAME, "TF.MODEL#.NAME", s, MODEL_TEXT_LENGTH, ATT_GROUPED, 0, FieldbusDataType::Info,
            std::make_shared<Text>(this, [](TfLoader* loader, CId id) { return loader->GetModelName(id); }, slot));
        name->SetInUseCallback(holds_model);
        list.RegisterCommand(name);
        auto* active = new CReadOnlyCommand<bool>(
            ID_MODEL_ACTIVE, "TF.MODEL#.ACTIVE", s, 0, ATT_GROUPED, 0, FieldbusDataType::Integer,
            std::make_shared<Flag>(this, [](TfLoader* loader, CId id) { return loader->GetModelActive(id); }, slot));
        active->SetInUseCallback(holds_model);
        list.RegisterCommand(active);

        // The loop models of the drive's axes run by default. A slot that
        // holds no model can never be switched on (models load only at
        // start-up): its default is off, so that a parameter reset or load
        // does not fail on it.
        const bool default_state = s <= context.systemAxisCount && drive->Model(s) != nullptr;
        auto* state = new CReadWriteCommand<bool>(
            ID_MODEL_STATE, "TF.MODEL#.STATE", s, default_state, ATT_GROUPED | ATT_NV, 0, FieldbusDataType::Integer, true,
            std::make_shared<Flag>(this, [](TfLoader* loader, CId id) { return loader->GetModelActive(id); }, slot),
            std::make_shared<CModelStateSetter>(
                drive, [](IModelHost* owner, bool value, CId id) {
                    return owner->SetModelState(static_cast<std::uint8_t>(id.Get()), value);
                },
                slot),
            std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
        // A negative request value reaches the limits and is answered 6
        // ("less than minimum"), not refused as a minus sign.
        state->AddFlags(ATT_SIGNED);
        state->SetInUseCallback(holds_model);
        list.RegisterCommand(state);

        if (drive->Model(s)) {
            drive->Model(s)->m_active = default_state ? 1 : 0;
            // The keywords the model's blocks declare, whether it runs or not.
            drive->RegisterModelKeywords(drive->Model(s));
        }
    }
    // The linked models now run as their state keywords say: each axis
    // takes the torque block its active models give it.
    drive->MarkTorqueBlocks();

    // The axes read their current-loop offset through their record; an axis
    // whose keyword is not registered keeps none.
    const std::vector<CCommand*> offsets = list.GetInstances(ID_CURRENT_OFFSET);
    for (std::size_t index = 0; index < context.axisCount; ++index) {
        if (index < IModelHost::AXIS_RECORDS) {
            drive->GetAxisSignals(index).currentOffsetKeyword = index < offsets.size() ? offsets[index] : nullptr;
        }
    }

    double* buffer = drive->GetUserBuffer().data();
    std::shared_ptr<CCommandLimits> limits = drive->GetUserBufferLimits();
    if (!limits) {
        limits = std::make_shared<CCommandLimitsMinMax<double>>(-DOUBLE_LIMITS_FULL_RANGE, DOUBLE_LIMITS_FULL_RANGE);
    }
    list.RegisterCommand(new CReadWriteArrayCommand<double>(
        ID_USER_BUFFER, "TF.USERBUFFER", 1, 0.0, 0, LAST_USER_BUFFER_INDEX, ATT_RECORDABLE, 0, FieldbusDataType::Real,
        std::make_shared<CGetCmdArrayDataDirect<double>>(buffer), std::make_shared<CSetCmdArrayDataDirect<double>>(buffer),
        limits));
    drive->RegisterModelListCommands(list);
}

EStatus TfLoader::EraseModel(CId slot)
{
    if (slot.Get() < IModelHost::MODEL_SLOTS && m_drive != nullptr && m_drive->Model(slot.Get())) {
        // The model stays loaded and linked until the next start, which
        // finds no file for the slot.
        m_drive->Model(slot.Get())->m_active = 0;
    }
    const char* name = SlotFileName(slot.Get());
    std::unique_ptr<IFile> file =
        m_flash != nullptr && name != nullptr ? IFileFactory::CreateFile(*m_flash, name) : std::unique_ptr<IFile>{};
    if (!file) {
        return CmdStatus::FlashFileNotFound;
    }
    const EStatus exists = file->Exists();
    if (exists != STATUS_SUCCESS) {
        return exists;
    }
    return file->Delete();
}

namespace {

// The model of a slot below 10, or null; 60 for a slot of 10 or more.
template <typename T, typename F>
CExpected<T> FromModel(IModelHost* drive, CId slot, T none, F field)
{
    if (slot.Get() >= IModelHost::MODEL_SLOTS) {
        return CExpected<T>(none, CmdStatus::InvalidIndex);
    }
    const std::shared_ptr<Tessaform::CModel> model = drive != nullptr ? drive->Model(slot.Get()) : nullptr;
    return model ? CExpected<T>(field(*model)) : CExpected<T>(none);
}

}  // namespace

CExpected<const char*> TfLoader::GetModelVersion(CId slot) const
{
    return FromModel<const char*>(m_drive, slot, "", [](const Tessaform::CModel& model) { return model.m_version.c_str(); });
}

CExpected<const char*> TfLoader::GetModelName(CId slot) const
{
    return FromModel<const char*>(m_drive, slot, "", [](const Tessaform::CModel& model) { return model.m_name.c_str(); });
}

CExpected<bool> TfLoader::GetModelActive(CId slot) const
{
    return FromModel<bool>(m_drive, slot, false, [](const Tessaform::CModel& model) { return model.m_active != 0; });
}
