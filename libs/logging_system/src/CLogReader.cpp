#include "CLogReader.h"

#include "CLogEntry.h"

bool CLogReader::Accepts(const CLogEntry& entry) const
{
    return entry.GetLevel() <= m_max_level &&
           (m_source_filter == Log::ANY_SOURCE || m_source_filter == entry.GetSource());
}
