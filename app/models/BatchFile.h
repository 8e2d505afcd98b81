#pragma once

#include "app/models/BatchLabel.h"
#include "core/base/Uuid.h"

#include <QByteArray>

#include <set>
#include <string>
#include <vector>

namespace dotwren {

// One file of the print window's batch: its bytes, its rendered pages and the pages the user took out.
struct BatchFile {
    class State {
    public:
        enum class Kind { ready, failed, rendering };

        static State ready(std::vector<BatchLabel> labels);
        static State failed(std::string text, std::string reason = {});
        static State rendering() { return State(Kind::rendering); }

        Kind kind() const { return m_kind; }
        // The labels of a ready file, deleted pages already taken out; empty for the other kinds.
        const std::vector<BatchLabel>& labels() const { return m_labels; }
        // The text a failed file shows instead of pages; empty for the other kinds.
        const std::string& text() const { return m_text; }
        // Why a failed file cannot be printed and what to do, for its tooltip; may be empty.
        const std::string& reason() const { return m_reason; }

    private:
        explicit State(Kind kind)
            : m_kind(kind)
        {
        }

        Kind m_kind;
        std::vector<BatchLabel> m_labels;
        std::string m_text;
        std::string m_reason;
    };

    BatchFile(std::string name, QByteArray data, State state = State::rendering())
        : name(std::move(name))
        , data(std::move(data))
        , state(std::move(state))
    {
    }

    Uuid id = Uuid::random();
    // The file's name without its extension.
    std::string name;
    // The whole file as read; empty while it is read and when reading failed. Shared, not copied, between
    // copies of the file and with the prints that render its pages again.
    QByteArray data;
    State state;
    // Pages the user deleted; they stay deleted when the file renders again.
    std::set<int> removedPages;
    // Pages the user left out of printing.
    std::set<int> skippedPages;
    // How many labels the last successful render made.
    int pageCount = 0;
    // Each render start increments it; a result is taken only while it still equals its ticket.
    int renderID = 0;

    const std::vector<BatchLabel>& labels() const { return state.labels(); }
    bool isRendering() const { return state.kind() == State::Kind::rendering; }
    // The name, and " · " and the page number when the file has several pages.
    std::string title(const BatchLabel& label) const;
};

} // namespace dotwren
