#include "CModularDeviceProfile.h"

#include <memory>
#include <string>

#include "CCanOpenStack.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFieldbus.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace CanOpen {

namespace {

constexpr const char* kModularDevice_SourcePath = "fieldbus/canopen/src/CModularDeviceProfile";
// The bit that marks axis 1 of a dual-axis drive.
constexpr std::uint32_t kModularDevice_DualAxisBit = 0x1000000;

namespace Ids = Safety::SafetyModuleIdentifiers;

}  // namespace

CModularDeviceProfile::CModularDeviceProfile(const CCanOpenStack& stack, CSystemInfo& system_info)
    : m_stack(stack), m_system_info(system_info)
{
    if (m_stack.HasSafetyCard()) {
        const bool fs3 = m_stack.HasFs3Card();
        if (system_info.GetAxisCount() == 2) {
            m_module_idents.push_back(fs3 ? Ids::M8 : Ids::M1);
            m_module_idents.push_back(fs3 ? Ids::M9 : Ids::M3);
        } else {
            m_module_idents.push_back(fs3 ? Ids::M7 : Ids::M2);
        }
    }
    if (IsX22Fitted(m_system_info)) {
        m_module_idents.push_back(MODULE_X22);
    }
    if (IsX23Fitted(m_system_info)) {
        m_module_idents.push_back(MODULE_X23);
    }
    if (IsX2X5Fitted(m_system_info)) {
        m_module_idents.push_back(MODULE_X2_X5);
    }
}

bool CModularDeviceProfile::IsX22Fitted(const CSystemInfo& system_info)
{
    return system_info.IsConnectorUsed(22);
}

bool CModularDeviceProfile::IsX23Fitted(const CSystemInfo& system_info)
{
    return system_info.IsConnectorUsed(23);
}

bool CModularDeviceProfile::IsX2X5Fitted(const CSystemInfo& system_info)
{
    return system_info.IsConnectorUsed(2) || system_info.IsConnectorUsed(5);
}

void CModularDeviceProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& list,
                                          SafetyContext /*context*/)
{
    m_command_list = &list;
    if (m_system_info.GetFieldbusType() != FieldbusTypes::ETHERCAT) {
        return;
    }
    using Self = CModularDeviceProfile;
    using Helper = CObjectDictionaryHelper;
    Helper::AddNumElementsObject(dictionary, "Modular device profile", INDEX_DEVICE_PROFILE, OBJECT_CODE_RECORD, 1,
                                 ACCESS_READ_ONLY);
    Helper::AddReadOnlyDataObject<std::uint16_t>(
        dictionary, "Module index distance", INDEX_DEVICE_PROFILE, 1, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, 0,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* self) { return self->GetModuleIndexDistance(); }));
    Helper::AddReadOnlyDataObject<std::uint16_t>(
        dictionary, "Maximum number of modules", INDEX_DEVICE_PROFILE, 2, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, 0,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(this,
                                                                     [](Self* self) { return self->GetMaxModules(); }));

    using Getter = CGetCmdDataReturnExpectedWithArg<Self, std::uint32_t, std::uint16_t>;
    using Setter = CSetCmdDataReturnEStatusArg<Self, std::uint32_t, std::uint16_t>;
    const auto get = [](Self* self, std::uint16_t position) { return self->GetModuleIdent(position); };
    Helper::AddNumElementsObject(dictionary, "Module Ident List", INDEX_IDENT_LIST, OBJECT_CODE_RECORD, 1,
                                 ACCESS_READ_WRITE);
    for (std::uint16_t position = 0; position < m_module_idents.size(); ++position) {
        Helper::AddDataObject<std::uint32_t>(
            dictionary, "Module Ident " + std::to_string(position + 1), INDEX_IDENT_LIST,
            static_cast<std::uint8_t>(position + 1), ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false,
            false, CObject::DEFAULT_WRITE_STATE, 0, std::make_shared<Getter>(this, get, position),
            std::make_shared<Setter>(
                this, [](Self* self, std::uint32_t ident, std::uint16_t p) { return self->SetModuleIdent(ident, p); },
                position),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU));
    }
    Helper::AddNumElementsObject(dictionary, "Detected Module Ident List", INDEX_DETECTED_IDENT_LIST,
                                 OBJECT_CODE_RECORD, 1, ACCESS_READ_ONLY);
    for (std::uint16_t position = 0; position < m_module_idents.size(); ++position) {
        Helper::AddReadOnlyDataObject<std::uint32_t>(
            dictionary, "Module Ident " + std::to_string(position + 1), INDEX_DETECTED_IDENT_LIST,
            static_cast<std::uint8_t>(position + 1), ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false,
            false, 0, std::make_shared<Getter>(this, get, position));
    }
}

