#pragma once

#include "app/wizard/AddState.h"
#include "app/wizard/ConnectState.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace dotwren {

class WizardModel;

// The band on top of the assistant: the printer, the Bluetooth link and the computer, each with its state,
// on every step.
class StatusStrip : public QWidget {
public:
    struct NodeState {
        enum class Kind { neutral, busy, ok, problem };
        Kind kind = Kind::neutral;
        // The line under the node's title.
        QString detail;

        bool operator==(const NodeState&) const = default;
        // The badge on the node's symbol; empty for none.
        QString badge() const;
    };

    explicit StatusStrip(WizardModel& model, QWidget* parent = nullptr);

    // The Printer node, from the connect state and the printer name stored in the settings.
    static NodeState printerState(const ConnectState& connect, const std::optional<std::string>& storedName);
    // The computer node, from the queue installation's state; before the add step has run, an installed
    // queue counts as added.
    static NodeState macState(const AddState& add, bool installed);

    // Shows the model's current state.
    void refresh();

private:
    class Badge;
    class LinkBar;
    class Node;
    class Link;

    WizardModel& m_model;
    Node* m_printer;
    Link* m_link;
    Node* m_mac;
};

} // namespace dotwren
