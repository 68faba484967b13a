// The Modules and Slots of the slave information document: each module's
// text is collected whole in a static area first, because the CRC-32 over it
// precedes it in the Module element.
#include <algorithm>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCrc32.h"
#include "CGenerateEsi.h"
#include "CModularDeviceProfile.h"
#include "CSystemInfo.h"
#include "Log.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSafetySystem.h"

namespace {

// The text of the module being written. One area for every generator, so a
// generation is not re-entrant (it runs on service_thread only).
char s_esiModules_area[CGenerateEsi::MODULE_AREA_SIZE];

constexpr std::uint32_t kEsiModules_MinimumArea = 256;
// The SRA modules: the default module of their slot.
constexpr std::uint32_t kEsiModules_DefaultBits = 0x50000;
// The second CRC variant: polynomial 0x04C11DB7, most significant bit first.
constexpr std::uint8_t kEsiModules_CrcMsbFirst = 1;

constexpr const char* kEsiModules_OverrunText = "Error: print buffer overrun\r\n";

// The module text buffer over the static area. A module that comes within the
// margin of its end is reported and its text starts again behind an error
// line, so the writing never runs past the area.
class CCrcBuffer : public CCharBufWithExternalBuffer
{
public:
    CCrcBuffer(char* area, std::uint32_t capacity) : CCharBufWithExternalBuffer(area, capacity) {}

    std::uint8_t ChannelCode() const override { return 0; }
    // The text must stay whole until its CRC is computed, so nothing leaves early.
    void OnFull() override {}
    void CheckFill() override
    {
        const std::uint32_t length = GetLength();
        const std::uint32_t capacity = GetCapacity();
        if (length > capacity || capacity - length <= CGenerateEsi::MODULE_AREA_MARGIN) {
            VRX_LOG(CGenerateEsi::SOURCE_PATH, Log::Thread, Log::Error,
                    "Overrun detected: %d, %d (length, buffer size)", static_cast<int>(length),
                    static_cast<int>(capacity));
            Clear();
            // The error line is far shorter than the margin: this append
            // comes back here without a second overrun.
            *this << kEsiModules_OverrunText;
        }
    }
};

}  // namespace

void CGenerateEsi::BuildModuleList(bool fs3)
{
    EsiModuleListInputs inputs;
    inputs.axis_count = m_axis_count;
    inputs.safety_fitted = m_safety_fitted;
    inputs.fs3 = fs3;
    // A device without a revision of its own (the base device answers 0)
    // counts as revision 2, as every value other than 1 does.
    std::uint8_t revision = 0;
    if (m_safety_device != nullptr) {
        if (auto* device = dynamic_cast<Safety::CSafetyDevice*>(m_safety_device->get())) {
            revision = device->GetParameterRevision();
        }
    }
    inputs.parameter_revision = revision == 1 ? 1 : 2;
    inputs.x22_fitted = CanOpen::CModularDeviceProfile::IsX22Fitted(m_system_info);
    inputs.x23_fitted = CanOpen::CModularDeviceProfile::IsX23Fitted(m_system_info);
    inputs.x2_x5_fitted = CanOpen::CModularDeviceProfile::IsX2X5Fitted(m_system_info);
    m_modules = m_module_definitions.BuildModuleList(inputs);
}

