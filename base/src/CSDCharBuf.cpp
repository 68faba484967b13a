#include "CSDCharBuf.h"

#include "SDCardOrganizer.h"
#include "SDFile.h"

CSDCharBuf::CSDCharBuf(SDFile& file, EStatus& write_status)
    : CCharBufWithAllocatedBuffer(CAPACITY), m_file(file), m_write_status(write_status)
{
}

void CSDCharBuf::OnFull()
{
    if (m_write_status == STATUS_SUCCESS && GetLength() > 0) {
        if (!m_file.IsOpen() || m_file.Write(GetText(), GetLength()) != STATUS_SUCCESS) {
            m_write_status = CmdStatus::SdFileError;
        }
    }
    Clear();
}
