/*
 * Draws a row of three fixed-width pieces: a printer node, a link and a computer node, 140 + 170 +
 * 140 pixels wide. refresh turns the model's connect and add states, the stored printer name and
 * the installed-queue check into one NodeState per node through the static printerState and
 * macState, and into a connected flag for the link. Each Node maps its state's kind to a badge
 * symbol and tint. The strip gives screen readers a single name made from the two nodes' names.
 */
#include "app/wizard/steps/StatusStrip.h"

#include "jobs/system/Setup.h"

#include "app/kit/AccessibleLeaf.h"
#include "app/kit/Colors.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/Symbol.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dotwren {

namespace {

constexpr int nodeWidth = 140;
constexpr int linkWidth = 170;
// The box that holds a node's symbol; the badge is pinned to its lower-right corner, and the
// link's bar row has the same height.
constexpr QSize symbolFrame(52, 40);

} // namespace

// A badge symbol on a window-coloured disc one pixel larger on every side.
class StatusStrip::Badge : public SymbolView {
public:
    Badge(QWidget* parent)
        : SymbolView(QString(), 14, parent)
    {
        // The two extra pixels give the disc a one-pixel rim on each side of the symbol.
        setFixedSize(sizeHint() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::windowBackground(palette()));
        // The disc is painted before the base class draws the symbol, so the symbol sits on top of
        // it; this painter is ended first so the base class can open its own on the widget.
        painter.drawEllipse(rect());
        painter.end();
        SymbolView::paintEvent(event);
    }
};

// One bar of the link: a line across the width left over, thicker and in the brand colour while connected.
class StatusStrip::LinkBar : public QWidget {
public:
    LinkBar()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(2);
    }

    void setConnected(bool connected)
    {
        m_connected = connected;
        update();
    }

    int thickness() const { return m_connected ? 2 : 1; }
    QColor color() const
    {
        return m_connected ? Color::brand(palette()) : Colors::withOpacity(Colors::secondary(palette()), 0.35);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The line is centred in the two-pixel height: a one-pixel line starts at y (2 - 1) / 2 =
        // 0, and a two-pixel line fills the bar.
        QPainter(this).fillRect(QRect(0, (height() - thickness()) / 2, width(), thickness()), color());
    }

private:
    bool m_connected = false;
};

class StatusStrip::Node : public QWidget {
public:
    Node(const QString& symbol, const QString& title)
        : m_title(title)
    {
        setFixedWidth(nodeWidth);
        auto* frame = new QWidget;
        frame->setFixedSize(symbolFrame);
        auto* symbolView = new SymbolView(symbol, 26, frame);
        symbolView->setGeometry(QRect(QPoint(0, 0), symbolFrame));
        m_badge = new Badge(frame);
        m_badge->setObjectName("badge");
        // The badge overlaps the symbol, which fills the whole frame, at its bottom-right corner.
        m_badge->move(symbolFrame.width() - m_badge->width(), symbolFrame.height() - m_badge->height());

        auto* titleLabel = new QLabel(title);
        titleLabel->setFont(uiFont(12, QFont::DemiBold));
        titleLabel->setAlignment(Qt::AlignCenter);
        m_detail = new ElidedLabel;
        m_detail->setObjectName("detail");
        m_detail->setFont(uiFont(11));
        m_detail->setForegroundRole(QPalette::PlaceholderText);
        m_detail->setAlignment(Qt::AlignCenter);
        // The detail is fixed to the node's width, so a long detail never widens the node.
        m_detail->setFixedWidth(nodeWidth);

        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addWidget(frame, 0, Qt::AlignHCenter);
        stack->addWidget(titleLabel);
        stack->addWidget(m_detail);
        // Read as one: "Printer: 2 found".
        makeAccessibleLeaf(this, QAccessible::StaticText);
    }

    void show(const NodeState& state)
    {
        m_detail->setFullText(state.detail);
        m_badge->setSymbol(state.badge());
        // Neutral has no badge symbol, so its badge is hidden; busy, ok and problem each show one.
        m_badge->setVisible(!state.badge().isEmpty());
        // Ok is tinted green, problem orange, and busy and neutral the secondary colour.
        m_badge->setTint([kind = state.kind](const QPalette& palette) {
            switch (kind) {
            case NodeState::Kind::ok:
                return Colors::green(palette);
            case NodeState::Kind::problem:
                return Colors::orange(palette);
            default:
                return Colors::secondary(palette);
            }
        });
        // refresh also joins this name into the strip's own name.
        setAccessibleName(m_title + ": " + state.detail);
    }

private:
    QString m_title;
    Badge* m_badge;
    ElidedLabel* m_detail;
};

