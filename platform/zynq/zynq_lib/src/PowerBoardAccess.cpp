#include "PowerBoardAccess.h"

#include "CFpgaModuleMasterModule.h"
#include "CModuleMasterFlash.h"
#include "CParameterFileWriter.h"

EStatus CPowerBoardFiles::WriteParameterFile(const char* name, CParameterFileWriter& writer)
{
    return writer.WriteToModuleFlash(m_files, name);
}

void CPowerBoardFiles::MarkImagePresent(const std::string& name)
{
    m_files.GetFlash().SetFileValid(name, true);
}

std::unique_ptr<CFpgaModule> MakePowerFpgaWindow(CRemoteModuleMaster& remote_module_master)
{
    return std::make_unique<CFpgaRmmModule>(remote_module_master, 0, 0);
}
