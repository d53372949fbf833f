/*
 * Turns the argument list into a result holding an action, the text to print and an optional link.
 * It prints nothing and does not exit, leaving both to the caller. The checks run in a fixed
 * order: parse errors, help, version, then the number and form of the links, and the first that
 * applies decides.
 */
#include "BurbCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include "model/YouTubeURL.h"

namespace burb {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and returns the source text.
QString translated(const char *text)
{
    return QCoreApplication::translate("BurbCommandLine", text);
}

// A web address, or a link the field knows without its scheme.
bool looksLikeALink(const QString &text)
{
    // Asked first because it may accept forms without a scheme, which the test below turns down.
    if (YouTubeURL::valid(text))
        return true;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

BurbCommandLine BurbCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        translated(QT_TRANSLATE_NOOP("BurbCommandLine", "Скачивает видео с YouTube в лучшем качестве и не сдаётся.")));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
        translated(QT_TRANSLATE_NOOP("BurbCommandLine", "Показать эту справку и выйти.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
        translated(QT_TRANSLATE_NOOP("BurbCommandLine", "Показать версию и выйти.")));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("URL"),
        translated(QT_TRANSLATE_NOOP("BurbCommandLine",
            "Ссылка на видео: вставляется в поле и сразу разбирается (в уже открытом окне, если оно есть).")),
        QStringLiteral("[URL]"));

    BurbCommandLine result;
    const QString program = QStringLiteral("burblet");
    // parse() only reports failure, where process() would print the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        result.action = Action::error;
        result.output = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char(' ')
            + translated(QT_TRANSLATE_NOOP("BurbCommandLine", "(справка: burblet --help)"));
        return result;
    }
    // Help wins over version and over wrong links: --help with two links still shows the help.
    if (parser.isSet(help)) {
        result.action = Action::help;
        // The usage line names the program as the user types it, not by
        // the path Qt found it at.
        QString text = parser.helpText();
        const QString shown = QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
        // An empty search text would match between all characters, so it is skipped.
        if (!shown.isEmpty())
            text.replace(shown, program);
        result.output = text.trimmed();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::version;
        result.output = QStringLiteral("Burblet " BURB_VERSION);
        return result;
    }
    const QStringList links = parser.positionalArguments();
    // Two links give an error naming the count, 2, instead of silently taking the first.
    if (links.size() > 1) {
        result.action = Action::error;
        result.output = program + QStringLiteral(": ")
            + translated(QT_TRANSLATE_NOOP("BurbCommandLine", "нужна одна ссылка, а не %1")).arg(links.size());
        return result;
    }
    if (links.size() == 1) {
        // Trimmed before the test, so a quoted link with spaces around it passes and is stored
        // without them.
        const QString link = links.first().trimmed();
        if (!looksLikeALink(link)) {
            result.action = Action::error;
            result.output = program + QStringLiteral(": ")
                + translated(QT_TRANSLATE_NOOP("BurbCommandLine", "«%1» — не ссылка на видео")).arg(link);
            return result;
        }
        result.link = link;
    }
    // Reached with the default action, run; the link stays empty when no argument was given.
    return result;
}

} // namespace burb
