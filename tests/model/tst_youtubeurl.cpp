#include <QtTest>

#include "model/YouTubeURL.h"

using namespace burb;

class TestYouTubeURL : public QObject {
    Q_OBJECT
private slots:
    void links_data();
    void links();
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
}

QTEST_GUILESS_MAIN(TestYouTubeURL)
#include "tst_youtubeurl.moc"
