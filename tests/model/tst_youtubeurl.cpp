#include <QtTest>

#include "model/YouTubeURL.h"

using namespace burb;

class TestYouTubeURL : public QObject {
    Q_OBJECT
private slots:
    void links_data();
    void links();
    void kinds_data();
    void kinds();
    void listLinks_data();
    void listLinks();
};

void TestYouTubeURL::links_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    QTest::newRow("watch") << watch << true;
    QTest::newRow("spaces and newline around") << "  \n" + watch + " \t\n" << true;
    QTest::newRow("no scheme") << "www.youtube.com/watch?v=x" << false;
    QTest::newRow("ftp scheme") << "ftp://youtube.com/watch?v=x" << false;
    QTest::newRow("capital scheme and host") << "HTTPS://WWW.YOUTUBE.COM/watch?v=x" << true;
    QTest::newRow("http") << "http://youtube.com/watch?v=x" << true;
    QTest::newRow("path in capitals") << "https://youtube.com/Watch?v=x" << false;
    QTest::newRow("empty v") << "https://youtube.com/watch?v=" << false;
    QTest::newRow("missing v value") << "https://youtube.com/watch?v" << false;
    QTest::newRow("empty v then good v") << "https://youtube.com/watch?v=&v=abc" << true;
    QTest::newRow("v after playlist") << "https://youtube.com/watch?list=PL1&v=abc" << true;
    QTest::newRow("only playlist") << "https://youtube.com/watch?list=PL1" << false;
    QTest::newRow("capital V") << "https://youtube.com/watch?V=abc" << false;
    QTest::newRow("no query") << "https://youtube.com/watch" << false;
    QTest::newRow("empty query") << "https://youtube.com/watch?" << false;
    QTest::newRow("watch slash") << "https://youtube.com/watch/?v=abc" << false;
    QTest::newRow("shorts alone") << "https://youtube.com/shorts/" << false;
    QTest::newRow("shorts one char") << "https://youtube.com/shorts/a" << true;
    QTest::newRow("live alone") << "https://youtube.com/live/" << false;
    QTest::newRow("live one char") << "https://youtube.com/live/z" << true;
    QTest::newRow("embed alone") << "https://youtube.com/embed/" << false;
    QTest::newRow("embed one char") << "https://youtube.com/embed/q" << true;
    QTest::newRow("shorts without slash") << "https://youtube.com/shorts" << false;
    QTest::newRow("short link root") << "https://youtu.be/" << false;
    QTest::newRow("short link empty path") << "https://youtu.be" << false;
    QTest::newRow("short link one char") << "https://youtu.be/a" << true;
    QTest::newRow("short link ignores query") << "https://youtu.be/a/b?list=x" << true;
    QTest::newRow("www short link") << "https://www.youtu.be/abc" << true;
    QTest::newRow("m short link") << "https://m.youtu.be/abc" << false;
    QTest::newRow("mobile") << "https://m.youtube.com/watch?v=abc" << true;
    QTest::newRow("music") << "https://music.youtube.com/watch?v=abc" << true;
    QTest::newRow("deep subdomain") << "https://a.b.youtube.com/shorts/x" << true;
    QTest::newRow("inner main domain") << "https://youtube.com.evil.org/watch?v=abc" << false;
    QTest::newRow("letters without dot") << "https://notyoutube.com/watch?v=abc" << false;
    QTest::newRow("playlist page") << "https://youtube.com/playlist?list=PL1" << false;
    QTest::newRow("channel id") << "https://youtube.com/channel/UC123" << false;
    QTest::newRow("channel handle") << "https://youtube.com/@someone" << false;
    QTest::newRow("search") << "https://youtube.com/results?search_query=frogs" << false;
    QTest::newRow("bare domain") << "https://youtube.com" << false;
    QTest::newRow("bare domain slash") << "https://youtube.com/" << false;
    QTest::newRow("other site") << "https://vimeo.com/watch?v=abc" << false;
    QTest::newRow("parser refuses space") << "https://youtube.com/watch?v=a b" << false;
    QTest::newRow("bad percent escape") << "https://youtube.com/watch?v=%zz" << false;
    QTest::newRow("bad port") << "https://youtube.com:99999999/watch?v=a" << false;
    QTest::newRow("empty host") << "https:///watch?v=a" << false;
    QTest::newRow("port and fragment ignored") << "https://youtube.com:443/watch?v=a#t=5" << true;
    QTest::newRow("user info ignored") << "https://me@youtube.com/shorts/a" << true;
    QTest::newRow("encoded v") << "https://youtube.com/watch?%76=abc" << true;
    QTest::newRow("empty text") << "" << false;
    // A habitual paste onto a link already in the field.
    QTest::newRow("watch pasted onto watch") << watch + watch << false;
    QTest::newRow("short pasted onto short") << "https://youtu.be/dQw4w9WgXcQhttps://youtu.be/dQw4w9WgXcQ" << false;
    QTest::newRow("other site pasted onto watch") << watch + "http://example.com/x" << false;
    QTest::newRow("shorts pasted onto embed") << "https://youtube.com/embed/qhttps://youtube.com/shorts/a" << false;
    QTest::newRow("two links on two lines") << watch + "\n" + watch << false;
    QTest::newRow("a link encoded in the query") << watch + "&u=https%3A%2F%2Fexample.com" << true;
}

