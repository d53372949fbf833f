#include <QtTest>

#include <QJsonDocument>

#include "model/DownloadJob.h"
#include "model/FileName.h"
#include "model/FragmentPolicy.h"
#include "model/Graphemes.h"

using namespace burb;

Q_DECLARE_METATYPE(burb::JobStatus::Kind)
Q_DECLARE_METATYPE(burb::JobStatus)

class TestDownloadJob : public QObject {
    Q_OBJECT
private slots:
    void fragments_data();
    void fragments();
    void safeBase_data();
    void safeBase();
    void safeBaseOnFat_data();
    void safeBaseOnFat();
    void graphemeCuts();
    void newJob();
    void roundTrip();
    void decodeDefaults();
    void reasons_data();
    void reasons();
    void typedStatus_data();
    void typedStatus();
    void unknownStatusReadsAsNone();
    void decodeFailures_data();
    void decodeFailures();
    void jobState();
};

void TestDownloadJob::fragments_data()
{
    QTest::addColumn<qint64>("bytes"); // -1: no estimate
    QTest::addColumn<qint64>("count");
    // Being qint64, it makes every product below qint64 too. Qt Test insists that a value streamed
    // into a row has exactly the type of its column, so a plain int here would abort the test.
    const qint64 MiB = 1024 * 1024;
    QTest::newRow("none") << qint64(-1) << qint64(4);
    QTest::newRow("zero") << qint64(0) << qint64(4);
    QTest::newRow("negative") << qint64(-5) << qint64(4);
    // From here on the rows pair the last byte below a limit with the limit itself, so each limit
    // belongs to the larger count: 100 MiB - 1 gives 2 and 100 MiB gives 4. Zero and negative
    // sizes get 4, the same as no estimate, while a single byte already counts as a small file and
    // gets 2.
    QTest::newRow("one byte") << qint64(1) << qint64(2);
    QTest::newRow("just under 100 MiB") << 100 * MiB - 1 << qint64(2);
    QTest::newRow("100 MiB") << 100 * MiB << qint64(4);
    QTest::newRow("just under 700 MiB") << 700 * MiB - 1 << qint64(4);
    QTest::newRow("700 MiB") << 700 * MiB << qint64(6);
    QTest::newRow("just under 2000 MiB") << 2000 * MiB - 1 << qint64(6);
    QTest::newRow("2000 MiB") << 2000 * MiB << qint64(8);
    QTest::newRow("3 GB") << qint64(3000000000) << qint64(8);
}

void TestDownloadJob::fragments()
{
    QFETCH(qint64, bytes);
    // The tag is a char pointer, so the other side of the comparison below is a QByteArray: that
    // compares the text, where two bare pointers would compare addresses.
    QFETCH(qint64, count);
    // -1 stands for "no estimate" only in the first row; other negatives are real values.
    const std::optional<qint64> estimate
        = QTest::currentDataTag() == QByteArray("none") ? std::nullopt : std::optional(bytes);
    QCOMPARE(FragmentPolicy::count(estimate), count);
}