class StatusStrip::Link : public QWidget {
public:
    Link()
        : m_symbol(new SymbolView("dot.radiowaves.left.and.right", 13))
        , m_caption(new QLabel)
    {
        setFixedWidth(linkWidth);
        auto* bars = new QWidget;
        bars->setFixedHeight(symbolFrame.height());
        auto* row = new QHBoxLayout(bars);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // The two bars expand into whatever the 170 pixels leave beside the symbol and the two
        // 6-pixel gaps.
        row->addWidget(m_left);
        row->addWidget(m_symbol);
        row->addWidget(m_right);
        m_caption->setFont(uiFont(11));
        m_caption->setForegroundRole(QPalette::PlaceholderText);
        m_caption->setAlignment(Qt::AlignCenter);
        m_caption->setObjectName("linkCaption");
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(bars);
        stack->addWidget(m_caption);
        stack->addStretch();
        // The nodes say all there is; the caption alone would read as a stray word.
        hideFromScreenReaders(this);
    }

    void show(bool connected)
    {
        m_left->setConnected(connected);
        m_right->setConnected(connected);
        m_symbol->setTint([connected](const QPalette& palette) {
            return connected ? Color::brand(palette) : Colors::secondary(palette);
        });
        m_caption->setText(connected ? "Connected" : "Bluetooth");
    }

private:
    LinkBar* m_left = new LinkBar;
    SymbolView* m_symbol;
    LinkBar* m_right = new LinkBar;
    QLabel* m_caption;
};

QString StatusStrip::NodeState::badge() const
{
    switch (kind) {
    case Kind::busy:
        return "ellipsis.circle.fill";
    case Kind::ok:
        return "checkmark.circle.fill";
    case Kind::problem:
        return "exclamationmark.triangle.fill";
    case Kind::neutral:
        break;
    }
    // Neutral falls through to an empty string, which Node::show treats as no badge.
    return {};
}

StatusStrip::StatusStrip(WizardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_printer(new Node("printer", "Printer"))
    , m_link(new Link)
    , m_mac(new Node("laptopcomputer", "Computer"))
{
    m_printer->setObjectName("printerNode");
    m_link->setObjectName("link");
    m_mac->setObjectName("macNode");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each piece is top-aligned, so the node symbol frames and the link's 40-pixel bar row share a
    // top edge.
    row->addWidget(m_printer, 0, Qt::AlignTop);
    row->addWidget(m_link, 0, Qt::AlignTop);
    row->addWidget(m_mac, 0, Qt::AlignTop);
    // Read as one, by the name that joins the nodes' own; the nodes are not read again after it.
    makeAccessibleLeaf(this, QAccessible::StaticText);
    refresh();
}

StatusStrip::NodeState StatusStrip::printerState(
    const ConnectState& connect, const std::optional<std::string>& storedName)
{
    using Kind = NodeState::Kind;
    const auto& state = connect.value;
    if (std::holds_alternative<ConnectState::Idle>(state)) {
        if (storedName)
            return { Kind::ok, QString::fromStdString(*storedName) };
        return { Kind::neutral, "Turn it on" };
    }
    if (std::holds_alternative<ConnectState::Searching>(state))
        return { Kind::busy, "Looking…" };
    // Found with one device names that device; with three it reads "3 found". Both stay busy until
    // a connection is made.
    if (const auto* found = std::get_if<ConnectState::Found>(&state)) {
        if (found->devices.size() == 1)
            return { Kind::busy, QString::fromStdString(found->devices.front().name) };
        return { Kind::busy, QString::number(found->devices.size()) + " found" };
    }
    if (const auto* connecting = std::get_if<ConnectState::Connecting>(&state))
        return { Kind::busy, QString::fromStdString(connecting->deviceName) };
    if (const auto* connected = std::get_if<ConnectState::Connected>(&state))
        return { Kind::ok, QString::fromStdString(connected->printerName) };
    // Any connect state not matched above ends here as a problem.
    return { Kind::problem, "Not connected" };
}

StatusStrip::NodeState StatusStrip::macState(const AddState& add, bool installed)
{
    using Kind = NodeState::Kind;
    const auto& state = add.value;
    const bool idle = std::holds_alternative<AddState::Idle>(state);
    // The order matters: an idle state with no installed queue must be caught before the
    // idle-or-added test below, which would report it as added.
    if (idle && !installed)
        return { Kind::neutral, "Not added yet" };
    if (std::holds_alternative<AddState::Waiting>(state))
        return { Kind::busy, "Adding…" };
    if (idle || std::holds_alternative<AddState::Added>(state))
        return { Kind::ok, "In system printers" };
    // Any other add state is reported as a problem.
    return { Kind::problem, "Not added" };
}

void StatusStrip::refresh()
{
    m_printer->show(printerState(m_model.connect(), Settings::printerName()));
    // The link is drawn connected only in the Connected state; found and connecting still show it
    // plain.
    m_link->show(std::holds_alternative<ConnectState::Connected>(m_model.connect().value));
    // Only a queue known to be there: before the first check has answered, a new user would see it added.
    m_mac->show(macState(m_model.add(), Setup::printerInstalledIfKnown().value_or(false)));
    // For example, "Printer: Looking…, Computer: Not added yet"; the link adds nothing to the
    // name.
    setAccessibleName(m_printer->accessibleName() + ", " + m_mac->accessibleName());
}

} // namespace dotwren
