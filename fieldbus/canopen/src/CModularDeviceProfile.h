// The modular device profile of the EtherCAT slave: the list of the modules
// the drive has (the safety parameter module of each axis and the fitted
// option connectors) and the objects 0xF000, 0xF030 and 0xF050 through which
// the master reads the detected modules and writes the ones it configured.
#pragma once

#include <cstdint>
#include <vector>

#include "CExpected.h"
#include "CProfile.h"
#include "EStatus.h"

class CCanOpenStack;
class CSystemInfo;

namespace CanOpen {

class CModularDeviceProfile : public CProfile
{
public:
    static constexpr std::uint16_t INDEX_DEVICE_PROFILE = 0xF000;
    static constexpr std::uint16_t INDEX_IDENT_LIST = 0xF030;
    static constexpr std::uint16_t INDEX_DETECTED_IDENT_LIST = 0xF050;
    static constexpr std::uint16_t MODULE_INDEX_DISTANCE = 16;
    // The sources the master's module choice selects, written to the safety
    // monitor's parameter-source command (one instance per axis).
    static constexpr std::uint64_t SOURCE_PC_TOOL = 0;
    static constexpr std::uint64_t SOURCE_SRA = 4;
    // Connector modules.
    static constexpr std::uint32_t MODULE_X22 = 0x400000;
    static constexpr std::uint32_t MODULE_X23 = 0x800000;
    static constexpr std::uint32_t MODULE_X2_X5 = 0x1000000;

    // Builds the module list from the board description and the stack's
    // safety card type (main, while the stack is built).
    CModularDeviceProfile(const CCanOpenStack& stack, CSystemInfo& system_info);

    // Keeps the command list; on an EtherCAT board creates the three objects.
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    std::uint16_t GetModuleIndexDistance() const { return MODULE_INDEX_DISTANCE; }
    std::uint16_t GetMaxModules() const { return static_cast<std::uint16_t>(m_module_idents.size()); }
    // 60 for a position beyond the list.
    CExpected<std::uint32_t> GetModuleIdent(std::uint16_t position) const;
    // The master plugs module `ident` at `position` (a write of 0xF030):
    // a connector module only when fitted, and with a safety card only the
    // axis's PC-tool or SRA module (alone or of the second revision), which
    // also selects the axis's safety parameter source. A refusal answers 3
    // (60 beyond the list) and changes nothing. Runs on the thread that
    // serves the SDO write.
    EStatus SetModuleIdent(std::uint32_t ident, std::uint16_t position);

    const std::vector<std::uint32_t>& GetModuleIdents() const { return m_module_idents; }

    // The option connectors the board carries, from its description.
    static bool IsX22Fitted(const CSystemInfo& system_info);
    static bool IsX23Fitted(const CSystemInfo& system_info);
    static bool IsX2X5Fitted(const CSystemInfo& system_info);

private:
    std::vector<std::uint32_t> m_module_idents;
    // The owner of the safety card's presence and type (FS3 or FS2).
    const CCanOpenStack& m_stack;
    CSystemInfo& m_system_info;
    CCommandList* m_command_list = nullptr;
};

}  // namespace CanOpen
