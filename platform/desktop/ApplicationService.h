#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <string>
#include <vector>

namespace dotwren {

// One running application per session: the first start owns the application id on the session bus
// and serves org.freedesktop.Application there; a later start hands its files over to it and ends.
class ApplicationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim {
        // This process owns the name; running() serves it.
        owned,
        // Another process owns it and took the files (or the request to come forward).
        handedOver,
        // Another process owns it but did not answer.
        unanswered,
        // No session bus: nothing to claim.
        noBus,
    };

    // Owns the name or hands the files (paths, made absolute here) to the process that owns it; with
    // no files that process comes forward instead.
    static Claim claim(const std::vector<std::string>& files);
    // The served object once claim() answered owned, else none. Main thread only.
    static ApplicationService* running();

    // Called on the main thread for the requests of later starts.
    std::function<void()> onActivate;
    std::function<void(const QList<QUrl>&)> onOpen;

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& action, const QVariantList& parameter, const QVariantMap& platformData);

private:
    ApplicationService() = default;
};

} // namespace dotwren
