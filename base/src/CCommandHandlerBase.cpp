#include "CCommandHandlerBase.h"

CCommandHandlerBase::~CCommandHandlerBase() = default;

void CCommandHandlerBase::AddDownloadAllowed(std::unique_ptr<DownloadAllowed> checker)
{
    if (checker) {
        m_download_checkers.push_back(std::move(checker));
    }
}

bool CCommandHandlerBase::IsDownloadAllowed() const
{
    for (const auto& checker : m_download_checkers) {
        if (!checker->Check()) {
            return false;
        }
    }
    return true;
}
