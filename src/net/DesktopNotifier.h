#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QUuid;

namespace burb {

class BurbViewModel;

// Tells the desktop that a download finished or paused for a missing tool,
// through its notification service, while the window is not the active one.
// Without a bus or a service, nothing happens.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString service = QStringLiteral("org.freedesktop.Notifications");
    };

    // windowActive is asked at each event; true means the user sees the window.
    DesktopNotifier(BurbViewModel *model, std::function<bool()> windowActive, QObject *parent = nullptr);
    DesktopNotifier(BurbViewModel *model, std::function<bool()> windowActive, const Options &options,
                    QObject *parent = nullptr);

    // Sends one notification, whatever the window's state.
    void notify(const QString &summary, const QString &body, const QVariantMap &hints = {});

private:
    void completed(const QUuid &id);
    void pausedForMissingTool(const QUuid &id);
    void send(const QString &summary, const QString &body, const QVariantMap &hints, bool markup);

    BurbViewModel *m_model;
    std::function<bool()> m_windowActive;
    Options m_options;
};

} // namespace burb
