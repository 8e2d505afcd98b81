#include "AppStart.h"
#include "EntryPoint.h"

int main(int argc, char** argv) { return dotwren::runCommandLine(argc, argv, dotwren::runApp); }
