#include "core/render/RenderChildProgram.h"

// dotwren-render: renders one document for a Dotwren process, under limits (see RenderChild).
int main(int argc, char** argv) { return dotwren::runRenderChild(argc, argv); }
