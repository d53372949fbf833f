#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace burb {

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
    explicit DesktopNotifier(std::function<bool()> windowActive, QObject *parent = nullptr);
    DesktopNotifier(std::function<bool()> windowActive, const Options &options, QObject *parent = nullptr);

    // Sends one notification, whatever the window's state.
    void notify(const QString &summary, const QString &body, const QVariantMap &hints = {});

public slots:
    // A download finished; a job without a title yet is named by its link.
    void jobCompleted(const QString &title, const QString &url);
    // A download paused for a missing tool; the message says which one.
    void jobPausedForMissingTool(const QString &title, const QString &message);

private:
    bool windowActive() const { return m_windowActive && m_windowActive(); }
    void send(const QString &summary, const QString &body, const QVariantMap &hints, bool markup);

    std::function<bool()> m_windowActive;
    Options m_options;
};

} // namespace burb
