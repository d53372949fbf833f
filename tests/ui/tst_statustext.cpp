#include <QtTest>

#include <memory>

#include "controller/FolderMaker.h"
#include "model/DownloadJob.h"
#include "model/YtDlpOutput.h"
#include "ui/BurbQtTranslations.h"
#include "ui/NoticeText.h"
#include "ui/StatusText.h"

#include <functional>

using namespace burb;

class TestStatusText : public QObject {
    Q_OBJECT
private slots:
    void progressLines_data();
    void progressLines();
    void reasons_data();
    void reasons();
    void retryKeepsItsFixedSentence();
    void longUnknownLineKeepsItsBeginning_data();
    void longUnknownLineKeepsItsBeginning();
    void statuses_data();
    void statuses();
    void aSavedMessageStandsOnlyWithoutStatus();
    void notices_data();
    void notices();
};

Q_DECLARE_METATYPE(burb::JobStatus)
using Words = std::function<QString()>;
Q_DECLARE_METATYPE(Words)

void TestStatusText::progressLines_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    using P = StatusText::Part;
    QTest::newRow("video, estimate, fragments")
        << int(P::video) << "[download]  45.3% of ~100.00MiB at 1.00MiB/s ETA 00:50 (frag 3/40)"
        << "Видео: 45 % из ~100 МиБ · 1,0 МиБ/с · ещё 0:50";
    QTest::newRow("audio, padded") << int(P::audio) << "[download]  19.2% of    6.46MiB at  390.19KiB/s ETA 00:13"
                                   << "Звук: 19 % из 6,5 МиБ · 390 КиБ/с · ещё 0:13";
    QTest::newRow("whole stream done") << int(P::whole) << "[download] 100% of   10.30MiB in 00:00:16 at 614.03KiB/s"
                                       << "Загрузка: 100 % из 10,3 МиБ · 614 КиБ/с";
    QTest::newRow("nothing known yet") << int(P::video)
                                       << "[download]   0.0% of ~   4.89MiB at      0.00B/s ETA Unknown (frag 0/21)"
                                       << "Видео: 0 % из ~4,9 МиБ";
    QTest::newRow("hours left, gibibytes")
        << int(P::video) << "[download]  99.49% of 2.50GiB at 12.00KiB/s ETA 01:02:03"
        << "Видео: 99 % из 2,5 ГиБ · 12,0 КиБ/с · ещё 1:02:03";
    QTest::newRow("bytes, no unit change at 1023") << int(P::audio) << "[download]  50.0% of 1023B at 10B/s"
                                                   << "Звук: 50 % из 1023 Б · 10 Б/с";
    QTest::newRow("garbage after the percentage")
        << int(P::video) << "[download]  12.0% of lots at fast ETA soon (frag x/y)"
        << "Видео: 12 %";
}

void TestStatusText::progressLines()
{
    QFETCH(int, part);
    QFETCH(QString, line);
    QFETCH(QString, text);
    const YtDlpEvent event = YtDlpOutput::classify(line);
    QCOMPARE(event.kind, YtDlpEvent::Kind::progress);
    QCOMPARE(StatusText::progress(StatusText::Part(part), event.progress), text);
}

void TestStatusText::reasons_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "ERROR: unable to write data: [Errno 28] No space left on device"
                               << "нет места на диске";
    QTest::newRow("503") << "ERROR: unable to download video data: HTTP Error 503: Service Unavailable"
                         << "сервер ответил 503";
    QTest::newRow("refused connection")
        << "ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>"
        << "нет связи с сервером";
    QTest::newRow("unknown: yt-dlp's words, one line")
        << "ERROR: [youtube] abc: Something new happened.\tTry later"
        << "[youtube] abc: Something new happened. Try later";
}

void TestStatusText::reasons()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const YtDlpEvent event = YtDlpOutput::classify(line);
    QCOMPARE(event.kind, YtDlpEvent::Kind::error);
    QCOMPARE(StatusText::reasonOrLine(event.failure), reason);
}

void TestStatusText::longUnknownLineKeepsItsBeginning_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quoted");
    const QString start = QStringLiteral("[youtube] abc: Something unexpected happened ");
    const QString exact = start + QString(200 - start.size(), QLatin1Char('z'));
    QTest::newRow("long: cut, and the cut shown") << "ERROR: " + exact + "TAIL" << exact + "…";
    QTest::newRow("exactly as long as quoted: whole") << "ERROR: " + exact << exact;
    QTest::newRow("one more: cut") << "ERROR: " + exact + "!" << exact + "…";
    const QString flags = QString::fromUtf16(u"🇷🇺").repeated(200);
    QTest::newRow("flags are never split") << "ERROR: " + flags + "🇷🇺" << flags + "…";
}

