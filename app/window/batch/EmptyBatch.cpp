/*
 * Builds the empty-batch invitation as one centred column: a symbol, a heading, a fixed-width
 * explanation and a row of two large buttons. Equal stretches above and below split any spare
 * height. The two buttons only call the callbacks passed in, and the widget keeps no other state.
 */
#include "app/window/batch/EmptyBatch.h"

#include "app/kit/Colors.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/window/form/LargeControl.h"
#include "app/window/form/ProminentButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dotwren {

namespace {

constexpr int margin = 32;
constexpr int emptyExtraBelow = 40;
constexpr int textWidth = 340;

} // namespace

EmptyBatch::EmptyBatch(std::function<void()> chooseFiles, std::function<void()> testLabel, QWidget* parent)
    : QWidget(parent)
    , m_addFiles(new ProminentButton(QStringLiteral("Add Files…"), this))
    , m_testLabel(new QPushButton(QStringLiteral("Prepare a Test Label"), this))
{
    auto* stack = new QVBoxLayout(this);
    // The bottom margin is 72 against 32 on top, so with equal stretches the group sits 20 above
    // the pane's middle.
    stack->setContentsMargins(margin, margin, margin, margin + emptyExtraBelow);
    stack->setSpacing(12);
    stack->addStretch(1);

    auto* symbol = new SymbolView(QStringLiteral("doc.text"), 44, this);
    symbol->setTint([](const QPalette& palette) { return Colors::tertiary(palette); });
    symbol->setAccessibleName(QString());
    stack->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* heading = new QLabel(QStringLiteral("Your next label starts here"), this);
    heading->setFont(uiFont(17, QFont::DemiBold));
    stack->addWidget(heading, 0, Qt::AlignHCenter);

    auto* text = new QLabel(
        QStringLiteral("Add or drop a PDF or image. We’ll crop white margins and fit each page to your labels."), this);
    text->setFont(uiFont(13));
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    // Its own height for the width it has: the stack would ask it for one line at the pane's full width.
    text->setFixedSize(textWidth, text->heightForWidth(textWidth));
    stack->addWidget(text, 0, Qt::AlignHCenter);

    stack->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The platform's Open shortcut, such as Ctrl+O, triggers Add Files while the button is visible
    // in its window.
    m_addFiles->setShortcut(QKeySequence::Open);
    for (QPushButton* button : { m_addFiles, m_testLabel }) {
        makeLarge(button);
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    }
    // Each callback is copied into its lambda, so the caller's function objects need not outlive
    // this constructor.
    connect(m_addFiles, &QPushButton::clicked, this, [chooseFiles] { chooseFiles(); });
    connect(m_testLabel, &QPushButton::clicked, this, [testLabel] { testLabel(); });
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addStretch(1);
}

} // namespace dotwren
