#include "app/models/AppModel.h"

#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

#include <QPointer>

namespace dotwren {

AppModel::AppModel(QObject* parent)
    : QObject(parent)
    , m_status(StatusText::current())
    , m_openAtLogin(Setup::opensAtLogin())
    , m_trim(Settings::trim())
    , m_density(Settings::density())
    , m_speed(Settings::speed())
    , m_batch(new BatchModel(this))
{
    relayChanges();
    // An edit of the settings file shows at once, whoever made it; the status text names the printer from there.
    connect(&m_settingsFile, &SettingsFileWatch::changed, this, &AppModel::refresh);
    // The hub keeps its observers for its whole life, so the model is held weakly.
    StatusCenter::shared().observe([model = QPointer<AppModel>(this)] {
        if (model)
            model->refresh();
    });
}

void AppModel::relayChanges()
{
    for (const auto signal : { &AppModel::paneChanged, &AppModel::statusChanged, &AppModel::activityChanged,
             &AppModel::lastErrorChanged, &AppModel::installedChanged, &AppModel::openAtLoginChanged,
             &AppModel::trimChanged, &AppModel::densityChanged, &AppModel::speedChanged })
        connect(this, signal, this, &AppModel::changed);
}

void AppModel::setPane(Pane pane)
{
    m_pane = pane;
    emit paneChanged();
}

void AppModel::setTrim(bool trim)
{
    if (trim != Settings::trim())
        Settings::setTrim(trim);
    // A change the file refused is undone: the control goes back to what is stored.
    m_trim = Settings::trim();
    emit trimChanged();
}

void AppModel::setDensity(int density)
{
    if (density != Settings::density())
        Settings::setDensity(density);
    // A change the file refused is undone: the control goes back to what is stored.
    m_density = Settings::density();
    emit densityChanged();
}

void AppModel::setSpeed(int speed)
{
    if (speed != Settings::speed())
        Settings::setSpeed(speed);
    // A change the file refused is undone: the control goes back to what is stored.
    m_speed = Settings::speed();
    emit speedChanged();
}

std::optional<std::string> AppModel::printerName() const
{
    if (!Settings::printerID())
        return std::nullopt;
    return Settings::printerName();
}

void AppModel::refresh()
{
    const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
    m_status = StatusText::current();
    emit statusChanged();
    m_activity = snapshot.activity;
    emit activityChanged();
    m_lastError = snapshot.lastError ? std::optional<UserError>(snapshot.lastError->error) : std::nullopt;
    emit lastErrorChanged();
    m_installed = Setup::printerInstalledCached();
    emit installedChanged();
    if (snapshot.activity.kind() == Activity::Kind::idle)
        refreshSettings();
}

void AppModel::refreshSettings()
{
    assignOpenAtLogin(Setup::opensAtLogin());
    if (const bool trim = Settings::trim(); m_trim != trim)
        setTrim(trim);
    if (const int density = Settings::density(); m_density != density)
        setDensity(density);
    if (const int speed = Settings::speed(); m_speed != speed)
        setSpeed(speed);
    m_batch->syncFromSettings();
}

void AppModel::setOpenAtLogin(bool on)
{
    // The answer is not needed: reading the login item back shows what the system accepted.
    Setup::setOpensAtLogin(on);
    assignOpenAtLogin(Setup::opensAtLogin());
}

void AppModel::assignOpenAtLogin(bool on)
{
    m_openAtLogin = on;
    emit openAtLoginChanged();
}

} // namespace dotwren
