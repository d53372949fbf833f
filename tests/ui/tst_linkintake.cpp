#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include "ui/NoticeText.h"
#include "ui/BurbLinkIntake.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "ui/ClipboardText.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString shortLink = QStringLiteral("https://youtu.be/jNQXAC9IVRw");

// The caller owns the result. The tests keep it in a unique_ptr, because the drag events hold a
// bare pointer and the data has to outlive both of them.
QMimeData *mimeOf(const QString &format, const QByteArray &data)
{
    auto *mime = new QMimeData;
    mime->setData(format, data);
    return mime;
}

// Drags the data onto the widget (the window, or a child as the pointer
// finds it) and drops it; true when the drop was taken.
bool drop(QWidget *target, const QMimeData *mime)
{
    // The centre of the target, kept as floating point for the drop event and rounded for the
    // enter event, which takes whole pixels.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A drop follows only an accepted enter, as in a real drag. So false can mean refused on
    // entering or refused on dropping, and the callers do not tell the two apart.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// The window loses its place in front and gets it back, as the
// application tells it.
void activate(QWidget *window)
{
    // Setting the window that is already active changes nothing and sends no event, so it must
    // first stop being the active one.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window);
}

// The same, as the events alone.
void reactivate(QWidget *window)
{
    // QApplication's own idea of the active window is left alone. Both events are delivered before
    // this returns, so it can be called several times in a row.
    QEvent away(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &away);
    QEvent back(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &back);
}

} // namespace

class TestLinkIntake : public QObject {
    Q_OBJECT

    struct Rig {
        // The fixture holds the window and the model; the pointers below stay null until open()
        // has run.
        WindowFixture s;
        QLineEdit *field = nullptr;
        ClipboardText *clipboard = nullptr;
        // As the application does: the intake is there before the window shows.
        bool open()
        {
            if (!s.open({}, WindowFixture::Show::no))
                return false;
            clipboard = new ClipboardText(QString());
            new BurbLinkIntake(s.window.get(), clipboard);
            field = s.window->urlCard()->field();
            s.window->show();
            // Clicks and keys are sent to the window afterwards, so it has to be on screen first.
            return QTest::qWaitForWindowExposed(s.window.get());
        }
        // The tests rely on one entry per scheduled analysis: they compare the number of entries
        // before and after an action.
        QList<double> analysesAsked() const { return s.world.scheduler.requestedDelays(); }
    };

private slots:
    void initTestCase() { BurbTheme::apply(); }
    // Runs before every data row too. A link left over from an earlier row would be taken as soon
    // as the next window opens, as linkCopiedBeforeTheStartIsTaken shows.
    void init() { QGuiApplication::clipboard()->clear(); }

