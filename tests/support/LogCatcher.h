#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace burbtest {

// Gathers what Qt logs as a warning or worse, from any thread, while it
// lives; the messages still reach the test log. One at a time.
class LogCatcher {
public:
    LogCatcher() : m_previous(qInstallMessageHandler(&LogCatcher::handle)) { s_current = this; }
    ~LogCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCatcher(const LogCatcher &) = delete;
    LogCatcher &operator=(const LogCatcher &) = delete;

    QStringList complaints() const
    {
        QMutexLocker lock(&m_mutex);
        return m_complaints;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCatcher *catcher = s_current;
        if (!catcher)
            return;
        if (type != QtDebugMsg && type != QtInfoMsg) {
            QMutexLocker lock(&catcher->m_mutex);
            catcher->m_complaints.append(text);
        }
        if (catcher->m_previous)
            catcher->m_previous(type, context, text);
    }

    inline static LogCatcher *s_current = nullptr;
    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QStringList m_complaints;
};

} // namespace burbtest
