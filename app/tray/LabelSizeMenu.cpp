/*
 * Builds the label item's title and its submenu from the media table. Both use matchingMedia, so
 * the title and the checked entry agree.
 */
#include "app/tray/LabelSizeMenu.h"

#include "core/settings/LabelSizeText.h"
#include "core/settings/Media.h"
#include "core/settings/MediaMatch.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace dotwren {

QString labelItemTitle(const LabelSize& loaded)
{
    if (const Media* match = matchingMedia(loaded))
        return QStringLiteral("Labels: ") + QString::fromStdString(displayName(*match));
    QString custom = QString::fromStdString(sizeName(loaded));
    // If sizeName gives "50x30", the title reads "Labels: 50 × 30 mm".
    custom.replace(QLatin1Char('x'), QStringLiteral(" × "));
    return QStringLiteral("Labels: ") + custom + QStringLiteral(" mm");
}

QMenu* makeLabelSizeMenu(const LabelSize& loaded, const std::function<void(QAction*)>& choose)
{
    auto* menu = new QMenu;
    menu->setToolTipsVisible(true);
    // The heading is a disabled action, so it shows but cannot be picked.
    menu->addAction(QStringLiteral("Labels loaded in the printer"))->setEnabled(false);
    // One of a kind: the entries are a group, drawn with radio indicators.
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Matched by address: only the table element matchingMedia returned is checked, and a null
    // result checks no entry.
    const Media* match = matchingMedia(loaded);
    for (const Media& media : labelMedia()) {
        QAction* entry = menu->addAction(QString::fromStdString(displayName(media)));
        // The stored size name lets choose identify the size without parsing the displayed title.
        entry->setData(QString::fromStdString(sizeName(media.mm())));
        entry->setCheckable(true);
        entry->setActionGroup(group);
        entry->setChecked(&media == match);
        // choose is captured by copy because the caller's function may be gone by the time an
        // entry is picked; the menu as context ends the connection with it.
        QObject::connect(entry, &QAction::triggered, menu, [choose, entry] { choose(entry); });
    }
    // The menu has no parent, so the caller owns it.
    return menu;
}

} // namespace dotwren
