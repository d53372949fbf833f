/*
 * Checks the Russian status sentences built from yt-dlp output. Each table row holds a raw line,
 * which first goes through YtDlpOutput::classify; the parsed progress or failure is then passed to
 * StatusText and compared with the exact sentence. A failing row can therefore come from the
 * parser or from the formatter, and the check on the event kind helps to tell them apart.
 */
#include <QtTest>

#include "model/StatusText.h"
#include "model/YtDlpOutput.h"

using namespace burb;

class TestStatusText : public QObject {
    Q_OBJECT
private slots:
    void progressLines_data();
    void progressLines();
    void reasons_data();
    void reasons();
    void retryKeepsItsFixedSentence();
};

void TestStatusText::progressLines_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    using P = StatusText::Part;
    // 45.3 loses its fraction, 1.00 becomes 1,0 with a decimal comma, and 00:50 loses its leading
    // zero. The tilde marks an estimated size and is kept; the fragment counter isn't shown.
    QTest::newRow("video, estimate, fragments")
        << int(P::video) << "[download]  45.3% of ~100.00MiB at 1.00MiB/s ETA 00:50 (frag 3/40)"
        << "Видео: 45 % из ~100 МиБ · 1,0 МиБ/с · ещё 0:50";
    // Small amounts keep one decimal and large ones none: 6.46 becomes 6,5 while 390.19 becomes
    // 390.
    QTest::newRow("audio, padded") << int(P::audio) << "[download]  19.2% of    6.46MiB at  390.19KiB/s ETA 00:13"
                                   << "Звук: 19 % из 6,5 МиБ · 390 КиБ/с · ещё 0:13";
    QTest::newRow("whole stream done") << int(P::whole) << "[download] 100% of   10.30MiB in 00:00:16 at 614.03KiB/s"
                                       << "Загрузка: 100 % из 10,3 МиБ · 614 КиБ/с";
    // A speed of zero and an unknown remaining time are left out instead of being shown as 0 or as
    // a placeholder.
    QTest::newRow("nothing known yet") << int(P::video)
                                       << "[download]   0.0% of ~   4.89MiB at      0.00B/s ETA Unknown (frag 0/21)"
                                       << "Видео: 0 % из ~4,9 МиБ";
    // 99.49 must not show as 100 before the end. With hours present, minutes and seconds keep two
    // digits: 1:02:03.
    QTest::newRow("hours left, gibibytes")
        << int(P::video) << "[download]  99.49% of 2.50GiB at 12.00KiB/s ETA 01:02:03"
        << "Видео: 99 % из 2,5 ГиБ · 12,0 КиБ/с · ещё 1:02:03";
    // 1023 is the last value below the next unit, and whole bytes are shown without a decimal.
    QTest::newRow("bytes, no unit change at 1023") << int(P::audio) << "[download]  50.0% of 1023B at 10B/s"
                                                   << "Звук: 50 % из 1023 Б · 10 Б/с";
    // Each unreadable part is dropped by itself, so the percentage is still shown.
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
    // An unrecognised error keeps its own wording, without the ERROR prefix and with the tab
    // turned into a space so that it fits on one line.
    QTest::newRow("unknown: yt-dlp's words, one line")
        << "ERROR: [youtube] abc: Sign in to confirm you’re not a bot.\tUse --cookies"
        << "[youtube] abc: Sign in to confirm you’re not a bot. Use --cookies";
}

void TestStatusText::reasons()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const YtDlpEvent event = YtDlpOutput::classify(line);
    QCOMPARE(event.kind, YtDlpEvent::Kind::error);
    QCOMPARE(StatusText::reasonOrLine(event.failure), reason);
}

void TestStatusText::retryKeepsItsFixedSentence()
{
    const YtDlpFailure full = YtDlpOutput::failure("unable to write data: [Errno 28] No space left on device");
    QCOMPARE(StatusText::retry(1, 20, full),
        QStringLiteral("Сбой (код 1). Новая попытка через 20 с. Попыток без ограничений. Причина: нет места на диске"));
    // Without an exit code the sentence says that the finished file wasn't found, and an empty
    // failure adds no reason at the end.
    QCOMPARE(StatusText::retry(std::nullopt, 5, {}),
        QStringLiteral("Готовый файл не найден. Новая попытка через 5 с. Попыток без ограничений."));
    // A long unknown line is cut from the front, keeping its end.
    const YtDlpFailure longOne = YtDlpOutput::failure(QString(300, 'x') + " end");
    // The input has 300 + 4 characters. The check needs its last 200, 196 x's and the 4 of " end",
    // to close the sentence.
    QVERIFY(StatusText::retry(9, 90, longOne).endsWith(QString(196, 'x') + " end"));
}

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
