/*
 * Concatenates the jobs' bytes in their given order into one buffer; an empty list gives an empty
 * buffer.
 */
#include "tests/support/JoinedJobs.h"

namespace dotwren::test {

std::vector<std::uint8_t> joinedJobs(const std::vector<std::vector<std::uint8_t>>& jobs)
{
    std::vector<std::uint8_t> all;
    for (const std::vector<std::uint8_t>& job : jobs)
        all.insert(all.end(), job.begin(), job.end());
    return all;
}

} // namespace dotwren::test
