#include "BurbLinkIntake.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "ui/BurbUrlCard.h"
#include "ui/ClipboardText.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "model/YouTubeURL.h"

namespace burb {

BurbLinkIntake::BurbLinkIntake(BurbWindow *window, ClipboardText *clipboard)
    : QObject(window), m_window(window), m_model(window->model()), m_field(window->urlCard()->field()),
      m_clipboard(clipboard)
{
    clipboard->setParent(this);
    connect(clipboard, &ClipboardText::read, this, &BurbLinkIntake::clipboardRead);
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
    // The field takes drops itself, inserting at the cursor; a dropped link
    // replaces its text instead, as anywhere else on the window.
    m_field->installEventFilter(this);
}

QString BurbLinkIntake::linkIn(const QMimeData *mime)
{
    if (!mime)
        return {};
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls())
            if (url.isValid() && !url.isLocalFile() && !url.scheme().isEmpty())
                return url.toString();
        // Only files: their paths in the text are no links either.
        return {};
    }
    if (mime->hasText()) {
        const QStringList lines = mime->text().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            if (const QString link = line.trimmed(); !link.isEmpty())
                return link;
    }
    return {};
}

bool BurbLinkIntake::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Text moved within the field stays the field's own edit.
        if (drag->source() == m_field || linkIn(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString link = linkIn(drop->mimeData());
        if (drop->source() == m_field || link.isEmpty())
            return false;
        drop->acceptProposedAction();
        take(link);
        return true;
    }
    case QEvent::WindowActivate:
        if (watched == m_window)
            offerClipboard();
        return false;
    default:
        return false;
    }
}

void BurbLinkIntake::take(const QString &link)
{
    m_model->setUrl(link);
    m_model->scheduleAnalysis();
    // A link the user did not type is selected, so that a habitual paste
    // replaces it rather than doubling it.
    m_field->selectAll();
}

void BurbLinkIntake::offerClipboard()
{
    // Never over what the user has typed, even before it reached the controller.
    if (!m_field->text().isEmpty() || !m_model->url().isEmpty())
        return;
    m_clipboard->ask();
}

void BurbLinkIntake::clipboardRead(const QString &read)
{
    const QString text = read.trimmed();
    if (text.isEmpty() || text == m_lastSeen)
        return;
    m_lastSeen = text;
    // The user may have typed while it was read.
    if (!m_field->text().isEmpty() || !m_model->url().isEmpty() || !YouTubeURL::valid(text))
        return;
    take(text);
}

} // namespace burb
