#include "CMemoryFileSystem.h"

#include "CDebugVariable.h"

CMemoryFileSystem::CMemoryFileSystem(PooledMemoryResource& memory) : m_memory(memory)
{
    RegisterDebugVariables();
}

void CMemoryFileSystem::RegisterDebugVariables()
{
    CDebugVariable::Register("CMemoryFileSystem", "m_mfs_ptr", &m_mfs_ptr, CDebugVariable::TYPE_U32);
}
