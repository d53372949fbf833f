#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QMimeData;

namespace burb {

class BurbViewModel;
class BurbWindow;
class ClipboardText;

// Links that come to the window other than by typing: one dropped anywhere
// on it, and a single-video link waiting in the clipboard when the window
// becomes active while the link field is empty (once per clipboard text,
// which is read only when it changed, and never while the window waits).
// Either goes through the controller exactly as typing does, and is left
// selected in the field.
class BurbLinkIntake : public QObject {
    Q_OBJECT
public:
    // Watches the window and lives as long as it, as does `clipboard`.
    BurbLinkIntake(BurbWindow *window, ClipboardText *clipboard);

    // The link a drop carries: the first web address of a URI list, else the
    // first non-empty line of the text; empty when there is none.
    static QString linkIn(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(const QString &link);
    void offerClipboard();
    void clipboardRead(const QString &text);

    BurbWindow *m_window;
    BurbViewModel *m_model;
    QLineEdit *m_field;
    ClipboardText *m_clipboard;
    QString m_lastSeen; // link or not
};

} // namespace burb
