#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "ui/BurbButton.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "ReleaseServer.h"
#include "WindowFixture.h"
#include "net/YtDlpInstaller.h"

using namespace burb;
using burbtest::ReleaseServer;
using burbtest::WindowFixture;

namespace {
const QString outdated = QStringLiteral("yt-dlp устарел (версия 2023.03.04, нужна 2025.11.12 или новее)");
const QString badSum = QStringLiteral("Контрольная сумма не совпала — файл не установлен");

// The stand-in yt-dlp as a release would bring it: it answers like the
// installed one, says a recent version and differs in size.
QByteArray releasedYtDlp()
{
    QString script = burbtest::FakeTools::ytdlpScript();
    script.replace(
        QStringLiteral("cat \"$base/version\" 2>/dev/null || echo 2026.08.19"), QStringLiteral("echo 2026.09.01"));
    script.replace(QStringLiteral("#!/bin/sh\n"), QStringLiteral("#!/bin/sh\n# from the release\n"));
    return script.toUtf8();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Points the link card's installer at the local release and the fixture's home.
void useRelease(WindowFixture &s, const ReleaseServer &server)
{
    const QString python = s.world.tools.home() + "/python3";
    QFile file(python);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\necho True\n") < 0)
        qFatal("cannot write the python stand-in");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString home = s.world.tools.home();
    const QString base = server.base();
    s.window->urlCard()->setInstallerFactory([home, base, python](QObject *parent) {
        YtDlpInstaller::Options options;
        options.home = home;
        options.release = base;
        options.python = python;
        options.transferTimeoutMs = 5000;
        return new YtDlpInstaller(options, parent);
    });
}

BurbText *noticeLine(WindowFixture &s)
{
    return s.window->findChild<BurbText *>(QStringLiteral("ytDlpNotice"));
}

// Clicks the install button and collects into `shown` the notice line's
// texts while the download reports progress.
void clickInstall(WindowFixture &s, QStringList &shown)
{
    QTest::mouseClick(s.window->urlCard()->installButton(), Qt::LeftButton);
    shown << noticeLine(s)->fullText();
    if (auto *installer = s.window->urlCard()->findChild<YtDlpInstaller *>())
        QObject::connect(
            installer, &YtDlpInstaller::progress, s.window.get(), [&s, &shown] { shown << noticeLine(s)->fullText(); });
}
} // namespace

class TestInstallButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { BurbTheme::apply(); }

    void noButtonWhileYtDlpIsFine()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        QVERIFY(s.model->video());
        QVERIFY(!s.window->urlCard()->installButton()->isVisible());
        QVERIFY(!noticeLine(s)->isVisible());
    }

    void outdatedYtDlpIsUpdatedAndTheLinkAnalysedAgain()
    {
        WindowFixture s;
        s.world.tools.setVersion(QStringLiteral("2023.03.04"));
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        QCOMPARE(s.model->ytDlpNotice(), outdated);
        QVERIFY(!s.model->video());
        BurbButton *button = s.window->urlCard()->installButton();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Обновить yt-dlp"));

        ReleaseServer server;
        server.setRelease(releasedYtDlp());
        useRelease(s, server);
        QCOMPARE(s.world.scheduler.pendingCount(), 0);
        QStringList shown;
        clickInstall(s, shown);
        QCOMPARE(shown.first(), QStringLiteral("Загружаю yt-dlp…"));
        QVERIFY(!button->isVisible()); // one install at a time
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        const QString done = QStringLiteral("yt-dlp установлен в %1").arg(target);
        QTRY_COMPARE(noticeLine(s)->fullText(), done);
        QVERIFY(noticeLine(s)->isVisible());
        QVERIFY(shown.size() > 1);
        static const QRegularExpression percent(QStringLiteral("^Загружаю yt-dlp… \\d+%$"));
        for (const QString &text : shown.mid(1))
            QVERIFY2(percent.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(shown.last(), QStringLiteral("Загружаю yt-dlp… 100%"));
        QCOMPARE(readAll(target), releasedYtDlp());

        // The link is analysed again by itself with the new yt-dlp.
        QVERIFY(s.world.scheduler.pendingCount() > 0);
        s.world.scheduler.advance(0.65);
        QTRY_VERIFY(s.model->video().has_value());
        QTRY_COMPARE(s.model->ytDlpNotice(), QString());
        QVERIFY(!button->isVisible());
        QCOMPARE(noticeLine(s)->fullText(), done);

        // A new link ends the word on the install.
        s.window->urlCard()->field()->setText(QStringLiteral("https://youtu.be/frog2"));
        QVERIFY(!noticeLine(s)->isVisible());
    }

    void missingYtDlpIsInstalledAfterAFailure()
    {
        WindowFixture s;
        s.world.tools.remove(QStringLiteral("yt-dlp"));
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        QVERIFY(s.model->analysisMessage().startsWith(QStringLiteral("Не найден yt-dlp")));
        BurbButton *button = s.window->urlCard()->installButton();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Установить yt-dlp"));

        ReleaseServer server;
        server.setRelease(releasedYtDlp(), ReleaseServer::sha256Hex("not it"));
        useRelease(s, server);
        QStringList shown;
        clickInstall(s, shown);
        QTRY_COMPARE(noticeLine(s)->fullText(), badSum);
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        QVERIFY(!QFile::exists(target));
        QVERIFY(button->isVisible()); // ready for another try
        QCOMPARE(s.world.scheduler.pendingCount(), 0);

        server.setRelease(releasedYtDlp());
        clickInstall(s, shown);
        QTRY_COMPARE(noticeLine(s)->fullText(), QStringLiteral("yt-dlp установлен в %1").arg(target));
        QVERIFY(s.world.scheduler.pendingCount() > 0);
        s.world.scheduler.advance(0.65);
        QTRY_VERIFY(s.model->video().has_value());
        QVERIFY(!button->isVisible());
    }
};

QTEST_MAIN(TestInstallButton)
#include "tst_installbutton.moc"
