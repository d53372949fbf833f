/*
 * Feeds argument lists to BurbCommandLine::parse() and checks the action, link and text that come
 * back, without starting the program. Each row lists pieces of text that the output must contain,
 * not the full wording, so messages can be reworded freely around them. Rules that hold for a
 * whole kind of action, such as silence on a normal run, are checked in parse() and need no
 * column.
 */
#include <QtTest>

#include "ui/BurbCommandLine.h"

using namespace burb;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    using Action = BurbCommandLine::Action;
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("link");
    // An empty list asks for nothing here; for a run, parse() demands empty output anyway.
    QTest::addColumn<QStringList>("outputHas");
    const QString video = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    QTest::newRow("nothing") << QStringList() << int(Action::run) << QString() << QStringList();
    QTest::newRow("a link") << QStringList{video} << int(Action::run) << video << QStringList();
    QTest::newRow("a short link") << QStringList{"https://youtu.be/jNQXAC9IVRw"} << int(Action::run)
                                  << "https://youtu.be/jNQXAC9IVRw" << QStringList();
    // Any web address is the field's to judge, as if typed.
    QTest::newRow("another site") << QStringList{"https://example.com/v/1"} << int(Action::run)
                                  << "https://example.com/v/1" << QStringList();
    QTest::newRow("help") << QStringList{"--help"} << int(Action::help) << QString()
                          << QStringList{"burblet", "--version", "URL"};
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::help) << QString() << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"} << int(Action::version) << QString()
                             << QStringList{"Burblet " BURB_VERSION};
    QTest::newRow("-v") << QStringList{"-v"} << int(Action::version) << QString()
                        << QStringList{"Burblet " BURB_VERSION};
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(Action::error) << QString()
                                    << QStringList{"burblet: ", "bogus", "--help"};
    // The same link twice is still an error: the number of arguments counts, not whether they
    // differ.
    QTest::newRow("two links") << QStringList{video, video} << int(Action::error) << QString()
                               << QStringList{"burblet: "};
    // A word outside ASCII must come back unharmed in the message.
    QTest::newRow("not a link") << QStringList{"лягушка"} << int(Action::error) << QString()
                                << QStringList{"burblet: ", "лягушка"};
    // Being a well-formed URL is not enough: a file address is refused, while the https address of
    // another site above is accepted.
    QTest::newRow("a file") << QStringList{"file:///etc/passwd"} << int(Action::error) << QString()
                            << QStringList{"file:///etc/passwd"};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, link);
    QFETCH(QStringList, outputHas);
    // The program's own path goes first, as in QCoreApplication::arguments(), so parse() must not
    // take it for a link.
    const BurbCommandLine command = BurbCommandLine::parse(QStringList{QStringLiteral("/usr/bin/burblet")} + arguments);
    QCOMPARE(int(command.action), action);
    QCOMPARE(command.link, link);
    for (const QString &part : outputHas)
        QVERIFY2(command.output.contains(part), qPrintable(command.output));
    // The text carries no line end of its own; tst_app.cpp finds exactly one on the error stream,
    // so it is added when the message is printed.
    if (command.action == BurbCommandLine::Action::error || command.action == BurbCommandLine::Action::version)
        QVERIFY2(!command.output.contains(QLatin1Char('\n')), qPrintable(command.output)); // one line
    if (command.action == BurbCommandLine::Action::run)
        QVERIFY(command.output.isEmpty());
}

// Uses a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
