#pragma once

#include "app/models/AppModel.h"
#include "app/models/Pane.h"
#include "app/window/WindowFrame.h"
#include "app/window/batch/FilePanel.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

class QAction;
class QToolBar;

namespace dotwren {

// The print window's controller: it keeps the one AppModel of the process, builds the window (the
// sidebar and the selected pane side by side under a toolbar) whenever it is opened, keeps its title and
// toolbar in step with the models and offers the open panel. Closing the window discards the batch.
class MainWindow : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the main thread, and kept for the life of the process.
    static MainWindow& shared();

    static const QString clearItem;
    static const QString addItem;
    // The window's frame is kept under this name.
    static const QString frameName;

    AppModel& model() { return m_model; }
    // The open window, or none.
    QMainWindow* window() const { return m_window; }
    bool isOpen() const { return m_window != nullptr; }
    QToolBar* toolbar() const;
    // The open panel while it is up.
    FilePanel* filePanel() const { return m_panel; }

    // Opens the window or brings it to the front, on the given pane (none keeps the pane), adding the
    // files and folders.
    void show(std::optional<Pane> pane = std::nullopt, const QList<QUrl>& urls = {});
    // The open panel on the window, which opens first on the Print pane when it is closed; a panel that
    // is already up comes to the front.
    void chooseFiles();
    // Logs "window-id" and the window's native id 1.5 s later, while the window is still there.
    void reportWindowID();
    // Writes the open window's frame now; a move or resize writes it by itself once the window rests,
    // and the application's end calls this for the last one.
    void saveFrame();

    // A new toolbar item for one of the identifiers above, parented to the toolbar; none for another.
    QAction* toolbarItem(const QString& identifier, QToolBar& toolbar);
    // A title bar has one line: the subtitle follows the title after a dash.
    static QString windowTitle(const QString& title, const QString& subtitle);

signals:
    // After each update of the title and the toolbar.
    void chromeUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void updateChrome();

private:
    MainWindow();

    void build();
    void windowWillClose();
    void setBatchButtons(QToolBar& toolbar, bool belong);

    AppModel m_model;
    QPointer<QMainWindow> m_window;
    QPointer<FilePanel> m_panel;
    WindowFrame m_frame;
    QTimer m_frameSave;
};

} // namespace dotwren
