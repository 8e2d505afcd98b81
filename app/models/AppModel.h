#pragma once

#include "app/models/BatchModel.h"
#include "app/models/Pane.h"
#include "app/models/SettingsFileWatch.h"
#include "app/models/StatusText.h"
#include "core/base/UserError.h"
#include "jobs/status/Activity.h"

#include <QObject>

#include <optional>
#include <string>

namespace dotwren {

// What the print window's panes share: the printing status and the print settings, mirrored from the
// status hub and the persisted settings, and the window's batch. One for the life of the process. Each
// change signal is followed by changed().
class AppModel : public QObject {
    Q_OBJECT

public:
    explicit AppModel(QObject* parent = nullptr);

    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    const StatusText& status() const { return m_status; }
    const Activity& activity() const { return m_activity; }
    const std::optional<UserError>& lastError() const { return m_lastError; }
    // Whether the printer queue counts as installed.
    bool installed() const { return m_installed; }
    bool openAtLogin() const { return m_openAtLogin; }

    // Written through to the settings when they differ from what is stored.
    bool trim() const { return m_trim; }
    void setTrim(bool trim);
    int density() const { return m_density; }
    void setDensity(int density);
    int speed() const { return m_speed; }
    void setSpeed(int speed);

    BatchModel& batch() { return *m_batch; }

    bool busy() const { return m_activity.kind() != Activity::Kind::idle; }
    // The remembered printer's name; none when no printer is remembered.
    std::optional<std::string> printerName() const;

    // Takes over the status hub's state, notifying every field equal or not; at idle also the settings.
    void refresh();
    // Takes over the stored settings that differ, then brings the batch in line with them.
    void refreshSettings();
    // Asks for the login item and shows what the system accepted.
    void setOpenAtLogin(bool on);

signals:
    void paneChanged();
    void statusChanged();
    void activityChanged();
    void lastErrorChanged();
    void installedChanged();
    void openAtLoginChanged();
    void trimChanged();
    void densityChanged();
    void speedChanged();
    // After any of the above.
    void changed();

private:
    void relayChanges();
    void assignOpenAtLogin(bool on);

    Pane m_pane = Pane::print;
    StatusText m_status;
    Activity m_activity;
    std::optional<UserError> m_lastError;
    bool m_installed = true;
    bool m_openAtLogin;
    bool m_trim;
    int m_density;
    int m_speed;
    BatchModel* m_batch;
    SettingsFileWatch m_settingsFile;
};

} // namespace dotwren