void TestYouTubeURL::links()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(YouTubeURL::valid(text), valid);
    // The typed reading agrees with the single-video rule on every text.
    const auto kind = YouTubeURL::classify(text).kind;
    QCOMPARE(kind == YouTubeURL::Link::Kind::video || kind == YouTubeURL::Link::Kind::videoInList, valid);
}

void TestYouTubeURL::kinds_data()
{
    using Kind = YouTubeURL::Link::Kind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("videoID");
    QTest::addColumn<QString>("listID");

    const QString list = QStringLiteral("PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf");
    QTest::newRow("list page") << "https://www.youtube.com/playlist?list=" + list << Kind::playlist << "" << list;
    QTest::newRow("list page, spaces around") << " https://youtube.com/playlist?list=" + list + "\n"
                                               << Kind::playlist << "" << list;
    QTest::newRow("list page on music") << "https://music.youtube.com/playlist?list=" + list << Kind::playlist << ""
                                        << list;
    QTest::newRow("list page, other items first") << "https://youtube.com/playlist?si=x&list=" + list
                                                  << Kind::playlist << "" << list;
    QTest::newRow("list page, empty list then one") << "https://youtube.com/playlist?list=&list=" + list
                                                    << Kind::playlist << "" << list;
    QTest::newRow("list page without list") << "https://youtube.com/playlist" << Kind::none << "" << "";
    QTest::newRow("list page, empty list") << "https://youtube.com/playlist?list=" << Kind::none << "" << "";
    QTest::newRow("list page, id with a slash") << "https://youtube.com/playlist?list=PL1/../x" << Kind::none << ""
                                                << "";
    QTest::newRow("list page, id with a space") << "https://youtube.com/playlist?list=PL%201" << Kind::none << ""
                                                << "";
    QTest::newRow("list page, id with an ampersand")
        << "https://youtube.com/playlist?list=PL1%26v%3Dx" << Kind::none << "" << "";
    QTest::newRow("list page, id far too long") << "https://youtube.com/playlist?list=" + QString(200, 'a')
                                                << Kind::none << "" << "";
    QTest::newRow("list page in capitals") << "https://youtube.com/Playlist?list=" + list << Kind::none << "" << "";
    QTest::newRow("list page elsewhere") << "https://example.com/playlist?list=" + list << Kind::none << "" << "";
    QTest::newRow("list page, no scheme") << "youtube.com/playlist?list=" + list << Kind::none << "" << "";
    QTest::newRow("list page pasted onto a list page")
        << "https://youtube.com/playlist?list=PL1https://youtube.com/playlist?list=PL2" << Kind::none << "" << "";
    QTest::newRow("video") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << Kind::video << "dQw4w9WgXcQ" << "";
    QTest::newRow("video in a list") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=" + list + "&index=3"
                                     << Kind::videoInList << "dQw4w9WgXcQ" << list;
    QTest::newRow("list before the video") << "https://youtube.com/watch?list=" + list + "&v=abc"
                                           << Kind::videoInList << "abc" << list;
    QTest::newRow("video, garbage list") << "https://youtube.com/watch?v=abc&list=a%22b" << Kind::video << "abc"
                                         << "";
    QTest::newRow("video, empty list") << "https://youtube.com/watch?v=abc&list=" << Kind::video << "abc" << "";
    QTest::newRow("only a list on watch") << "https://youtube.com/watch?list=" + list << Kind::none << "" << "";
    QTest::newRow("short link in a list") << "https://youtu.be/abc?list=" + list << Kind::videoInList << "abc"
                                          << list;
    QTest::newRow("short link, deeper path") << "https://youtu.be/abc/def" << Kind::video << "abc" << "";
    QTest::newRow("shorts in a list") << "https://youtube.com/shorts/xyz?list=" + list << Kind::videoInList << "xyz"
                                      << list;
    QTest::newRow("mix") << "https://www.youtube.com/watch?v=abc&list=RDabc&start_radio=1" << Kind::videoInList
                         << "abc" << "RDabc";
}

void TestYouTubeURL::kinds()
{
    QFETCH(QString, text);
    QFETCH(YouTubeURL::Link::Kind, kind);
    QFETCH(QString, videoID);
    QFETCH(QString, listID);
    const YouTubeURL::Link link = YouTubeURL::classify(text);
    QCOMPARE(link.kind, kind);
    QCOMPARE(link.videoID, videoID);
    QCOMPARE(link.listID, listID);
}

void TestYouTubeURL::listLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listLink");
    QTest::newRow("list page, made plain") << "https://music.youtube.com/playlist?si=q&list=PL1"
                                           << "https://www.youtube.com/playlist?list=PL1";
    QTest::newRow("video in a list keeps the video (a mix needs it)")
        << "https://youtu.be/abc?list=RDabc&t=5" << "https://www.youtube.com/watch?v=abc&list=RDabc";
    QTest::newRow("a video id that is no plain id") << "https://youtu.be/a%26b?list=PL1"
                                                   << "https://www.youtube.com/playlist?list=PL1";
    QTest::newRow("no list") << "https://youtu.be/abc" << "";
    QTest::newRow("no link") << "frogs" << "";
}

void TestYouTubeURL::listLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, listLink);
    const QString made = YouTubeURL::classify(text).listLink();
    QCOMPARE(made, listLink);
    if (!made.isEmpty()) // what yt-dlp is given reads back as the same list
        QCOMPARE(YouTubeURL::classify(made).listID, YouTubeURL::classify(text).listID);
}

QTEST_GUILESS_MAIN(TestYouTubeURL)
#include "tst_youtubeurl.moc"
