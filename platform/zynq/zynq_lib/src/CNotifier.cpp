#include "CNotifier.h"

CGlobalObjectList& GlobalObjectList()
{
    static CGlobalObjectList list;
    return list;
}

void ResetGlobalObjectList()
{
    GlobalObjectList().DeleteAllObservers();
}
