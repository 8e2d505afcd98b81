/*
 * Streams count jobs from next into one OutputFile and sums their sizes; commit runs only after
 * every job has been written.
 */
#include "jobs/pipeline/JobFile.h"

#include "core/base/OutputFile.h"

namespace dotwren {

size_t writeJobFile(const std::string& path, size_t count, const std::function<std::vector<std::uint8_t>()>& next)
{
    OutputFile file(path);
    size_t total = 0;
    for (size_t index = 0; index < count; ++index) {
        const std::vector<std::uint8_t> job = next();
        file.write(job);
        total += job.size();
    }
    file.commit();
    return total;
}

} // namespace dotwren
