#include <QtTest>

#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>

#include "ui/NoticeText.h"
#include "ui/StatusText.h"
#include "ui/BurbQtTranslations.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

Q_DECLARE_METATYPE(burb::UiLanguage)

namespace {

const QString sourceDir = QStringLiteral(BURB_SOURCE_DIR "/src");
const QString tsFile = QStringLiteral(BURB_SOURCE_DIR "/translations/burblet_en.ts");
const QString pluralsFile = QStringLiteral(BURB_SOURCE_DIR "/translations/burblet_ru.ts");

// One message of a .ts file, as lupdate leaves it.
struct Message {
    QString context;
    QString source;
    QString type;             // "unfinished", "vanished", "obsolete" or empty
    QStringList translations; // one, or one per plural form
};

QList<Message> readTs(const QString &path)
{
    // A file that cannot be opened and broken XML both give an empty list, so callers check the
    // size before they rely on it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    // The name element comes once per context, ahead of its messages, so it is remembered and
    // copied into each one.
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            messages << Message{context, {}, {}, {}};
        } else if (xml.name() == u"source" && !messages.isEmpty()) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"translation" && !messages.isEmpty()) {
            Message &message = messages.last();
            // Attributes belong to the current token and are gone after the next readNext(), so
            // the type is taken first.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            QString text;
            bool plural = false;
            // Runs to the closing translation tag. Two numerusform elements give two entries in
            // translations; plain text may come in several pieces and is joined into one.
            while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"translation")) {
                if (xml.isStartElement() && xml.name() == u"numerusform") {
                    plural = true;
                    message.translations << xml.readElementText();
                } else if (xml.isCharacters() && !xml.isWhitespace()) {
                    text += xml.text();
                }
            }
            // An empty translation still adds one empty string, which everySourceTextHasEnglish()
            // counts as untranslated.
            if (!plural)
                message.translations << text;
        }
    }
    return xml.hasError() ? QList<Message>{} : messages;
}

// The string literals of a C++ file, comments left out.
QStringList literals(const QString &code)
{
    QStringList found;
    // Each branch leaves i on the last character it used up, and the loop's own ++i steps past it.
    // A string is consumed whole, so slashes inside one, as in a web address, start no comment.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'/') {
            i = code.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'*') {
            // Searching from i + 2 keeps the star of the opening from also serving as the closing
            // one.
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == u'\'') {
            // Character literals are skipped so that a double quote inside one does not open a
            // string.
            for (++i; i < code.size() && code[i] != u'\''; ++i)
                if (code[i] == u'\\')
                    ++i;
        } else if (c == u'"') {
            QString text;
            for (++i; i < code.size() && code[i] != u'"'; ++i) {
                // An escaped quote does not end the literal: the backslash is dropped and the next
                // character kept.
                if (code[i] == u'\\' && i + 1 < code.size())
                    ++i;
                text += code[i];
            }
            found << text;
        }
    }
    return found;
}

bool hasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

QString labelText(const WindowFixture &s, const char *name)
{
    // A missing label gives a text with its name, so the comparison fails readably instead of
    // through a null pointer.
    const auto *label = s.window->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QString::fromLatin1(name));
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void languageFollowsPreferredLanguages_data();
    void languageFollowsPreferredLanguages();
    void textsComeOutInTheChosenLanguage_data();
    void textsComeOutInTheChosenLanguage();
    void everySourceTextHasEnglish();
    void everyCountHasItsRussianPluralForms();
    void noTextFakesAPlural();
    void noRussianTextEscapesTranslation();
};

void TestTranslations::languageFollowsPreferredLanguages_data()
{
    // The first tag whose language is English or Russian decides and others are passed over; with
    // neither, the answer is not English. The language is the part before a hyphen or underscore,
    // in either case, so eng does not count as en.
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("english");
    QTest::newRow("English first") << QStringList{"en-US", "ru-RU"} << true;
    QTest::newRow("Russian first") << QStringList{"ru-RU", "en-US"} << false;
    QTest::newRow("C locale") << QStringList{"C"} << false;
    QTest::newRow("English after German") << QStringList{"de-DE", "en-GB"} << true;
    QTest::newRow("German only") << QStringList{"de-DE"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("bare and underscored tags") << QStringList{"de", "en_US", "ru"} << true;
    QTest::newRow("Russian before English, after French") << QStringList{"fr-FR", "ru", "en"} << false;
    QTest::newRow("upper case") << QStringList{"EN-us"} << true;
    QTest::newRow("English-like prefix is not English") << QStringList{"eng", "ru"} << false;
}

void TestTranslations::languageFollowsPreferredLanguages()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, english);
    QCOMPARE(preferEnglish(uiLanguages), english);
}

void TestTranslations::textsComeOutInTheChosenLanguage_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("retry");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("downloadButton");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("footnote");
    QTest::newRow("English")
        << UiLanguage::english << "Video: 45% of ~100 MiB · 1.5 MiB/s · 0:50 left"
        << "Failed (code 1). Trying again in 5 s. No limit on tries. Reason: can’t reach the server"
        << "1.0 KiB"
        << "Download video"
        << "Ready to hop"
        << "Unlimited retries • .part/.ytdl kept • 4 fragment threads · auto";
    QTest::newRow("Russian") << UiLanguage::russian << "Видео: 45 % из ~100 МиБ · 1,5 МиБ/с · ещё 0:50"
                             << "Сбой (код 1). Новая попытка через 5 с. Попыток без ограничений. Причина: нет связи с "
                                "сервером"
                             << "1,0 КиБ"
                             << "Скачать видео"
                             << "Готов к работе"
                             << "Неограниченные повторы • .part/.ytdl сохраняются • 4 потока фрагментов · авто";
}