void CGenerateEsi::WriteModule(const EsiModule& module)
{
    const std::uint32_t capacity = std::clamp(m_module_area_size, kEsiModules_MinimumArea, MODULE_AREA_SIZE);
    CCrcBuffer buffer(s_esiModules_area, capacity);

    // The module's text goes to the area; the output comes back however the
    // writing ends.
    struct OutputSwap
    {
        CCharBuf*& output;
        CCharBuf* saved;
        ~OutputSwap() { output = saved; }
    } swap{m_output, m_output};
    m_output = &buffer;
    m_current_module_sra = module.sra;

    WriteText("\r\n");
    WriteTabs(4);
    WriteFormatted("<Type ModuleIdent=\"#x%x\"", module.identifier);
    if (module.sra) {
        WriteText(" SRA_ParameterSupported=\"true\"");
    }
    WriteText(" ModuleClass=\"VRX7T\">");
    WriteEscaped(module.type_text);
    WriteText("</Type>\r\n");
    WriteTabs(4);
    WriteText("<Name>");
    WriteEscaped(module.name);
    WriteText("</Name>\r\n");
    if (module.rx_pdo != 0) {
        WriteModulePdo(module.rx_pdo, PDO_KIND_RX);
    }
    if (module.tx_pdo != 0) {
        WriteModulePdo(module.tx_pdo, PDO_KIND_TX);
    }
    if (module.groups.has_value()) {
        for (const EsiParaMappingGroup& group : *module.groups) {
            WriteSafetyParaMapping(group);
        }
    }
    WriteProfile(0, false, module.identifier);
    WriteTabs(3);
    WriteText("</Module>");

    m_output = swap.saved;
    CCrc32 crc(kEsiModules_CrcMsbFirst);
    crc.Update(buffer.GetText(), buffer.GetLength());
    WriteTabs(3);
    WriteFormatted("<Module Crc32=\"#x%08X\">", crc.GetValue());
    WriteText(buffer.GetText());
    WriteText("\r\n");
}

void CGenerateEsi::WriteSafetyParaMapping(const EsiParaMappingGroup& group)
{
    if (!m_name_index.IsBuilt()) {
        m_name_index.Build(*CanOpen::CObjectDictionary::GetInstance());
    }
    WritePdoOpen(group.mapping_index, PDO_KIND_SAFETY_PARAMETERS, group.fixed, false, group.sra != 0, false, nullptr);
    if (group.names != nullptr) {
        for (const std::string& name : *group.names) {
            if (const auto location = m_name_index.Find(name, group.mapping_index)) {
                WritePdoEntry(location->first, location->second, false);
            }
        }
    }
    WritePdoClose(PDO_KIND_SAFETY_PARAMETERS);
}

void CGenerateEsi::WriteSlots()
{
    WriteTabs(4);
    WriteText("<Slots SlotPdoIncrement=\"16\" SlotIndexIncrement=\"#x800\" DownloadModuleIdentList=");
    WriteText(m_safety_fitted ? "\"1\">\r\n" : "\"0\">\r\n");
    if (m_safety_fitted) {
        for (std::uint16_t slot = 1; slot <= m_axis_count; ++slot) {
            WriteTabs(5);
            WriteText("<Slot MinInstances=\"1\" MaxInstances=\"1\">\r\n");
            WriteTabs(6);
            WriteFormatted("<Name>Slot %u</Name>\r\n", static_cast<unsigned>(slot - 1));
            bool has_default = false;
            for (const EsiModule& module : m_modules) {
                if (module.slot != slot) {
                    continue;
                }
                const bool is_default = (module.identifier & kEsiModules_DefaultBits) != 0;
                VRX_ASSERT_AT(!(is_default && has_default), SOURCE_PATH, __LINE__);
                has_default = has_default || is_default;
                WriteTabs(6);
                WriteText(is_default ? "<ModuleIdent Default=\"1\">" : "<ModuleIdent Default=\"0\">");
                WriteFormatted("#x%X</ModuleIdent>\r\n", module.identifier);
            }
            WriteTabs(5);
            WriteText("</Slot>\r\n");
        }
    }
    const auto connector_slot = [this](const char* name, std::uint32_t identifier) {
        WriteTabs(5);
        WriteText("<Slot MinInstances=\"0\" MaxInstances=\"1\">\r\n");
        WriteTabs(6);
        WriteFormatted("<Name>%s</Name>\r\n", name);
        WriteTabs(6);
        WriteFormatted("<ModuleIdent Default=\"1\">#x%X</ModuleIdent>\r\n", identifier);
        WriteTabs(5);
        WriteText("</Slot>\r\n");
    };
    if (CanOpen::CModularDeviceProfile::IsX2X5Fitted(m_system_info)) {
        connector_slot("X2/X5", CanOpen::CModularDeviceProfile::MODULE_X2_X5);
    }
    connector_slot("X22", CanOpen::CModularDeviceProfile::MODULE_X22);
    connector_slot("X23", CanOpen::CModularDeviceProfile::MODULE_X23);
    WriteTabs(4);
    WriteText("</Slots>\r\n");
}
