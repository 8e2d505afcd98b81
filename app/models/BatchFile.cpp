/*
 * Builds the ready and failed states of a batch file and the titles of its labels.
 */
#include "app/models/BatchFile.h"

namespace dotwren {

BatchFile::State BatchFile::State::ready(std::vector<BatchLabel> labels)
{
    State state(Kind::ready);
    state.m_labels = std::move(labels);
    return state;
}

BatchFile::State BatchFile::State::failed(std::string text, std::string reason)
{
    State state(Kind::failed);
    state.m_text = std::move(text);
    state.m_reason = std::move(reason);
    return state;
}

std::string BatchFile::title(const BatchLabel& label) const
{
    // With no page or one page, the title is the plain name; in a three-page file "Invoice", page
    // 2 is "Invoice · 2".
    if (pageCount < 2)
        return name;
    return name + " · " + std::to_string(label.page);
}

} // namespace dotwren
