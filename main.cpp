#include "LinuxPlatform.h"
#include "Version.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    dotwren::installLinuxPlatform();
    if (argc > 1 && std::strcmp(argv[1], "version") == 0) {
        std::cout << "dotwren " << dotwren::appVersion << '\n';
        return 0;
    }
    std::cerr << "Usage: dotwren version\n";
    return 2;
}