    void droppedLinkIsTakenAsTyped_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("onField");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("analysis");
        const QByteArray text = videoLink.toUtf8();
        const QString preparing = QStringLiteral("Подготовка анализа…");
        QTest::newRow("text") << "text/plain" << text << false << videoLink << preparing;
        // The link comes from the first line that is not blank, with its spaces trimmed; the line
        // "more" is dropped.
        QTest::newRow("text with spaces and lines") << "text/plain"
                                                    << "\n  " + text + "  \nmore\n"
                                                    << false << videoLink << preparing;
        // In a URI list, lines starting with # are comments and lines end in CR LF. Neither may
        // reach the field.
        QTest::newRow("uri list") << "text/uri-list"
                                  << "# comment\r\n" + text + "\r\n"
                                  << false << videoLink << preparing;
        // The file entry is passed over and the first web address after it is used.
        QTest::newRow("uri list, file first") << "text/uri-list"
                                              << "file:///tmp/a.mp4\r\n" + shortLink.toUtf8() + "\r\n"
                                              << false << shortLink << preparing;
        // Any text goes in, as typed; the analysis says what is wrong with it.
        QTest::newRow("not a video") << "text/plain" << QByteArray("лягушка") << false << QStringLiteral("лягушка")
                                     << QStringLiteral("Ожидаю правильную ссылку на отдельное видео YouTube…");
        QTest::newRow("onto the field") << "text/plain" << text << true << videoLink << preparing;
    }

    void droppedLinkIsTakenAsTyped()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, onField);
        QFETCH(QString, expected);
        QFETCH(QString, analysis);
        Rig rig;
        rig.s.makeModel().setUrl(QStringLiteral("https://youtu.be/old"));
        QVERIFY(rig.open());
        QVERIFY(rig.analysesAsked().isEmpty());
        const std::unique_ptr<QMimeData> mime(mimeOf(format, data));

        QVERIFY(drop(onField ? static_cast<QWidget *>(rig.field) : rig.s.window.get(), mime.get()));
        QCOMPARE(rig.s.model->url(), expected);
        QCOMPARE(rig.field->text(), expected); // replaced, not inserted
        QCOMPARE(NoticeText::of(rig.s.model->analysis()), analysis);
    }

    void dropWithoutALinkIsRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        // Dropping accepts any text, but these hold none that could go into the field: a local
        // file, only white space, and a format that is not text.
        QTest::newRow("files only") << "text/uri-list" << QByteArray("file:///tmp/a.mp4\r\n");
        QTest::newRow("blank text") << "text/plain" << QByteArray(" \n\t\n");
        QTest::newRow("a picture") << "image/png" << QByteArray("\x89PNG");
    }

    void dropWithoutALinkIsRefused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        Rig rig;
        QVERIFY(rig.open());
        const std::unique_ptr<QMimeData> mime(mimeOf(format, data));
        QVERIFY(!drop(rig.s.window.get(), mime.get()));
        QCOMPARE(rig.s.model->url(), QString());
        QVERIFY(rig.analysesAsked().isEmpty());
    }

    void clipboardFillsAnEmptyField_data()
    {
        // The clipboard is judged more strictly than a drop: it must hold a link to a single
        // video, and the field must be empty. The "expected" column is the field's final text, so
        // it is empty where the clipboard is refused.
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("video link") << videoLink << QString() << videoLink;
        QTest::newRow("short link, spaces around") << "  " + shortLink + "\n" << QString() << shortLink;
        QTest::newRow("typed text stays")
            << videoLink << QStringLiteral("https://you") << QStringLiteral("https://you");
        QTest::newRow("playlist") << QStringLiteral("https://www.youtube.com/playlist?list=PL123") << QString()
                                  << QString();
        // The path and the video id are those of the accepted link, so it is the host alone that
        // rules this one out.
        QTest::newRow("other site") << QStringLiteral("https://example.com/watch?v=dQw4w9WgXcQ") << QString()
                                    << QString();
        QTest::newRow("plain words") << QStringLiteral("лягушка") << QString() << QString();
    }

    void clipboardFillsAnEmptyField()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Rig rig;
        QVERIFY(rig.open());
        if (!typed.isEmpty())
            QTest::keyClicks(rig.field, typed);
        const QList<double> asked = rig.analysesAsked();
        QGuiApplication::clipboard()->setText(clipboard);

        QSignalSpy read(rig.clipboard, &ClipboardText::read);
        activate(rig.s.window.get());
        if (typed.isEmpty())
            QTRY_COMPARE(read.size(), 1);
        QCOMPARE(rig.field->text(), expected);
        QCOMPARE(rig.s.model->url(), expected);
        const bool taken = typed.isEmpty() && !expected.isEmpty();
        QCOMPARE(rig.analysesAsked().size(), asked.size() + (taken ? 1 : 0));
        // What came by itself is selected; what was typed is left as it was.
        QCOMPARE(rig.field->selectedText(), taken ? expected : QString());
    }

    void pasteAfterTheFillReplacesTheLink()
    {
        Rig rig;
        QVERIFY(rig.open());
        QGuiApplication::clipboard()->setText(videoLink);
        activate(rig.s.window.get());
        QTRY_COMPARE(rig.field->text(), videoLink);

        // The habitual Ctrl+V of another link into the field.
        QGuiApplication::clipboard()->setText(shortLink);
        rig.field->setFocus();
        QTest::keySequence(rig.field, QKeySequence::Paste);
        QCOMPARE(rig.field->text(), shortLink);
        QCOMPARE(rig.s.model->url(), shortLink);
        QCOMPARE(NoticeText::of(rig.s.model->analysis()), QStringLiteral("Подготовка анализа…"));
    }

    void linkPastedOntoALinkIsNoVideo()
    {
        Rig rig;
        rig.s.makeModel().setUrl(videoLink);
        QVERIFY(rig.open());
        QVERIFY(rig.s.setVideo());
        QGuiApplication::clipboard()->setText(videoLink);
        rig.field->setFocus();
        rig.field->end(false);
        QTest::keySequence(rig.field, QKeySequence::Paste);
        QCOMPARE(rig.field->text(), videoLink + videoLink);
        QCOMPARE(NoticeText::of(rig.s.model->analysis()),
            QStringLiteral("Ожидаю правильную ссылку на отдельное видео YouTube…"));
        rig.s.world.scheduler.advance(1.0);
        QTest::qWait(100);
        QVERIFY(!rig.s.model->video());
        QCOMPARE(rig.s.world.tools.calls(), 0);
    }

    void linkCopiedBeforeTheStartIsTaken()
    {
        // Set before the window exists. There is no activate() here, so opening the window has to
        // be enough.
        QGuiApplication::clipboard()->setText(videoLink);
        Rig rig;
        QVERIFY(rig.open());
        QTRY_COMPARE(rig.s.model->url(), videoLink);
        QCOMPARE(rig.field->text(), videoLink);
        // Exactly one analysis, though the window is both shown and possibly activated on the way.
        QCOMPARE(rig.analysesAsked(), QList<double>{0.65});
    }

    void clipboardTextIsTakenOnce()
    {
        Rig rig;
        QVERIFY(rig.open());
        QGuiApplication::clipboard()->setText(videoLink);
        QSignalSpy read(rig.clipboard, &ClipboardText::read);
        reactivate(rig.s.window.get());
        QTRY_COMPARE(rig.s.model->url(), videoLink);

        // Cleared by the user: the same clipboard text does not come back,
        // and an unchanged clipboard is not read again.
        QTest::mouseClick(rig.s.window->urlCard()->findChild<QWidget *>(QStringLiteral("clearButton")), Qt::LeftButton);
        QCOMPARE(rig.s.model->url(), QString());
        for (int i = 0; i < 3; ++i)
            reactivate(rig.s.window.get());
        // Gives an unwanted read time to arrive; without the wait the two checks below could pass
        // too early.
        QTest::qWait(100);
        QCOMPARE(rig.s.model->url(), QString());
        QCOMPARE(read.size(), 1);

        // Text that is no link is remembered too: read once, not at every activation.
        QGuiApplication::clipboard()->setText(QStringLiteral("лягушка"));
        reactivate(rig.s.window.get());
        // The signal comes for text that is no link as well, which is what makes the second read
        // countable.
        QTRY_COMPARE(read.size(), 2);
        reactivate(rig.s.window.get());
        QTest::qWait(100);
        QCOMPARE(read.size(), 2);

        // Another link in the clipboard is taken.
        QGuiApplication::clipboard()->setText(shortLink);
        reactivate(rig.s.window.get());
        QTRY_COMPARE(rig.s.model->url(), shortLink);
        // Seven activations in this test, but three reads: one for each text that was put into the
        // clipboard.
        QCOMPARE(read.size(), 3);
    }
};

QTEST_MAIN(TestLinkIntake)
#include "tst_linkintake.moc"