CExpected<std::uint32_t> CModularDeviceProfile::GetModuleIdent(std::uint16_t position) const
{
    if (position >= m_module_idents.size()) {
        return CExpected<std::uint32_t>(0, CmdStatus::InvalidIndex);
    }
    return CExpected<std::uint32_t>(m_module_idents[position]);
}

EStatus CModularDeviceProfile::SetModuleIdent(std::uint32_t ident, std::uint16_t position)
{
    VRX_LOG(kModularDevice_SourcePath, Log::Fieldbus, Log::Info,
            "Module ident 0x%x is set on sub-index %d by ECAT master", static_cast<unsigned>(ident),
            static_cast<int>(position));
    if (position >= m_module_idents.size()) {
        return CmdStatus::InvalidIndex;
    }
    if (m_command_list == nullptr) {
        VRX_LOG(kModularDevice_SourcePath, Log::Fieldbus, Log::Error, "Command list not valid yet");
        return CmdStatus::InvalidData;
    }
    const struct
    {
        std::uint32_t ident;
        bool fitted;
        const char* text;
    } connectors[] = {{MODULE_X22, IsX22Fitted(m_system_info), "Module set to X22 but X22 not fitted"},
                      {MODULE_X23, IsX23Fitted(m_system_info), "Module set to X23 but X23 not fitted"},
                      {MODULE_X2_X5, IsX2X5Fitted(m_system_info), "Module set to X2 but X2 not fitted"}};
    bool connector = false;
    for (const auto& c : connectors) {
        if (ident == c.ident) {
            if (!c.fitted) {
                VRX_LOG(kModularDevice_SourcePath, Log::Fieldbus, Log::Error, "%s", c.text);
                return CmdStatus::InvalidData;
            }
            connector = true;
        }
    }
    if (!connector && m_stack.HasSafetyCard()) {
        const bool fs3 = m_stack.HasFs3Card();
        const bool dual = m_system_info.GetAxisCount() == 2;
        std::uint32_t pc_tool = 0;
        std::uint32_t sra = 0;
        if (position == 0) {
            pc_tool = fs3 ? Ids::T8 : Ids::T2;
            sra = fs3 ? Ids::M7 : Ids::M2;
            if (dual) {
                pc_tool |= kModularDevice_DualAxisBit;
                sra |= kModularDevice_DualAxisBit;
            }
        } else {
            pc_tool = fs3 ? Ids::T9 : Ids::T3;
            sra = fs3 ? Ids::M9 : Ids::M3;
        }
        // A value that holds every bit of a module (of any revision or with
        // further bits) is that module; the PC-tool module is tested first.
        const auto matches = [ident](std::uint32_t module) {
            return (ident & module) == module;
        };
        std::uint64_t source = 0;
        if (matches(pc_tool)) {
            source = SOURCE_PC_TOOL;
        } else if (matches(sra)) {
            source = SOURCE_SRA;
        } else {
            VRX_LOG(kModularDevice_SourcePath, Log::Fieldbus, Log::Error,
                    "Attempted to set invalid safety module 0x%08x for model", static_cast<unsigned>(ident));
            return CmdStatus::InvalidData;
        }
        const std::vector<CCommand*>& places =
            m_command_list->InstancesOf(Safety::CSafeMotionMonitor::ID_GENERAL_0XEA);
        const std::size_t instance = position + 1U;
        if (instance > places.size() || places[instance - 1U] == nullptr) {
            return CmdStatus::InvalidData;
        }
        const EStatus status = places[instance - 1U]->WriteDirect(0, &source);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_module_idents[position] = ident;
    return STATUS_SUCCESS;
}

}  // namespace CanOpen
