#include "app/tray/LabelSizeMenu.h"

#include "core/settings/LabelSizeText.h"
#include "core/settings/Media.h"

#include <QAction>
#include <QMenu>

#include <cmath>

namespace dotwren {

bool sameLabelSize(const LabelSize& a, const LabelSize& b)
{
    return std::abs(a.w - b.w) < 0.5 && std::abs(a.h - b.h) < 0.5;
}

QString labelItemTitle(const LabelSize& loaded)
{
    for (const Media& media : labelMedia())
        if (sameLabelSize(media.mm(), loaded))
            return QStringLiteral("Labels: ") + QString::fromStdString(displayName(media));
    QString custom = QString::fromStdString(sizeName(loaded));
    custom.replace(QLatin1Char('x'), QStringLiteral(" × "));
    return QStringLiteral("Labels: ") + custom + QStringLiteral(" mm");
}

QMenu* makeLabelSizeMenu(const LabelSize& loaded, const std::function<void(QAction*)>& choose)
{
    auto* menu = new QMenu;
    menu->setToolTipsVisible(true);
    menu->addAction(QStringLiteral("Labels loaded in the printer"))->setEnabled(false);
    for (const Media& media : labelMedia()) {
        QAction* entry = menu->addAction(QString::fromStdString(displayName(media)));
        entry->setData(QString::fromStdString(sizeName(media.mm())));
        entry->setCheckable(true);
        entry->setChecked(sameLabelSize(media.mm(), loaded));
        QObject::connect(entry, &QAction::triggered, menu, [choose, entry] { choose(entry); });
    }
    return menu;
}

} // namespace dotwren
