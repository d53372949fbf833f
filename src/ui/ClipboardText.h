#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QClipboard;

namespace burb {

class ProcessRunner;

// The clipboard's text, read without ever holding up the window. On X11 a
// read waits on the clipboard's owner (seconds when it hangs, and the whole
// text when it is huge), so the read runs in a short-lived helper copy of the
// app, which hands back only short texts and is ended after a deadline.
// Elsewhere it is read in place. Either way it is read only after the
// clipboard changed since the last read.
class ClipboardText : public QObject {
    Q_OBJECT
public:
    // Longer texts are no link; the helper does not hand them back.
    static constexpr int longestText = 2048;
    static constexpr int helperDeadlineMs = 3000;
    static constexpr const char *helperOption = "--clipboard-text";

    // `helper` is the program run with `helperOption` (the app itself); empty
    // reads in place. `clipboard` is the application's unless another is given.
    explicit ClipboardText(QString helper, QObject *parent = nullptr, QClipboard *clipboard = nullptr);
    ~ClipboardText() override;

    // The helper for this platform: the app itself on X11, none elsewhere.
    static QString helperForPlatform();

    // Reads the text if the clipboard changed since the last read; the answer
    // comes later as `read`, never from inside this call.
    void ask();
    bool reading() const { return m_reading; }

    // The helper's side: prints the clipboard's text when it is short, then
    // exits. Returns the exit status.
    static int runHelper(int argc, char *argv[]);

signals:
    void read(const QString &text);

private:
    void answer(const QString &text);

    QString m_helper;
    QClipboard *m_clipboard;
    std::shared_ptr<ProcessRunner> m_runner;
    bool m_changed = true;
    bool m_reading = false;
};

} // namespace burb
