// vrx-offline: the virtual drive's process entry.
#include <iostream>

#include "OfflineFrontEnd.h"

int main(int argc, char** argv)
{
    return RunOfflineMain(argc, argv, std::cerr);
}
