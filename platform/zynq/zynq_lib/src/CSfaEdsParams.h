// The two descriptions of a smart feedback adapter: the FPGA description block
// at the start of its register space and the factory description file in its
// flash. Reads both, derives the FPGA version texts, prints the adapter's
// information and descriptions and writes the factory description back.
#pragma once

#include <array>
#include <cstdint>

#include "CFpgaModuleMasterModule.h"
#include "CSfaFlashEdsParams.h"
#include "CSfaFpgaEdsParams.h"
#include "EStatus.h"

class CCharBuf;
class CExternalModuleMaster;
class CModuleMasterFlash;

class CSfaEdsParams
{
public:
    static constexpr std::size_t VERSION_SIZE = 64;
    static constexpr const char* FACTORY_FILE = "ParamSfaFactory";
    static constexpr const char* OPERATIONAL_FILE = "FpgaSfaOperational";
    static constexpr const char* FALLBACK_FILE = "FpgaSfaFallback";
    // Read-failure flags, the same bits as the adapter's faults.
    static constexpr std::uint32_t FAILED_FPGA_DESCRIPTION = 0x2000000;
    static constexpr std::uint32_t FAILED_FACTORY_DESCRIPTION = 0x4000000;

    CSfaEdsParams(CExternalModuleMaster& master, CModuleMasterFlash& flash);
    CSfaEdsParams(const CSfaEdsParams&) = delete;
    CSfaEdsParams& operator=(const CSfaEdsParams&) = delete;

    // Reads the FPGA description block and forms the installed or the
    // fallback version text; marks that image's file present.
    EStatus ReadFpgaInfo();
    // Reads and parses "ParamSfaFactory"; the caller holds flash access.
    EStatus ReadFlashEds();
    // Prints every record of "ParamSfaFactory" (in its own flash bracket).
    EStatus PrintFactoryEds(CCharBuf& output);
    // Prints every record of the FPGA description block.
    EStatus PrintFpgaEds(CCharBuf& output);
    // The seven information lines ("--" for each while not initialised).
    EStatus PrintInformation(CCharBuf& output, bool initialized, const char* available_version);
    // Writes the factory set as "ParamSfaFactory" into the flash.
    EStatus ProgramEds(CModuleMasterFlash& flash);

    CSfaFpgaEdsParams& Fpga() { return m_fpga; }
    CSfaFlashEdsParams& Factory() { return m_factory; }
    const CSfaFpgaEdsParams& Fpga() const { return m_fpga; }
    const CSfaFlashEdsParams& Factory() const { return m_factory; }
    std::uint32_t GetReadFailures() const { return m_read_failures; }
    void ClearReadFailures() { m_read_failures = 0; }
    const char* GetInstalledVersion() const { return m_installed_version.data(); }
    const char* GetFallbackVersion() const { return m_fallback_version.data(); }

private:
    CModuleMasterFlash& m_flash;
    CSfaFpgaEdsParams m_fpga;
    CSfaFlashEdsParams m_factory;
    CFpgaEmmModule m_window;
    std::uint32_t m_read_failures = 0;
    std::array<char, VERSION_SIZE> m_installed_version{};
    std::array<char, VERSION_SIZE> m_fallback_version{};
};
