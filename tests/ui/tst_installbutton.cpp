#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "ui/NoticeText.h"
#include "tools/ProcessRunner.h"
#include "ui/BurbButton.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "ReleaseServer.h"
#include "SigningKey.h"
#include "WindowFixture.h"
#include "net/YtDlpInstaller.h"

using namespace burb;
using burbtest::ReleaseServer;
using burbtest::SigningKey;
using burbtest::WindowFixture;

namespace {
// The version named here is the one the tests give to setVersion(); change them together.
const QString outdated = QStringLiteral("yt-dlp устарел (версия 2023.03.04, нужна 2025.11.12 или новее)");
const QString badSum = QStringLiteral("Контрольная сумма не совпала — файл не установлен");
const QString cancelled = QStringLiteral("Обновление yt-dlp отменено — прежний файл не тронут");
const QString noSignature
    = QStringLiteral("Сервер обновлений не дал подписи к списку контрольных сумм — yt-dlp не обновлён");

// The stand-in yt-dlp as a release would bring it: it answers like the
// installed one, says a recent version and differs in size.
QByteArray releasedYtDlp()
{
    QString script = burbtest::FakeTools::ytdlpScript();
    // The installed script prints a version file when there is one. The fixed echo makes the
    // released copy say 2026.09.01 whatever that file holds; otherwise it would still count as
    // outdated after the install.
    script.replace(
        QStringLiteral("cat \"$base/version\" 2>/dev/null || echo 2026.08.19"), QStringLiteral("echo 2026.09.01"));
    // The shebang must stay the first line, so the extra comment goes right below it.
    script.replace(QStringLiteral("#!/bin/sh\n"), QStringLiteral("#!/bin/sh\n# from the release\n"));
    return script.toUtf8();
}

// A file that can't be opened gives a marker text, so it is not taken for an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Points the installer the window starts at the local release, signed by `key`,
// and the fixture's home.
void useRelease(WindowFixture &s, const ReleaseServer &server, const SigningKey &key, const QString &nightly = {})
{
    const QString python = s.world.tools.home() + "/python3";
    QFile file(python);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\necho True\n") < 0)
        qFatal("cannot write the python stand-in");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString home = s.world.tools.home();
    const QString base = server.base();
    const QString keyring = key.keyring();
    const QString fingerprint = key.fingerprint();
    s.model->setUpdaterFactory([home, base, nightly, python, keyring, fingerprint](QObject *parent) {
        YtDlpInstaller::Options options;
        options.home = home;
        options.release = base;
        options.nightlyRelease = nightly;
        options.python = python;
        options.keyring = keyring;
        options.keyFingerprint = fingerprint;
        options.transferTimeoutMs = 5000;
        return new YtDlpInstaller(options, parent);
    });
}

BurbText *noticeLine(WindowFixture &s)
{
    // Found by object name; the callers use the result without a null check, so the name must stay
    // the same in the window.
    return s.window->findChild<BurbText *>(QStringLiteral("ytDlpNotice"));
}

// Clicks the install button and collects into `shown` the notice line's
// texts while the download reports progress.
void clickInstall(WindowFixture &s, QStringList &shown)
{
    QTest::mouseClick(s.window->urlCard()->installButton(), Qt::LeftButton);
    shown << noticeLine(s)->fullText();
    if (auto *installer = s.model->findChild<YtDlpInstaller *>())
        QObject::connect(
            installer, &YtDlpInstaller::progress, s.window.get(), [&s, &shown] { shown << noticeLine(s)->fullText(); });
}
} // namespace

class TestInstallButton : public QObject {
    Q_OBJECT

    std::unique_ptr<SigningKey> m_key;

private slots:
    void initTestCase()
    {
        BurbTheme::apply();
        m_key = std::make_unique<SigningKey>(QStringLiteral("Release"));
        QVERIFY(m_key->valid());
    }

    void cleanupTestCase()
    {
        m_key.reset();
        // As the app does at quit: a child still starting or ending (a
        // version check, a cancelled step) is ended and its run released.
        ProcessRunner::endAll();
    }

    void noButtonWhileYtDlpIsFine()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        // A child of a window that isn't shown is never visible, so the checks below mean
        // something only with the window open.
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
        QCOMPARE(NoticeText::of(s.model->ytDlp()), outdated);
        QVERIFY(!s.model->video());
        BurbButton *button = s.window->urlCard()->installButton();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Обновить yt-dlp"));

        ReleaseServer server;
        server.setRelease(releasedYtDlp());
        QVERIFY(m_key->signRelease(server));
        useRelease(s, server, *m_key);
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
        QTRY_COMPARE(NoticeText::of(s.model->ytDlp()), QString());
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
        QVERIFY(NoticeText::of(s.model->analysis()).startsWith(QStringLiteral("Не найден yt-dlp")));
        BurbButton *button = s.window->urlCard()->installButton();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Установить yt-dlp"));

        ReleaseServer server;
        server.setRelease(releasedYtDlp(), ReleaseServer::sha256Hex("not it"));
        QVERIFY(m_key->signRelease(server));
        useRelease(s, server, *m_key);
        QStringList shown;
        clickInstall(s, shown);
        QTRY_COMPARE(noticeLine(s)->fullText(), badSum);
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        QVERIFY(!QFile::exists(target));
        QVERIFY(button->isVisible()); // ready for another try
        QCOMPARE(s.world.scheduler.pendingCount(), 0);