void TestDownloadJob::safeBase_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("nameMax"); // bytes a name may have in the folder

    QTest::newRow("slash") << "a/b"
                           << "x1"
                           << "a b [x1]" << 255;
    QTest::newRow("double slash keeps two spaces") << "a//b"
                                                   << "x1"
                                                   << "a  b [x1]" << 255;
    QTest::newRow("all twelve") << "a/b:c\\d?e*f\"g<h>i|j\nk\rl\tm"
                                << "x1"
                                << "a b c d e f g h i j k l m [x1]" << 255;
    QTest::newRow("only unsafe and spaces") << " /:* \t"
                                            << "x1"
                                            << "YouTube video [x1]" << 255;
    QTest::newRow("empty title") << ""
                                 << "x1"
                                 << "YouTube video [x1]" << 255;
    QTest::newRow("trim unicode spaces") << QString::fromUtf16(u"\u00a0\u2028 Title \u3000\u0085") << "x1"
                                         << "Title [x1]" << 255;
    QTest::newRow("id filtered") << "t"
                                 << "ab.c/d-e_f"
                                 << "t [abcd-e_f]" << 255;
    QTest::newRow("accented id empties") << "t" << QString::fromUtf16(u"éàü") << "t []" << 255;
    QTest::newRow("id cut to 30") << "t" << QString(40, QLatin1Char('z'))
                                  << "t [" + QString(30, QLatin1Char('z')) + "]" << 255;
    QTest::newRow("cut to 120") << QString(200, QLatin1Char('a')) << "x" << QString(120, QLatin1Char('a')) + " [x]" << 255;
    QTest::newRow("120th is a space") << QString(119, QLatin1Char('a')) + " tail"
                                      << "x" << QString(119, QLatin1Char('a')) + "  [x]" << 255;
    // Each flag is one user-perceived character made of two code points (four
    // UTF-16 units); a file system without a byte limit shows the 120 cap alone.
    QTest::newRow("flags count as one") << QString::fromUtf16(u"🇷🇺").repeated(130) << "x"
                                        << QString::fromUtf16(u"🇷🇺").repeated(120) + " [x]" << 100000;
    QTest::newRow("combining marks kept whole") << QString::fromUtf16(u"e\u0301").repeated(121) << "x"
                                                << QString::fromUtf16(u"e\u0301").repeated(120) + " [x]" << 100000;
    // What yt-dlp adds must still fit: 255 bytes less its suffixes and " [id]".
    const QString id = QStringLiteral("dQw4w9WgXcQ"); // " [dQw4w9WgXcQ]" is 14 bytes: 201 left at 255, 89 at 143
    QTest::newRow("120 ASCII fit") << QString(120, 'a') << id << QString(120, 'a') + " [" + id + "]" << 255;
    QTest::newRow("100 Cyrillic fit") << QString::fromUtf16(u"я").repeated(100) << id
                                      << QString::fromUtf16(u"я").repeated(100) + " [" + id + "]" << 255;
    QTest::newRow("90 Japanese cut to 67") << QString::fromUtf16(u"日").repeated(90) << id
                                           << QString::fromUtf16(u"日").repeated(67) + " [" + id + "]" << 255;
    QTest::newRow("60 emoji cut to 50") << QString::fromUtf16(u"🐸").repeated(60) << id
                                        << QString::fromUtf16(u"🐸").repeated(50) + " [" + id + "]" << 255;
    QTest::newRow("eCryptfs") << QString::fromUtf16(u"я").repeated(100) << id
                              << QString::fromUtf16(u"я").repeated(44) + " [" + id + "]" << 143;
    QTest::newRow("a flag is never split") << QString::fromUtf16(u"🇷🇺").repeated(30) << id
                                           << QString::fromUtf16(u"🇷🇺").repeated(25) + " [" + id + "]" << 255;
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0007b\u001bc\u007fd\u0085") << "x"
                                        << "a b c d [x]" << 255;
}

void TestDownloadJob::safeBase()
{
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QFETCH(int, nameMax);
    const QString base = FileName::safeBase(title, id, nameMax);
    QCOMPARE(base, expected);
    QVERIFY(base.toUtf8().size() + FileName::suffixReserve <= nameMax);
}

void TestDownloadJob::safeBaseOnFat_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    // FAT and exFAT keep 255 UTF-16 units a name, while Linux says 1530 bytes:
    // " [dQw4w9WgXcQ]" and yt-dlp's suffixes leave 201 units for the title.
    const QString id = QStringLiteral(" [dQw4w9WgXcQ]");
    QTest::newRow("120 ASCII") << QString(120, 'a') << QString(120, 'a') + id;
    QTest::newRow("100 Cyrillic") << QString::fromUtf16(u"я").repeated(100) << QString::fromUtf16(u"я").repeated(100) + id;
    // Three bytes each, yet one unit: whole here, cut on ext4.
    QTest::newRow("90 Japanese whole") << QString::fromUtf16(u"日").repeated(90)
                                       << QString::fromUtf16(u"日").repeated(90) + id;
    QTest::newRow("60 emoji whole") << QString::fromUtf16(u"🐸").repeated(60)
                                    << QString::fromUtf16(u"🐸").repeated(60) + id;
    // Two units an emoji, four a flag: the units cut before the 120 characters.
    QTest::newRow("120 emoji cut to 100") << QString::fromUtf16(u"🐸").repeated(120)
                                          << QString::fromUtf16(u"🐸").repeated(100) + id;
    QTest::newRow("120 flags cut to 50") << QString::fromUtf16(u"🇷🇺").repeated(120)
                                         << QString::fromUtf16(u"🇷🇺").repeated(50) + id;
    // yt-dlp writes the text of --output as it is given; FAT refuses these.
    QTest::newRow("FAT's refused characters") << "Что?: *\"<>|\\ end" << "Что" + QString(10, ' ') + "end" + id;
    // The title's end is never a name's end: dots and spaces there stay harmless.
    QTest::newRow("trailing dots and spaces") << "Wait... . " << "Wait... ." + id;
}

