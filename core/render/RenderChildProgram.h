#pragma once

namespace dotwren {

// The descriptors a render child is started with: the document to read, and the pipe its answers go to.
inline constexpr int renderDocumentFd = 3;
inline constexpr int renderAnswerFd = 4;

// The render child's whole life: puts its limits on itself before it reads a byte of the document,
// does what the arguments ask (see RenderRequest) and writes the answers (see RenderFrames). Returns
// the process's exit status; a limit passed ends the process by a signal instead.
int runRenderChild(int argc, char** argv);

} // namespace dotwren
