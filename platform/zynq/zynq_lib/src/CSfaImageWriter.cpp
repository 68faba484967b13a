#include "CSfaImageWriter.h"

#include "CExternalModuleMaster.h"

bool CSfaImageWriter::IsMyImage(const std::string& name)
{
    if (!m_master.IsLinkUp()) {
        return false;
    }
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    return Files().FindFile(name, size, address) == STATUS_SUCCESS;
}
