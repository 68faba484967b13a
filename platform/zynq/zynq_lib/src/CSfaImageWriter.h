// The image writer of a smart feedback adapter: the image download hands it
// the images whose names are files of the adapter's flash, while the link to
// the adapter is up.
#pragma once

#include <string>

#include "CModuleMasterFlashImageWriter.h"

class CExternalModuleMaster;
class CModuleMasterFlash;

class CSfaImageWriter : public CModuleMasterFlashImageWriter
{
public:
    CSfaImageWriter(CModuleMasterFlash& flash, CExternalModuleMaster& master)
        : CModuleMasterFlashImageWriter(flash), m_master(master)
    {
    }

    // False while the link is down; else whether the file table has the name.
    bool IsMyImage(const std::string& name) override;

private:
    CExternalModuleMaster& m_master;
};
