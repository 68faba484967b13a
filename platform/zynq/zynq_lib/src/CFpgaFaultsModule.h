// The fault registers of one FPGA module: the module's register window and
// the FPGA register space it lives in.
#pragma once

class CFpgaModule;
class CFpgaGeneralPurposeDouble;

class CFpgaFaultsModule
{
public:
    CFpgaFaultsModule(CFpgaModule& window, CFpgaGeneralPurposeDouble& fpga) : m_window(window), m_fpga(fpga) {}
    virtual ~CFpgaFaultsModule() = default;
    CFpgaFaultsModule(const CFpgaFaultsModule&) = delete;
    CFpgaFaultsModule& operator=(const CFpgaFaultsModule&) = delete;

    CFpgaModule& GetWindow() { return m_window; }
    CFpgaGeneralPurposeDouble& GetFpga() { return m_fpga; }

private:
    CFpgaModule& m_window;
    CFpgaGeneralPurposeDouble& m_fpga;
};
