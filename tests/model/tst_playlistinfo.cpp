#include <QtTest>

#include "model/PlaylistInfo.h"

using namespace burb;

class TestPlaylistInfo : public QObject {
    Q_OBJECT
private slots:
    void aListAsYtDlpPrintsIt();
    void entries_data();
    void entries();
    void garbage_data();
    void garbage();
};

// The shape of the newest yt-dlp's flat listing of a list page.
void TestPlaylistInfo::aListAsYtDlpPrintsIt()
{
    const QByteArray json = R"({"id": "PL1", "title": "Лягушки мира", "uploader": "Квак", "_type": "playlist",
        "playlist_count": 2, "webpage_url": "https://www.youtube.com/playlist?list=PL1",
        "entries": [
          {"_type": "url", "ie_key": "Youtube", "id": "frog0000001", "url": "https://www.youtube.com/watch?v=frog0000001",
           "title": "Первая", "duration": 61.0, "channel": "Пруд", "uploader": null},
          {"_type": "url", "ie_key": "Youtube", "id": "frog0000002", "url": "https://www.youtube.com/shorts/frog0000002",
           "title": "Вторая", "duration": null}]})";
    const auto read = PlaylistInfo::fromJSON(json);
    QVERIFY(read.ok());
    const PlaylistInfo &list = read.value();
    QCOMPARE(list.id, "PL1");
    QCOMPARE(list.title, "Лягушки мира");
    QCOMPARE(list.uploader, "Квак");
    QCOMPARE(list.entries.size(), 2);
    QCOMPARE(list.entries[0],
        (PlaylistEntry{"frog0000001", "Первая", "https://www.youtube.com/watch?v=frog0000001", "Пруд", 61.0}));
    QCOMPARE(list.entries[1],
        (PlaylistEntry{"frog0000002", "Вторая", "https://www.youtube.com/shorts/frog0000002", "", std::nullopt}));
    const VideoInfo second = list.entries[1].video();
    QCOMPARE(second.id, "frog0000002");
    QCOMPARE(second.title, "Вторая");
    QCOMPARE(second.uploader, "YouTube");
    QVERIFY(!second.estimatedBytes);
}

void TestPlaylistInfo::entries_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("id"); // empty: the entry is left out
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title"); // as a job would be named

    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=");
    QTest::newRow("bare id as the url (older yt-dlp)")
        << QByteArray(R"({"id":"abc","url":"abc","title":"T"})") << "abc" << watch + "abc"
        << "T";
    QTest::newRow("no url") << QByteArray(R"({"id":"abc"})") << "abc" << watch + "abc"
                            << "Видео abc";
    QTest::newRow("url of another video")
        << QByteArray(R"({"id":"abc","url":"https://youtu.be/xyz"})") << "abc" << watch + "abc"
        << "Видео abc";
    QTest::newRow("url of another site") << QByteArray(R"({"id":"abc","url":"https://example.com/watch?v=abc"})")
                                         << "abc" << watch + "abc"
                                         << "Видео abc";
    QTest::newRow("short link of its own") << QByteArray(R"({"id":"abc","url":"https://youtu.be/abc"})") << "abc"
                                           << "https://youtu.be/abc"
                                           << "Видео abc";
    QTest::newRow("numeric title") << QByteArray(R"({"id":"abc","title":7})") << "abc" << watch + "abc"
                                   << "Видео abc";
    QTest::newRow("a list inside the list")
        << QByteArray(R"({"_type":"playlist","id":"PL2","url":"https://youtube.com/playlist?list=PL2"})") << ""
        << ""
        << "";
    QTest::newRow("a list's link as the url")
        << QByteArray(R"({"_type":"url","id":"PL2","url":"https://youtube.com/playlist?list=PL2"})") << ""
        << ""
        << "";
    QTest::newRow("no id") << QByteArray(R"({"url":"https://youtu.be/abc","title":"T"})") << ""
                           << ""
                           << "";
    QTest::newRow("empty id") << QByteArray(R"({"id":""})") << ""
                              << ""
                              << "";
    QTest::newRow("numeric id") << QByteArray(R"({"id":12345678901})") << ""
                                << ""
                                << "";
    QTest::newRow("id that would change the link") << QByteArray(R"({"id":"abc&list=x"})") << ""
                                                   << ""
                                                   << "";
    QTest::newRow("id with a slash") << QByteArray(R"({"id":"../abc"})") << ""
                                     << ""
                                     << "";
    QTest::newRow("not an object") << QByteArray(R"("abc")") << ""
                                   << ""
                                   << "";
    QTest::newRow("null") << QByteArray("null") << ""
                          << ""
                          << "";
}

// Each entry as the only one of a list.
void TestPlaylistInfo::entries()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, id);
    QFETCH(QString, url);
    QFETCH(QString, title);
    const auto read = PlaylistInfo::fromJSON(R"({"id":"PL1","entries":[)" + entry + "]}");
    QVERIFY(read.ok());
    if (id.isEmpty()) {
        QVERIFY(read.value().entries.isEmpty());
        return;
    }
    QCOMPARE(read.value().entries.size(), 1);
    const PlaylistEntry &got = read.value().entries.first();
    QCOMPARE(got.id, id);
    QCOMPARE(got.url, url);
    QCOMPARE(got.video().title, title);
}

void TestPlaylistInfo::garbage_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("entries");

    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("not json") << QByteArray("ERROR: no such list") << false << 0;
    QTest::newRow("cut short") << QByteArray(R"({"id":"PL1","entries":[{"id":"abc"},)") << false << 0;
    QTest::newRow("array") << QByteArray(R"([{"id":"abc"}])") << false << 0;
    QTest::newRow("a single video") << QByteArray(R"({"id":"abc","title":"T","duration":5})") << false << 0;
    QTest::newRow("entries not a list") << QByteArray(R"({"id":"PL1","entries":{"id":"abc"}})") << false << 0;
    QTest::newRow("entries null") << QByteArray(R"({"id":"PL1","entries":null})") << false << 0;
    QTest::newRow("empty list") << QByteArray(R"({"id":"PL1","entries":[]})") << true << 0;
    QTest::newRow("no title, no id") << QByteArray(R"({"entries":[{"id":"abc"}]})") << true << 1;
    QTest::newRow("good among bad") << QByteArray(R"({"entries":[1,"x",null,[],{"id":"abc"},{"id":5},{"id":"d"}]})")
                                    << true << 2;
    QTest::newRow("nul byte in the id") << QByteArray("{\"entries\":[{\"id\":\"a\0b\"}]}", 26) << true << 0;
    QTest::newRow("deeply nested") << QByteArray(2000, '[') << false << 0;
}

// Whatever comes, the reading ends with a list or a failure, never a crash.
void TestPlaylistInfo::garbage()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, entries);
    const auto read = PlaylistInfo::fromJSON(json);
    QCOMPARE(read.ok(), ok);
    if (ok)
        QCOMPARE(read.value().entries.size(), entries);
    else
        QVERIFY(!read.error().description().isEmpty());
}

QTEST_GUILESS_MAIN(TestPlaylistInfo)
#include "tst_playlistinfo.moc"