void TestDownloadJob::safeBaseOnFat()
{
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const FileName::NameRoom fat(1530, 255);
    const QString base = FileName::safeBase(title, QStringLiteral("dQw4w9WgXcQ"), fat);
    QCOMPARE(base, expected);
    QVERIFY(base.size() + FileName::suffixReserve <= 255);
    static const QString refused = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : base)
        QVERIFY2(!refused.contains(c) && c.unicode() >= 0x20, qPrintable(base));
    // The room reaches the job's name.
    const VideoInfo info{"dQw4w9WgXcQ", title, "Chan", 1.0, std::nullopt, 1000};
    QCOMPARE(DownloadJob::create("https://youtu.be/dQw4w9WgXcQ", info, "/media/card", "none", 1.0, fat).outputBase,
        expected);
}

void TestDownloadJob::graphemeCuts()
{
    // Three emoji tied by two zero-width joiners: eight UTF-16 units that count as one character.
    // The whole text is therefore 5 characters long but 12 units, and first(text, 3) must return
    // 10 units.
    const QString family = QString::fromUtf16(u"👨\u200d👩\u200d👧");
    const QString text = QStringLiteral("ab") + family + QStringLiteral("cd");
    QCOMPARE(Graphemes::count(text), 5);
    QCOMPARE(Graphemes::first(text, 3), QStringLiteral("ab") + family);
    QCOMPARE(Graphemes::last(text, 3), family + QStringLiteral("cd"));
    // Asking for more characters than there are returns the whole text, and asking for none
    // returns an empty one, so callers need not check the length first.
    QCOMPARE(Graphemes::last(text, 99), text);
    QCOMPARE(Graphemes::first(text, 99), text);
    QCOMPARE(Graphemes::last(text, 0), QString());
    QCOMPARE(Graphemes::last(QString(), 5), QString());
}

// The title holds a colon and a slash so that outputBase has to differ from it, and 150 MiB lies
// in the 100 to 700 MiB band, for which fragments() expects 4.
static VideoInfo sampleInfo()
{
    return VideoInfo{"dQw4w9WgXcQ", "Song: live/remix", "Chan", 212.0, std::nullopt, qint64(150) * 1024 * 1024};
}

void TestDownloadJob::newJob()
{
    const DownloadJob job = DownloadJob::create("https://youtu.be/x", sampleInfo(), "/tmp/f", "none", 123.5);
    QVERIFY(!job.id.isNull());
    QCOMPARE(job.url, QStringLiteral("https://youtu.be/x"));
    QCOMPARE(job.videoID, QStringLiteral("dQw4w9WgXcQ"));
    QCOMPARE(job.title, QStringLiteral("Song: live/remix"));
    QCOMPARE(job.outputBase, QStringLiteral("Song  live remix [dQw4w9WgXcQ]"));
    QCOMPARE(job.concurrentFragments, 4);
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.progress, 0.0);
    QCOMPARE(job.attempts, 0);
    QCOMPARE(job.status.kind(), JobStatus::Kind::waiting);
    QVERIFY(job.lastMessage.isEmpty());
    QCOMPARE(job.createdAt, 123.5);
    QVERIFY(DownloadJob::create("u", sampleInfo(), "/f", "none", 0).id != job.id);
}

