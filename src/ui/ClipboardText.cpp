#include "ClipboardText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "controller/PostedRun.h"
#include "tools/ProcessRunner.h"

namespace burb {

namespace {
// Printed by runHelper() and stripped by ask(), so both sides must agree on it: "clipboard-text:
// abc" loses its 16 leading characters and leaves "abc".
constexpr const char *answerMark = "clipboard-text: ";
} // namespace

ClipboardText::ClipboardText(QString helper, QObject *parent, QClipboard *clipboard)
    : QObject(parent), m_helper(std::move(helper)), m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, [this] { m_changed = true; });
}

ClipboardText::~ClipboardText()
{
    if (m_runner)
        m_runner->stop(0);
}

QString ClipboardText::helperForPlatform()
{
    // The platform name is known only once the QGuiApplication exists, so call this after that.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QCoreApplication::applicationFilePath();
}

void ClipboardText::ask()
{
    if (!m_changed || m_reading)
        return;
    m_reading = true;
    if (m_helper.isEmpty()) {
        // Read in place, but after the event that asked: the window shows first.
        QTimer::singleShot(0, this, [this] {
            m_changed = false;
            const QMimeData *mime = m_clipboard->mimeData();
            answer(mime && mime->hasText() ? mime->text() : QString());
        });
        return;
    }
    m_changed = false; // a change while the helper reads is read next time
    m_runner = std::make_shared<ProcessRunner>();
    const ProcessRunner *mine = m_runner.get();
    auto text = std::make_shared<QString>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SESSION_MANAGER")); // the helper is no session member
    const auto started = startPosted(
        *m_runner, this, m_helper, {QString::fromLatin1(helperOption)}, environment,
        [text](const QString &line) {
            // Only the answer's own line: the helper's stderr comes along.
            if (line.startsWith(QLatin1String(answerMark)) && text->isEmpty())
                *text = line.mid(qsizetype(std::strlen(answerMark)));
        },
        [this, mine, text](const ProcessRunner::Exit &exit) {
            if (m_runner.get() != mine)
                return;
            m_runner.reset();
            answer(exit.launched() && exit.code == 0 && !exit.cancelled ? text->trimmed() : QString());
        });
    if (!started.launched()) {
        m_runner.reset();
        QTimer::singleShot(0, this, [this] { answer({}); });
        return;
    }
    // An owner that never answers must not keep the read open.
    QTimer::singleShot(helperDeadlineMs, this, [this, mine] {
        if (m_runner.get() == mine)
            m_runner->stop(0);
    });
}

void ClipboardText::answer(const QString &text)
{
    // Cleared before the signal, so a slot that calls ask() again is not turned away.
    m_reading = false;
    emit read(text);
}

int ClipboardText::runHelper(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return 0;
    const QString text = mime->text().trimmed();
    // Measured after trimming: 2048 characters pass and 2049 do not, whatever blanks surrounded
    // them.
    if (text.isEmpty() || text.size() > longestText)
        return 0;
    // One line: a link has no line breaks.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return 0;
    std::fputs(answerMark, stdout);
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace burb