void TestTranslations::textsComeOutInTheChosenLanguage()
{
    QFETCH(UiLanguage, language);
    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), language));

    StreamProgress progress;
    progress.fraction = 0.45;
    progress.totalBytes = 100.0 * 1024 * 1024;
    progress.estimated = true;
    progress.bytesPerSecond = 1.5 * 1024 * 1024;
    progress.secondsLeft = 50;
    QTEST(StatusText::progress(StatusText::Part::video, progress), "progress");
    YtDlpFailure failure;
    failure.kind = YtDlpFailure::Kind::network;
    QTEST(StatusText::retry(1, 5, failure), "retry");
    QTEST(StatusText::bytes(1024), "size");

    WindowFixture s;
    QVERIFY(s.open({}, WindowFixture::Show::no));
    QAbstractButton *download = s.button("downloadButton");
    QVERIFY(download);
    QTEST(download->text(), "downloadButton");
    QTEST(NoticeText::of(s.model->notice()), "notice");
    QTEST(labelText(s, "footnote"), "footnote");
}

// lupdate over today's sources into a copy of the checked-in file: every
// text must come out translated, none new, none left over.
void TestTranslations::everySourceTextHasEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("burblet_en.ts"));
    QVERIFY(QFile::copy(tsFile, copy));
    // QFile::copy keeps the permissions of the source, so a read-only checkout would leave lupdate
    // unable to write the copy.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(BURB_LUPDATE),
        {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
            QStringLiteral("-source-language"), QStringLiteral("ru_RU"), QStringLiteral("-extensions"),
            QStringLiteral("cpp,h"), sourceDir, QStringLiteral("-ts"), copy});
    // Also false when lupdate could not be started.
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, lupdate.readAll().constData());

    const QList<Message> messages = readTs(copy);
    // A list wrongly read as short or empty could let the loop below pass, hence the floor of 100.
    QVERIFY2(messages.size() > 100, qPrintable(QStringLiteral("%1 messages read").arg(messages.size())));
    QStringList untranslated;
    for (const Message &m : messages) {
        // One empty plural form is enough: a message with two forms, one of them blank, is
        // reported.
        const bool empty = m.translations.isEmpty()
            || std::any_of(m.translations.begin(), m.translations.end(), [](const QString &t) { return t.isEmpty(); });
        if (!m.type.isEmpty() || empty)
            untranslated << QStringLiteral("%1 | %2 | %3").arg(m.context, m.source, m.type);
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
}

// lupdate -pluralonly over today's sources into a copy of the Russian
// plural forms: every %n text has its three forms (1, 2–4, 5 and more).
void TestTranslations::everyCountHasItsRussianPluralForms()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("burblet_ru.ts"));
    QVERIFY(QFile::copy(pluralsFile, copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(BURB_LUPDATE),
        {QStringLiteral("-pluralonly"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
            QStringLiteral("none"), QStringLiteral("-source-language"), QStringLiteral("ru_RU"),
            QStringLiteral("-target-language"), QStringLiteral("ru_RU"), QStringLiteral("-extensions"),
            QStringLiteral("cpp,h"), sourceDir, QStringLiteral("-ts"), copy});
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, lupdate.readAll().constData());
    const QList<Message> messages = readTs(copy);
    QVERIFY(!messages.isEmpty());
    QStringList missing;
    for (const Message &m : messages) {
        const bool whole = m.translations.size() == 3
            && std::none_of(m.translations.begin(), m.translations.end(), [](const QString &t) { return t.isEmpty(); });
        if (!m.type.isEmpty() || !whole)
            missing << QStringLiteral("%1 | %2 | %3").arg(m.context, m.source, m.type);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

// «потока(ов)», «файл(а)»: a count's word is one of Qt's plural forms, never
// all of them at once.
void TestTranslations::noTextFakesAPlural()
{
    static const QRegularExpression fake(QStringLiteral("[\\x{0400}-\\x{04FF}]\\([\\x{0400}-\\x{04FF}]{1,3}\\)"));
    QStringList found;
    for (const QString &path : {tsFile, pluralsFile}) {
        for (const Message &m : readTs(path)) {
            QStringList texts = m.translations;
            texts << m.source;
            for (const QString &text : std::as_const(texts))
                if (text.contains(fake))
                    found << text;
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// A Russian literal lupdate does not see (a plain QStringLiteral, a
// helper of one's own) would stay Russian in the English window.
void TestTranslations::noRussianTextEscapesTranslation()
{
    const QList<Message> messages = readTs(tsFile);
    QVERIFY(!messages.isEmpty());
    QString known;
    // The separator keeps a literal from matching across the border of two texts, the end of one
    // plus the start of the next.
    for (const Message &m : messages)
        known += m.source + u'\x1f';

    QStringList stray;
    int seen = 0;
    QDirIterator files(
        sourceDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QString &literal : literals(QString::fromUtf8(file.readAll()))) {
            if (!hasCyrillic(literal))
                continue;
            // Counted whether or not the literal is known, so the check after the loop can tell a
            // scan that found no Russian at all from one with no strays.
            ++seen;
            // A literal split over lines is a piece of one source text.
            if (!known.contains(literal))
                stray << QStringLiteral("%1: \"%2\"").arg(QDir(sourceDir).relativeFilePath(file.fileName()), literal);
        }
    }
    QVERIFY2(seen > 100, qPrintable(QStringLiteral("%1 Russian literals found").arg(seen)));
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