// A status keeps only what it quotes, and the state file keeps the status:
// the words of each still start where yt-dlp's line starts.
void TestStatusText::longUnknownLineKeepsItsBeginning()
{
    QFETCH(QString, line);
    QFETCH(QString, quoted);
    const YtDlpEvent event = YtDlpOutput::classify(line);
    QCOMPARE(event.failure.kind, YtDlpFailure::Kind::other);
    QCOMPARE(StatusText::reasonOrLine(event.failure), quoted);

    const JobStatus retrying = JobStatus::retrying(1, 5, event.failure, false, 0.0);
    const QString expected = "Сбой (код 1). Новая попытка через 5 с. Попыток без ограничений. Причина: " + quoted;
    QCOMPARE(StatusText::of(retrying), expected);
    QCOMPARE(StatusText::of(JobStatus::fromRaw(retrying.raw())), expected);
    QCOMPARE(StatusText::of(JobStatus::failing(event.failure)), "Сбой: " + quoted);
}

void TestStatusText::retryKeepsItsFixedSentence()
{
    const YtDlpFailure full = YtDlpOutput::failure("unable to write data: [Errno 28] No space left on device");
    QCOMPARE(StatusText::retry(1, 20, full),
        QStringLiteral("Сбой (код 1). Новая попытка через 20 с. Попыток без ограничений. Причина: нет места на диске"));
    QCOMPARE(StatusText::retry(std::nullopt, 5, {}),
        QStringLiteral("Готовый файл не найден. Новая попытка через 5 с. Попыток без ограничений."));
    // A long unknown line keeps its beginning, and its cut shows.
    const YtDlpFailure longOne = YtDlpOutput::failure(QString(300, 'x') + " end");
    QVERIFY(StatusText::retry(9, 90, longOne).endsWith("Причина: " + QString(200, 'x') + "…"));
}

