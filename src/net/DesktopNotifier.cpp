#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace burb {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifier::DesktopNotifier(std::function<bool()> windowActive, QObject *parent)
    : DesktopNotifier(std::move(windowActive), Options{}, parent)
{
}

DesktopNotifier::DesktopNotifier(std::function<bool()> windowActive, const Options &options, QObject *parent)
    : QObject(parent), m_windowActive(std::move(windowActive)), m_options(options)
{
}

void DesktopNotifier::jobCompleted(const QString &title, const QString &url)
{
    if (windowActive())
        return;
    notify(tr("Загрузка завершена"), title.isEmpty() ? url : title,
        {{QStringLiteral("category"), QStringLiteral("transfer.complete")}});
}

void DesktopNotifier::jobPausedForMissingTool(const QString &title, const QString &message)
{
    if (windowActive())
        return;
    notify(tr("Загрузка приостановлена"), message.isEmpty() ? title : message,
        {{QStringLiteral("category"), QStringLiteral("transfer.error")}});
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QVariantMap &hints)
{
    // Sending on a bus that is not there would only earn a warning.
    if (!m_options.bus.isConnected())
        return;
    // Servers that read markup in the body need a title's "&" or "<" escaped;
    // the others would show the escapes, so ask first. All calls are
    // asynchronous: the service may be slow, started on demand, or absent.
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(m_options.service, path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_options.bus.asyncCall(ask), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, summary, body, hints](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QStringList> reply = *call;
            if (reply.isError())
                return; // no service: nobody to tell
            send(summary, body, hints, reply.value().contains(QStringLiteral("body-markup")));
        });
}

void DesktopNotifier::send(const QString &summary, const QString &body, const QVariantMap &hints, bool markup)
{
    QVariantMap allHints = hints;
    allHints.insert(QStringLiteral("desktop-entry"), QStringLiteral("burblet"));
    QDBusMessage message = QDBusMessage::createMethodCall(m_options.service, path, interface, QStringLiteral("Notify"));
    message << QStringLiteral("Burblet") << 0u << QStringLiteral("burblet") << summary
            << (markup ? body.toHtmlEscaped() : body) << QStringList() << allHints << -1;
    // The id it answers is of no use: nothing is replaced or closed later.
    m_options.bus.asyncCall(message);
}

} // namespace burb