void TestDownloadJob::roundTrip()
{
    DownloadJob job = DownloadJob::create("https://youtu.be/x", sampleInfo(), "/tmp/ф", "firefox", 0.0);
    job.createdAt = 787654321.123456789; // needs all of a double's digits
    job.progress = 0.1 + 0.2;
    job.state = JobState::retrying;
    job.attempts = 7;
    job.status = {}; // as read from an earlier file, whose message stands
    job.lastMessage = QStringLiteral("Сбой 🐸 \"quoted\" \\ /");

    const QJsonObject object = job.toJson();
    QCOMPARE(object.size(), 13);
    QCOMPARE(object.value("id").toString(), job.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(object.value("state").toString(), QStringLiteral("retrying"));

    // Through text, as the state file stores it.
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const auto back = DownloadJob::fromJson(QJsonDocument::fromJson(text).object());
    QVERIFY(back.ok());
    QCOMPARE(back.value(), job);
    QCOMPARE(back.value().createdAt, job.createdAt);
}

void TestDownloadJob::typedStatus_data()
{
    QTest::addColumn<JobStatus>("status");
    QTest::addColumn<QString>("reason");
    StreamProgress p;
    p.fraction = 0.453;
    p.totalBytes = 104857600.0;
    p.estimated = true;
    p.bytesPerSecond = 1048576.0;
    p.secondsLeft = 50;
    YtDlpFailure http;
    http.kind = YtDlpFailure::Kind::http;
    http.httpStatus = 403;
    http.text = "HTTP Error 403: Forbidden";
    YtDlpFailure odd;
    odd.kind = YtDlpFailure::Kind::other;
    odd.text = "50% done; then = %3B broke «ф»";
    YtDlpFailure usage;
    usage.kind = YtDlpFailure::Kind::usage;
    usage.option = "--remote-components";
    QTest::newRow("progress") << JobStatus::progressOf(JobStatus::Part::audio, p) << "";
    QTest::newRow("retry with a code") << JobStatus::retrying(1, 20, http, true) << "";
    QTest::newRow("retry without file") << JobStatus::retrying(std::nullopt, 5, {}, false) << "";
    QTest::newRow("escaped text") << JobStatus::failing(odd) << "";
    QTest::newRow("sleep") << JobStatus::ytDlpSleeping(odd, 4.5) << "";
    QTest::newRow("network return") << JobStatus::connecting(3, JobStatus::Cause::networkBack) << "";
    QTest::newRow("woke") << JobStatus::restarting(JobStatus::Cause::woke) << "";
    QTest::newRow("stuck fragment") << JobStatus::restarting(JobStatus::Cause::fragmentStuck, 17) << "";
    QTest::newRow("refused") << JobStatus::commandRefused(usage) << "commandRefused";
    QTest::newRow("folder") << JobStatus::withDetail(JobStatus::Kind::waitingForFolder, "/media/диск;1") << "";
    QTest::newRow("tool") << JobStatus::withDetail(JobStatus::Kind::toolMissing, "deno") << "toolMissing";
    QTest::newRow("stopped") << JobStatus(JobStatus::Kind::stopped) << "stoppedByUser";
    QTest::newRow("damaged") << JobStatus(JobStatus::Kind::damaged) << "damagedPartials";
    QTest::newRow("bad record") << JobStatus::badRecord(2) << "badRecord";
}

// The file keeps the status in "status", its words of the moment in
// "lastMessage" for earlier versions, and the rest in "reason"; read back,
// the status alone counts and no message is kept beside it.
void TestDownloadJob::typedStatus()
{
    QFETCH(JobStatus, status);
    QFETCH(QString, reason);
    DownloadJob job = DownloadJob::create("https://youtu.be/x", sampleInfo(), "/tmp/f", "none", 1.0);
    job.setStatus(status);
    job.damagedPartials = status.kind() == JobStatus::Kind::damaged;
    const StatusWords words = [](const JobStatus &s) { return "words of " + s.raw(); };

    QByteArray compact;
    job.appendJson(compact, words);
    const QJsonObject object = QJsonDocument::fromJson(compact).object();
    QCOMPARE(object, job.toJson(words));
    QCOMPARE(object.value("lastMessage").toString(), "words of " + status.raw());
    QCOMPARE(object.value("status").toString(), status.raw());
    QCOMPARE(object.value("reason").toString(), reason);

    const auto back = DownloadJob::fromJson(object);
    QVERIFY(back.ok());
    QCOMPARE(back.value().status, status);
    QVERIFY(back.value().lastMessage.isEmpty());
    QCOMPARE(back.value(), job);
}

void TestDownloadJob::unknownStatusReadsAsNone()
{
    QJsonObject object = DownloadJob::create("u", sampleInfo(), "/f", "none", 1.0).toJson();
    object.insert("lastMessage", "Written by a newer Burblet");
    object.insert("status", "teleporting;n=3");
    object.insert("reason", "stoppedByUser");
    const auto job = DownloadJob::fromJson(object);
    QVERIFY(job.ok());
    QCOMPARE(job.value().lastMessage, QStringLiteral("Written by a newer Burblet"));
    QCOMPARE(job.value().status.kind(), JobStatus::Kind::stopped); // from the reason, shown by its message
}

void TestDownloadJob::reasons_data()
{
    using K = JobStatus::Kind;
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<JobStatus::Kind>("kind");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("an old file has none") << QJsonValue(QJsonValue::Undefined) << K::none << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << K::none << false;
    QTest::newRow("stopped") << QJsonValue("stoppedByUser") << K::stopped << false;
    QTest::newRow("damaged alone") << QJsonValue("damagedPartials") << K::none << true;
    QTest::newRow("both") << QJsonValue("toolMissing+damagedPartials") << K::toolMissing << true;
    QTest::newRow("unknown word") << QJsonValue("frogs") << K::none << false;
    QTest::newRow("unknown beside damage") << QJsonValue("frogs+damagedPartials") << K::none << true;
    QTest::newRow("a number") << QJsonValue(3) << K::none << false;
}

// Saved only when set, so an ordinary job costs the file nothing; anything
// unknown reads as none, so a newer file still opens.
void TestDownloadJob::reasons()
{
    QFETCH(QJsonValue, stored);
    QFETCH(JobStatus::Kind, kind);
    QFETCH(bool, damaged);
    // A file of the earlier format: a message and perhaps a reason, no status.
    QJsonObject object = DownloadJob::create("u", sampleInfo(), "/f", "none", 1.0).toJson();
    QVERIFY(!object.contains("reason"));
    object.remove("status");
    object.insert("lastMessage", "Остановлено.");
    if (!stored.isUndefined())
        object.insert("reason", stored);
    const auto job = DownloadJob::fromJson(object);
    QVERIFY(job.ok());
    QCOMPARE(job.value().status.kind(), kind);
    QCOMPARE(job.value().damagedPartials, damaged);
    QCOMPARE(job.value().lastMessage, QStringLiteral("Остановлено."));

    const bool saysReason = kind != JobStatus::Kind::none || damaged;
    QByteArray compact;
    job.value().appendJson(compact);
    QCOMPARE(compact.contains("\"reason\""), saysReason);
    QVERIFY(!compact.contains("\"status\"")); // only a message is known
    QCOMPARE(job.value().toJson().contains("reason"), saysReason);
    const auto again = DownloadJob::fromJson(QJsonDocument::fromJson(compact).object());
    QVERIFY(again.ok());
    QCOMPARE(again.value(), job.value());
}

void TestDownloadJob::decodeDefaults()
{
    // Made with "chrome", so that "none" further down can come just from the decoder's default.
    QJsonObject object = DownloadJob::create("u", sampleInfo(), "/f", "chrome", 1.0).toJson();
    object.remove("cookiesBrowser");
    object.remove("concurrentFragments");
    // A key the decoder does not know is ignored, and an id in lower case is accepted although
    // toJson() writes capitals.
    object.insert("extra", 5);
    object.insert("id", object.value("id").toString().toLower());
    auto job = DownloadJob::fromJson(object);
    QVERIFY(job.ok());
    QCOMPARE(job.value().cookiesBrowser, QStringLiteral("none"));
    QCOMPARE(job.value().concurrentFragments, 4);

    // Null counts as missing for these two keys. It does not for title, see decodeFailures_data().
    object.insert("cookiesBrowser", QJsonValue::Null);
    object.insert("concurrentFragments", QJsonValue::Null);
    job = DownloadJob::fromJson(object);
    QVERIFY(job.ok());
    QCOMPARE(job.value().cookiesBrowser, QStringLiteral("none"));
    QCOMPARE(job.value().concurrentFragments, 4);
}

// Each row spoils one key of an otherwise valid job, and that must fail the whole decode, not
// yield a job with a default in that place.
void TestDownloadJob::decodeFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: remove the key

    QTest::newRow("unknown state") << "state" << QJsonValue("stopped");
    QTest::newRow("state in capitals") << "state" << QJsonValue("Paused");
    QTest::newRow("missing title") << "title" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null title") << "title" << QJsonValue(QJsonValue::Null);
    QTest::newRow("malformed id") << "id" << QJsonValue("not-a-uuid");
    // QUuid::fromString() accepts braces, so the decoder cannot rely on it alone and must hold the
    // text to the bare 36-character form.
    QTest::newRow("braced id") << "id" << QJsonValue("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    QTest::newRow("id with trailing line feed") << "id" << QJsonValue("6F9619FF-8B86-D011-B42D-00C04FC964FF\n");
    QTest::newRow("id one digit short") << "id" << QJsonValue("6F9619FF-8B86-D011-B42D-00C04FC964F");
    // This row and the three after it are all exactly 36 characters long, so a length check does
    // not catch them: a space replaces a digit, G is not a hex digit, the first dash sits one
    // place early, or zeros stand where the dashes belong.
    QTest::newRow("id with a leading space") << "id" << QJsonValue(" 6F9619FF-8B86-D011-B42D-00C04FC964F");
    QTest::newRow("id with a letter past F") << "id" << QJsonValue("6F9619FF-8B86-D011-B42D-00C04FC964FG");
    QTest::newRow("id with a dash moved") << "id" << QJsonValue("6F9619F-F8B86-D011-B42D-00C04FC964FF");
    QTest::newRow("id without dashes, padded") << "id" << QJsonValue("6F9619FF08B860D0110B42D000C04FC964FF");
    QTest::newRow("numeric url") << "url" << QJsonValue(5);
    QTest::newRow("fractional attempts") << "attempts" << QJsonValue(1.5);
    QTest::newRow("string attempts") << "attempts" << QJsonValue("1");
    // The default of 4 is for a missing or null key; a present value of the wrong kind is an
    // error, not a reason to use the default.
    QTest::newRow("fractional fragments") << "concurrentFragments" << QJsonValue(2.5);
    QTest::newRow("string cookies") << "cookiesBrowser" << QJsonValue(1);
    QTest::newRow("string progress") << "progress" << QJsonValue("0.5");
    QTest::newRow("string date") << "createdAt" << QJsonValue("2024-01-01");
    QTest::newRow("missing date") << "createdAt" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("missing message") << "lastMessage" << QJsonValue(QJsonValue::Undefined);
}

void TestDownloadJob::decodeFailures()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject object = DownloadJob::create("u", sampleInfo(), "/f", "none", 1.0).toJson();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    QVERIFY(!DownloadJob::fromJson(object).ok());
}

// rawValue() and jobStateFromRaw() must be inverses for these states, since the text goes into the
// file. Matching respects case, and unknown or empty text gives an empty optional, not some
// default state.
void TestDownloadJob::jobState()
{
    for (JobState s : {JobState::paused, JobState::downloading, JobState::retrying, JobState::finished})
        QCOMPARE(jobStateFromRaw(rawValue(s)), std::optional(s));
    QVERIFY(!jobStateFromRaw("PAUSED"));
    QVERIFY(!jobStateFromRaw(""));
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDownloadJob)
#include "tst_downloadjob.moc"