// Each status in the words of each language: the one table from statuses to text.
void TestStatusText::statuses_data()
{
    using K = JobStatus::Kind;
    using C = JobStatus::Cause;
    QTest::addColumn<JobStatus>("status");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    StreamProgress p;
    p.fraction = 0.2;
    p.totalBytes = 1024.0 * 1024;
    YtDlpFailure net;
    net.kind = YtDlpFailure::Kind::network;
    YtDlpFailure usage;
    usage.kind = YtDlpFailure::Kind::usage;
    usage.option = "--remote-components";
    YtDlpFailure odd;
    odd.kind = YtDlpFailure::Kind::other;
    odd.text = "[youtube] abc: Something new";

    QTest::newRow("none") << JobStatus() << "" << "";
    QTest::newRow("waiting") << JobStatus(K::waiting) << "Ожидает загрузки" << "Waiting to download";
    QTest::newRow("first attempt") << JobStatus::connecting(1) << "Подключение к YouTube… (попытка 1)"
                                   << "Connecting to YouTube… (try 1)";
    QTest::newRow("network back") << JobStatus::connecting(2, C::networkBack)
                                  << "Сеть вернулась — продолжаю (попытка 2)"
                                  << "The network is back — carrying on (try 2)";
    QTest::newRow("woke") << JobStatus::connecting(4, C::woke) << "Компьютер проснулся — продолжаю (попытка 4)"
                          << "The computer woke up — carrying on (try 4)";
    QTest::newRow("progress") << JobStatus::progressOf(JobStatus::Part::whole, p) << "Загрузка: 20 % из 1,0 МиБ"
                              << "Download: 20% of 1.0 MiB";
    QTest::newRow("failing, unknown") << JobStatus::failing(odd) << "Сбой: [youtube] abc: Something new"
                                      << "Failed: [youtube] abc: Something new";
    QTest::newRow("retry") << JobStatus::retrying(1, 5, net, false)
                           << "Сбой (код 1). Новая попытка через 5 с. Попыток без ограничений. Причина: нет связи с "
                              "сервером"
                           << "Failed (code 1). Trying again in 5 s. No limit on tries. Reason: can’t reach the server";
    QTest::newRow("sleep") << JobStatus::ytDlpSleeping(net, 4) << "Нет связи с сервером — повтор через 4 с"
                           << "Can’t reach the server — retrying in 4 s";
    QTest::newRow("stuck fragment") << JobStatus::restarting(C::fragmentStuck, 7)
                                    << "Фрагмент 7 застрял — начинаю его заново"
                                    << "Fragment 7 got stuck — starting it over";
    QTest::newRow("stopped") << JobStatus(K::stopped) << "Остановлено. Частичные файлы сохранены."
                             << "Stopped. Partial files kept.";
    QTest::newRow("finished") << JobStatus(K::finished) << "Готово! Видео сохранено в папке."
                              << "Done! The video is in your folder.";
    QTest::newRow("tool missing") << JobStatus::withDetail(K::toolMissing, "deno")
                                  << "Не найден deno. Проверь установку инструментов в README."
                                  << "deno not found. See the README for how to install the tools.";
    QTest::newRow("outdated") << JobStatus::withDetail(K::ytDlpOutdated, "2023.03.04")
                              << "yt-dlp устарел (версия 2023.03.04, нужна 2025.11.12 или новее)"
                              << "yt-dlp is out of date (version 2023.03.04, needs 2025.11.12 or newer)";
    QTest::newRow("refused") << JobStatus::commandRefused(usage)
                             << "yt-dlp не знает параметр --remote-components — обнови yt-dlp."
                             << "yt-dlp doesn’t know the option --remote-components — update yt-dlp.";
    YtDlpFailure bot;
    bot.kind = YtDlpFailure::Kind::botCheck;
    QTest::newRow("bot check counts down") << JobStatus::retrying(1, 900, bot, false, 1000.0 + 900)
                                           << "YouTube просит подтвердить, что ты не робот — выбери в «Cookies» "
                                              "браузер, где ты вошёл в YouTube. Проверю снова через 15:00."
                                           << "YouTube wants proof you’re not a bot — pick a browser you’re signed in "
                                              "to YouTube with under “Cookies”. Checking again in 15:00.";
    YtDlpFailure limited;
    limited.kind = YtDlpFailure::Kind::rateLimited;
    QTest::newRow("rate limit, overdue") << JobStatus::retrying(1, 3600, limited, false, 1000.0)
                                         << "YouTube ограничил запросы отсюда на время до часа. Продолжу сам через 0:00."
                                         << "YouTube has limited requests from here for up to an hour. Carrying on "
                                            "by myself in 0:00.";
    YtDlpFailure hidden;
    hidden.kind = YtDlpFailure::Kind::unavailable;
    hidden.unavailable = YtDlpFailure::Unavailable::privateVideo;
    QTest::newRow("private video") << JobStatus::retrying(1, 1800, hidden, false, 1000.0 + 1800)
                                   << "Ролик скрыт владельцем. Проверю снова через 30:00."
                                   << "The owner has made the video private. Checking again in 30:00.";
    YtDlpFailure cookies;
    cookies.kind = YtDlpFailure::Kind::cookiesUnreadable;
    cookies.option = "Chrome";
    QTest::newRow("cookies unreadable") << JobStatus::retrying(1, 5, cookies, false)
                                        << "Сбой (код 1). Новая попытка через 5 с. Попыток без ограничений. Причина: не "
                                           "удалось прочитать cookies Chrome — закрой Chrome или выбери другой браузер "
                                           "в «Cookies»"
                                        << "Failed (code 1). Trying again in 5 s. No limit on tries. Reason: couldn’t "
                                           "read Chrome’s cookies — close Chrome or pick another browser under "
                                           "“Cookies”";
    QTest::newRow("waiting for room") << JobStatus::waitingForRoom(140)
                                      << "Нет места на диске: загрузке нужно 140 МиБ свободного места — освободи его, и "
                                         "она продолжится сама"
                                      << "The disk is full: the download needs 140 MiB of free space — free it and it "
                                         "carries on by itself";
    QTest::newRow("launch failed") << JobStatus::launchFailed(int(LaunchFailure::Kind::noInterpreter), {})
                                   << "Не удалось запустить: не найдена программа, которая его запускает (первая "
                                      "строка файла)"
                                   << "Couldn’t start: the program that runs it wasn’t found (the file’s first line)";
    QTest::newRow("launch failed, saved before its kind was kept")
        << JobStatus::launchFailed(0, "нет прав на запуск") << "Не удалось запустить: нет прав на запуск"
        << "Couldn’t start: нет прав на запуск";
    QTest::newRow("folder is a file") << JobStatus::folderUnavailable(int(FolderProblem::Kind::isFile), "/media/x")
                                      << "Папка недоступна: «/media/x» — это файл, а не папка."
                                      << "Can’t use the folder: “/media/x” is a file, not a folder.";
    QTest::newRow("folder unavailable, saved in words") << JobStatus::withDetail(K::folderUnavailable, "нет диска")
                                                        << "Папка недоступна: нет диска"
                                                        << "Can’t use the folder: нет диска";
    QTest::newRow("bad record") << JobStatus::badRecord(1)
                                << "Задание в файле состояния повреждено: ссылка не ведёт на видео YouTube — "
                                   "запускать его нельзя. Удали его и начни загрузку заново."
                                << "This job in the state file is damaged: the link isn’t a YouTube video — it can’t be "
                                   "run. Remove it and start the download again.";
}

