#include "jobs/pipeline/JobQueue.h"

namespace dotwren {

SerialQueue& jobQueue()
{
    // Never destroyed: a job may still be running while the process exits.
    static SerialQueue* const queue = new SerialQueue("dotwren.jobs");
    return *queue;
}

} // namespace dotwren
