/*
 * Builds an unparented row holding an indeterminate progress bar beside a stretching Paragraph,
 * for steps to add while work is in progress.
 */
#include "app/wizard/steps/BusyRow.h"

#include "app/wizard/steps/Paragraph.h"

#include <QHBoxLayout>
#include <QProgressBar>

namespace dotwren {

QWidget* busyRow(const QString& text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* indicator = new QProgressBar;
    // A 0–0 range makes QProgressBar show its busy animation instead of a fill level.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 10);
    layout->addWidget(indicator, 0, Qt::AlignVCenter);
    // Stretch 1 gives the text all the width the 48-pixel indicator leaves.
    layout->addWidget(new Paragraph(text), 1, Qt::AlignVCenter);
    return row;
}

} // namespace dotwren