void TestStatusText::statuses()
{
    QFETCH(JobStatus, status);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    StatusText::setClock([] { return 1000.4; }); // a countdown reads this clock
    QCOMPARE(StatusText::of(status), russian);
    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), UiLanguage::english));
    QCOMPARE(StatusText::of(status), english);
}

// A job read from an earlier file shows the message it was saved with; once
// it has a status of its own, the status speaks, in today's language.
void TestStatusText::aSavedMessageStandsOnlyWithoutStatus()
{
    DownloadJob job;
    job.lastMessage = "Stopped. Partial files kept.";
    job.status = JobStatus(JobStatus::Kind::stopped); // from the old "reason" key
    QCOMPARE(StatusText::of(job), job.lastMessage);
    job.setStatus(JobStatus(JobStatus::Kind::stopped));
    QCOMPARE(StatusText::of(job), QStringLiteral("Остановлено. Частичные файлы сохранены."));
}

// The controller's notices, the analysis and the word about yt-dlp, in both languages.
void TestStatusText::notices_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    using N = Notice::Kind;
    using A = AnalysisState::Kind;
    const auto notice = [](Notice n) { return Words([n] { return NoticeText::of(n); }); };
    const auto analysis = [](AnalysisState a) { return Words([a] { return NoticeText::of(a); }); };
    const auto ytdlp = [](YtDlpCheck c) { return Words([c] { return NoticeText::of(c); }); };

    QTest::newRow("ready") << notice(Notice::of(N::ready)) << "Готов к работе" << "Ready to hop";
    QTest::newRow("downloading") << notice(Notice::of(N::downloading, "Кваканье")) << "Скачивание: Кваканье"
                                 << "Downloading: Кваканье";
    QTest::newRow("tool missing") << notice(Notice::of(N::toolMissing, "ffmpeg")) << "Не найден ffmpeg"
                                  << "ffmpeg not found";
    QTest::newRow("save failed") << notice(Notice::of(N::saveFailed, "диск полон"))
                                 << "Не удаётся сохранить состояние: диск полон" << "Can’t save the state: диск полон";
    const auto retry = [&notice](const QString &line) {
        return notice(Notice::retry(line.isEmpty() ? YtDlpFailure{} : YtDlpOutput::failure(line)));
    };
    QTest::newRow("retry, the connection lost")
        << retry("[generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>")
        << "Жду восстановления соединения…" << "Waiting for the connection to come back…";
    QTest::newRow("retry, an extractor error")
        << retry("[youtube] abc: Unable to extract uploader id")
        << "Жду новой попытки: [youtube] abc: Unable to extract uploader id"
        << "Waiting for the next attempt: [youtube] abc: Unable to extract uploader id";
    QTest::newRow("retry, a name too long")
        << retry("unable to open for writing: [Errno 36] File name too long: 'x.part'")
        << "Жду новой попытки: имя файла слишком длинное для этой папки"
        << "Waiting for the next attempt: the file name is too long for this folder";
    QTest::newRow("retry, a server error") << retry("unable to download video data: HTTP Error 503: Service Unavailable")
                                           << "Жду новой попытки: сервер ответил 503"
                                           << "Waiting for the next attempt: the server answered 503";
    QTest::newRow("retry, nothing said") << retry(QString()) << "Жду новой попытки…"
                                         << "Waiting for the next attempt…";
    YtDlpFailure usage;
    usage.kind = YtDlpFailure::Kind::usage;
    QTest::newRow("refused") << notice(Notice::of(usage)) << "yt-dlp не принял команду"
                             << "yt-dlp didn’t accept the command";

    AnalysisState failed{A::failed, std::nullopt, {}, {}};
    QTest::newRow("analysis failed, nothing said")
        << analysis(failed) << "Не удалось прочитать ролик. Проверь интернет, ссылку или доступ YouTube."
        << "Couldn’t read the video. Check your internet, the link, or YouTube access.";
    YtDlpFailure longOne;
    longOne.kind = YtDlpFailure::Kind::other;
    longOne.text = QString(250, 'x') + "END";
    failed.failure = longOne;
    QTest::newRow("analysis failed, long line keeps its beginning")
        << analysis(failed) << "Анализ не удался: " + longOne.text.left(200) + "…"
        << "Couldn’t check the link: " + longOne.text.left(200) + "…";
    QTest::newRow("analysis, yt-dlp missing") << analysis({A::ytDlpMissing, std::nullopt, {}, {}})
                                              << "Не найден yt-dlp. Проверь установку инструментов в README."
                                              << "yt-dlp not found. See the README for how to install the tools.";
    QTest::newRow("analysis, launch failed")
        << analysis({A::launchFailed, std::nullopt, {LaunchFailure::Kind::notExecutable, {}}, {}})
        << "Не удалось запустить yt-dlp: нет прав на запуск" << "Couldn’t start yt-dlp: no permission to run it";
    QTest::newRow("analysis, other launch failure keeps the system's words")
        << analysis({A::launchFailed, std::nullopt, {LaunchFailure::Kind::other, "execve: E2BIG"}, {}})
        << "Не удалось запустить yt-dlp: execve: E2BIG" << "Couldn’t start yt-dlp: execve: E2BIG";

    const YtDlpVersion old{"2025.12.01", QDate(2025, 12, 1)};
    QTest::newRow("yt-dlp stale") << ytdlp({YtDlpCheck::Problem::stale, "/bin/yt-dlp", old, std::nullopt})
                                  << "yt-dlp давно не обновлялся (версия 2025.12.01)"
                                  << "yt-dlp hasn’t been updated in a while (version 2025.12.01)";
    QTest::newRow("yt-dlp missing") << ytdlp({YtDlpCheck::Problem::missing, {}, std::nullopt, std::nullopt}) << "Не найден yt-dlp"
                                    << "yt-dlp not found";
    QTest::newRow("yt-dlp being asked")
        << ytdlp({YtDlpCheck::Problem::unprobed, "/bin/yt-dlp", std::nullopt, std::nullopt}) << "" << "";
    const YtDlpVersion newer{"2026.09.01", QDate(2026, 9, 1)};
    QTest::newRow("broken by YouTube, a newer one out")
        << ytdlp({YtDlpCheck::Problem::brokenBySite, "/bin/yt-dlp", old, newer})
        << "YouTube изменился, и этот yt-dlp с ним не справляется — вышел yt-dlp 2026.09.01"
        << "YouTube has changed and this yt-dlp can’t keep up — yt-dlp 2026.09.01 is out";
    QTest::newRow("yt-dlp stale, a newer one out")
        << ytdlp({YtDlpCheck::Problem::stale, "/bin/yt-dlp", old, newer})
        << "yt-dlp давно не обновлялся (версия 2025.12.01) — вышел yt-dlp 2026.09.01"
        << "yt-dlp hasn’t been updated in a while (version 2025.12.01) — yt-dlp 2026.09.01 is out";
    YtDlpCheck newestFails{YtDlpCheck::Problem::brokenBySite, "/bin/yt-dlp", old, std::nullopt};
    newestFails.nightlyOffered = true;
    QTest::newRow("broken by YouTube, even the newest stable")
        << ytdlp(newestFails)
        << "Даже новейший yt-dlp 2025.12.01 не справляется с изменениями YouTube, а в ночной сборке исправление может уже быть"
        << "Even the newest yt-dlp 2025.12.01 can’t keep up with YouTube’s changes; a nightly build may already have the fix";
}

void TestStatusText::notices()
{
    QFETCH(Words, words);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    QCOMPARE(words(), russian);
    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), UiLanguage::english));
    QCOMPARE(words(), english);
}

QTEST_MAIN(TestStatusText)
#include "tst_statustext.moc"
