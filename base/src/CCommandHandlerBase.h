// The command list together with the objects that may veto a firmware
// download (for example while a component is busy with the flash).
#pragma once

#include <memory>
#include <vector>

#include "CCommandList.h"

class CCommandHandlerBase : public CCommandList
{
public:
    // One veto: the check answers true when a download may run.
    class DownloadAllowed
    {
    public:
        virtual bool Check() = 0;
        virtual ~DownloadAllowed() = default;
    };

    CCommandHandlerBase() = default;
    ~CCommandHandlerBase() override;

    // Takes ownership and appends the checker (a null checker is ignored).
    void AddDownloadAllowed(std::unique_ptr<DownloadAllowed> checker);
    // Asks the checkers in the order of adding; false at the first refusal.
    bool IsDownloadAllowed() const;

private:
    std::vector<std::unique_ptr<DownloadAllowed>> m_download_checkers;
};