        server.setRelease(releasedYtDlp());
        QVERIFY(m_key->signRelease(server));
        clickInstall(s, shown);
        QTRY_COMPARE(noticeLine(s)->fullText(), QStringLiteral("yt-dlp установлен в %1").arg(target));
        QVERIFY(s.world.scheduler.pendingCount() > 0);
        s.world.scheduler.advance(0.65);
        QTRY_VERIFY(s.model->video().has_value());
        QVERIFY(!button->isVisible());
    }

    // «Отменить» is there only while an install runs; it ends the download
    // and leaves the yt-dlp in place as it was.
    void cancelKeepsTheEarlierYtDlp()
    {
        WindowFixture s;
        s.world.tools.setVersion(QStringLiteral("2023.03.04"));
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        BurbButton *install = s.window->urlCard()->installButton();
        BurbButton *cancel = s.window->urlCard()->cancelInstallButton();
        QTRY_VERIFY(install->isVisible());
        QVERIFY(!cancel->isVisible());
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        const QByteArray before = readAll(target);

        ReleaseServer server;
        server.setRelease(releasedYtDlp());
        QVERIFY(m_key->signRelease(server));
        ReleaseServer::Asset endless;
        endless.body = releasedYtDlp();
        endless.endless = true;
        endless.trickleMs = 20;
        // Replaces only the served file, after signing: the list and its signature stay good, and
        // the install gets as far as a download that doesn't end.
        server.set(QStringLiteral("yt-dlp"), endless);
        useRelease(s, server, *m_key);
        QStringList shown;
        clickInstall(s, shown);
        QVERIFY(cancel->isVisible());
        QCOMPARE(cancel->text(), QStringLiteral("Отменить"));
        QVERIFY(!install->isVisible());
        const QDir bin(s.world.tools.binDir());
        const QStringList staged{QStringLiteral(".yt-dlp.*")};
        // Waits for the partly loaded file, so that the cancel falls in the middle of the
        // download. Its name starts with a dot, hence QDir::Hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!bin.entryList(staged, QDir::Files | QDir::Hidden).isEmpty(), 30000);

        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(noticeLine(s)->fullText(), cancelled);
        QVERIFY(noticeLine(s)->isVisible());
        QVERIFY(!cancel->isVisible());
        QVERIFY(install->isVisible()); // ready for another try
        QCOMPARE(readAll(target), before);
        // Cancelling also removes the partly loaded file.
        QCOMPARE(bin.entryList(staged, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(s.world.scheduler.pendingCount(), 0);
    }

    // The newest stable release fails twice with YouTube's change: the card
    // offers the nightly builds, and its button takes them; the job goes on.
    void nightlyBuildsOfferedAndTakenOnTheCard()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.world.tools.setDownloadLines(
            "ERROR: [youtube] dQw4w9WgXcQ: Requested format is not available. Use --list-formats\n"));
        QVERIFY(s.world.tools.setExitCode(1));
        QVERIFY(s.open());
        ReleaseServer stable;
        stable.setLatest(QStringLiteral("2026.08.19")); // the one in use
        ReleaseServer nightly;
        QByteArray build = releasedYtDlp();
        build.replace("echo 2026.09.01", "echo 2026.08.20.232944");
        nightly.setRelease(build);
        QVERIFY(m_key->signRelease(nightly));
        useRelease(s, stable, *m_key, nightly.base());
        QVERIFY(s.startDownload());
        QTRY_VERIFY(QFileInfo::exists(QFileInfo(s.world.statePath()).absolutePath() + "/ytdlp-newest.json"));
        QTRY_COMPARE(s.model->jobs().first().state, JobState::retrying);
        BurbButton *button = s.window->urlCard()->installButton();
        QVERIFY(button->text() != QStringLiteral("Взять ночную сборку yt-dlp"));

        s.world.scheduler.advance(5);
        QTRY_VERIFY(s.model->ytDlp().nightlyOffered);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Взять ночную сборку yt-dlp"));
        QCOMPARE(noticeLine(s)->fullText(),
            QStringLiteral("Даже новейший yt-dlp 2026.08.19 не справляется с изменениями YouTube, а в ночной сборке "
                           "исправление может уже быть — нажми «Взять ночную сборку yt-dlp»"));

        QVERIFY(s.world.tools.setDownloadLines("[download] 100% of 10.00MiB in 00:00:01 at 10.00MiB/s\n"));
        QVERIFY(s.world.tools.setExitCode(0));
        QStringList shown;
        clickInstall(s, shown);
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        QTRY_COMPARE_WITH_TIMEOUT(s.model->jobs().first().state, JobState::finished, 60000);
        QCOMPARE(readAll(target), build);
        QCOMPARE(stable.requested(), QStringList{"latest"});
        QCOMPARE(s.model->ytDlpChannel(), YtDlpChannel::nightly);
        QTRY_VERIFY(!button->isVisible());
    }

    void unsignedReleaseIsRefusedOnTheCard()
    {
        WindowFixture s;
        s.world.tools.setVersion(QStringLiteral("2023.03.04"));
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        BurbButton *install = s.window->urlCard()->installButton();
        QTRY_VERIFY(install->isVisible());
        const QString target = s.world.tools.binDir() + "/yt-dlp";
        const QByteArray before = readAll(target);

        ReleaseServer server;
        server.setRelease(releasedYtDlp()); // no SHA2-256SUMS.sig
        useRelease(s, server, *m_key);
        QStringList shown;
        clickInstall(s, shown);
        QTRY_COMPARE(noticeLine(s)->fullText(), noSignature);
        QCOMPARE(readAll(target), before);
        // The signature is asked for before the program: without one, yt-dlp itself is never
        // requested.
        QVERIFY(!server.requested().contains(QStringLiteral("yt-dlp")));
        QVERIFY(install->isVisible());
        QVERIFY(!s.window->urlCard()->cancelInstallButton()->isVisible());
    }
};

QTEST_MAIN(TestInstallButton)
#include "tst_installbutton.moc"
