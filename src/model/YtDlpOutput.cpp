#include "YtDlpOutput.h"

#include <QRegularExpression>
#include <QStringTokenizer>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/ProgressParser.h"

namespace burb::YtDlpOutput {

namespace {

using Kind = YtDlpEvent::Kind;
using FailureKind = YtDlpFailure::Kind;

// Case is ignored, so a sign matches however the message capitalises it.
bool containsAny(const QString &text, std::initializer_list<QLatin1String> signs)
{
    for (const QLatin1String &sign : signs) {
        if (text.contains(sign, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// An unsigned decimal number in plain digits ("4.89"); none for anything else.
std::optional<double> plainNumber(QStringView text)
{
    std::array<char, 64> ascii{};
    if (text.isEmpty() || text.size() >= qsizetype(ascii.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < u'0' || c > u'9') && c != u'.')
            return std::nullopt;
        ascii[size_t(i)] = char(c);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + text.size(), value);
    if (error != std::errc() || end != ascii.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "4.89MiB" (or "4.89MiB/s" with `perSecond`) in bytes.
std::optional<double> bytesOf(QStringView token, bool perSecond)
{
    if (perSecond) {
        if (!token.endsWith(u"/s"))
            return std::nullopt;
        token.chop(2);
    }
    if (!token.endsWith(u'B'))
        return std::nullopt;
    token.chop(1);
    double unit = 1.0;
    if (token.endsWith(u'i')) {
        token.chop(1);
        static constexpr std::array<std::pair<char16_t, double>, 5> binary{{{u'K', 1024.0}, {u'M', 1024.0 * 1024},
            {u'G', 1024.0 * 1024 * 1024}, {u'T', 1024.0 * 1024 * 1024 * 1024},
            {u'P', 1024.0 * 1024 * 1024 * 1024 * 1024}}};
        const auto prefix = std::find_if(binary.begin(), binary.end(),
            [&](const auto &entry) { return !token.isEmpty() && token.back() == entry.first; });
        if (prefix == binary.end())
            return std::nullopt;
        unit = prefix->second;
        token.chop(1);
    }
    const auto number = plainNumber(token);
    if (!number)
        return std::nullopt;
    return *number * unit;
}

// "00:50" or "01:02:03" in seconds.
std::optional<int> secondsOf(QStringView token)
{
    qint64 total = 0;
    int parts = 0;
    for (const QStringView part : QStringTokenizer(token, u':')) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // Only the first part may exceed 59; in 64 bits no step can overflow.
        if (!ok || value < 0 || value > (parts == 0 ? 1'000'000 : 59))
            return std::nullopt;
        total = total * 60 + value;
        if (++parts > 3)
            return std::nullopt;
    }
    if (parts < 2 || total > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(total);
}

// The words after the percentage: "of ~ 4.89MiB at 1.44MiB/s ETA 00:15 (frag 1/21)".
void readDetails(QStringView rest, StreamProgress &progress)
{
    // A progress line has a dozen words; a longer one is read as far as that.
    std::array<QStringView, 24> words;
    qsizetype count = 0;
    for (const QStringView word : QStringTokenizer(rest, u' ', Qt::SkipEmptyParts)) {
        if (count == qsizetype(words.size()))
            break;
        words[size_t(count++)] = word;
    }
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const QStringView word = words[size_t(i)];
        QStringView next = words[size_t(i + 1)];
        if (word == u"of") {
            if (next == u"~" && i + 2 < count) {
                progress.estimated = true;
                next = words[size_t(++i + 1)];
            } else if (next.startsWith(u'~')) {
                progress.estimated = true;
                next = next.mid(1);
            }
            progress.totalBytes = bytesOf(next, false);
        } else if (word == u"at") {
            progress.bytesPerSecond = bytesOf(next, true);
        } else if (word == u"ETA") {
            progress.secondsLeft = secondsOf(next);
        } else if (word == u"(frag" && next.endsWith(u')')) {
            const qsizetype slash = next.indexOf(u'/');
            bool okK = false;
            bool okN = false;
            const int k = next.left(slash).toInt(&okK);
            const int n = next.mid(slash + 1).chopped(1).toInt(&okN);
            if (slash > 0 && okK && okN) {
                progress.fragment = k;
                progress.fragments = n;
            }
        }
    }
}

std::optional<int> retriedFragment(const QString &line)
{
    // Takes the fragment's own number, not the attempt count that may follow it.
    static const QRegularExpression fragment(QStringLiteral("Retrying fragment (\\d+)"));
    const auto match = fragment.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// "Sleeping 4.00 seconds ..."
std::optional<double> sleepSeconds(const QString &line)
{
    // Anchored to the start, so a line that only mentions sleeping further in does not count.
    static const QRegularExpression sleeping(QStringLiteral("^Sleeping ([0-9]+(?:\\.[0-9]+)?) seconds"));
    const auto match = sleeping.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The caller chooses between error and retrying; the cause is read from the text in the same way
// for both.
YtDlpEvent failureEvent(Kind kind, const QString &text)
{
    YtDlpEvent event;
    event.kind = kind;
    event.failure = failure(text);
    return event;
}

} // namespace

YtDlpFailure failure(const QString &text)
{
    YtDlpFailure result;
    result.text = text;
    static const QRegularExpression httpError(QStringLiteral("HTTP Error (\\d{3})"));
    const auto http = httpError.match(text);
    result.httpStatus = http.hasMatch() ? http.captured(1).toInt() : 0;

    if (containsAny(text, {QLatin1String("[Errno 28]"), QLatin1String("No space left on device")}))
        result.kind = FailureKind::noSpace;
    else if (containsAny(text, {QLatin1String("[Errno 27]"), QLatin1String("File too large")}))
        result.kind = FailureKind::fileTooLarge;
    else if (containsAny(text, {QLatin1String("[Errno 122]"), QLatin1String("Disk quota exceeded")}))
        result.kind = FailureKind::quota;
    else if (containsAny(text, {QLatin1String("[Errno 36]"), QLatin1String("File name too long")}))
        result.kind = FailureKind::nameTooLong;
    else if (containsAny(text, {QLatin1String("yt-dlp: error:"), QLatin1String("no such option")}))
        result.kind = FailureKind::usage;
    else if (text.contains(QLatin1String("rate-limited"), Qt::CaseInsensitive))
        result.kind = FailureKind::rateLimited;
    else if (text.contains(QLatin1String("confirm you"), Qt::CaseInsensitive)
        && text.contains(QLatin1String("not a bot"), Qt::CaseInsensitive))
        result.kind = FailureKind::botCheck;
    else if (containsAny(text,
                 {QLatin1String("cookie database"), QLatin1String("cookies database"),
                     QLatin1String("failed to load cookies"), QLatin1String("keyring"), QLatin1String("kwallet"),
                     QLatin1String("secretstorage"), QLatin1String("unsupported platform")}))
        result.kind = FailureKind::cookiesUnreadable;

    else if (result.httpStatus == 416 || text.contains(QLatin1String("Range Not Satisfiable")))
        result.kind = FailureKind::rangeRefused;
    else if (containsAny(text,
                 {QLatin1String("Postprocessing"), QLatin1String("Conversion failed"),
                     QLatin1String("ffmpeg exited with code")}))
        result.kind = FailureKind::postprocessing;
    else if (result.httpStatus == 404 || result.httpStatus == 410
        || containsAny(text,
            {QLatin1String("Video unavailable"), QLatin1String("video is unavailable"), QLatin1String("Private video"),
                QLatin1String("video has been removed"), QLatin1String("Unsupported URL"),
                QLatin1String("video is not available")}))
        result.kind = FailureKind::unavailable;
    else if (containsAny(text,
                 {QLatin1String("members-only"), QLatin1String("Join this channel"),
                     QLatin1String("not available in your country"), QLatin1String("not made this video available"),
                     QLatin1String("confirm your age"), QLatin1String("age-restricted")}))
        result.kind = FailureKind::unavailable;
    else if (result.httpStatus != 0)
        result.kind = FailureKind::http;
    // yt-dlp's words for its own bugs, and what a changed player leaves it
    // with; a missing page or a server's fault above keeps its own kind.
    else if (containsAny(text,
                 {QLatin1String("Confirm you are on the latest version"), QLatin1String("Requested format is not available"),
                     QLatin1String("challenge solving failed"), QLatin1String("Signature solving failed")}))
        result.kind = FailureKind::siteChange;
    else if (containsAny(text,
                 {QLatin1String("Connection refused"), QLatin1String("Connection reset"),
                     QLatin1String("Connection aborted"), QLatin1String("Connection broken"),
                     QLatin1String("timed out"), QLatin1String("Failed to establish a new connection"),
                     QLatin1String("name resolution"), QLatin1String("Name or service not known"),
                     QLatin1String("No route to host"), QLatin1String("Network is unreachable"),
                     QLatin1String("more expected"), QLatin1String("bytes, expected"), QLatin1String("IncompleteRead"),
                     QLatin1String("Remote end closed connection"), QLatin1String("urlopen error"),
                     QLatin1String("Unable to download webpage")}))
        result.kind = FailureKind::network;
    else
        result.kind = FailureKind::other;
    result.fragment = retriedFragment(text);
    if (result.kind == FailureKind::unavailable) {
        using Why = YtDlpFailure::Unavailable;
        if (text.contains(QLatin1String("Private video"), Qt::CaseInsensitive))
            result.unavailable = Why::privateVideo;
        else if (containsAny(text, {QLatin1String("members-only"), QLatin1String("Join this channel")}))
            result.unavailable = Why::membersOnly;
        else if (containsAny(text, {QLatin1String("in your country"), QLatin1String("not made this video available")}))
            result.unavailable = Why::notInCountry;
        else if (containsAny(text, {QLatin1String("been removed"), QLatin1String("terminated"), QLatin1String("no longer available")}))
            result.unavailable = Why::removed;
        else if (containsAny(text, {QLatin1String("confirm your age"), QLatin1String("age-restricted")}))
            result.unavailable = Why::ageRestricted;
    }
    if (result.kind == FailureKind::usage) {
        static const QRegularExpression option(QStringLiteral("no such option: (\\S+)"));
        result.option = option.match(text).captured(1);
    }
    return result;
}

QString withoutTerminalCodes(const QString &line)
{
    // Lines without an escape character skip the regular expression.
    if (!line.contains(QChar(0x1B)))
        return line;
    // Covers codes made of an escape, "[", digits or semicolons and a closing letter; other escape
    // sequences stay in the text.
    static const QRegularExpression terminalCodes(QStringLiteral("\\x{1B}\\[[0-9;]*[A-Za-z]"));
    QString clean = line;
    clean.remove(terminalCodes);
    return clean;
}

YtDlpEvent classify(const QString &line)
{
    YtDlpEvent event;
    // Cheap tests first: nearly every line is a progress line.
    if (line.startsWith(QLatin1String("[download] "))) {
        static const QLatin1String destination("[download] Destination: ");
        static const QLatin1String already(" has already been downloaded");
        if (line.startsWith(destination)) {
            event.kind = Kind::destination;
            event.path = line.mid(destination.size());
            return event;
        }
        // Tested before the percentage, since a file name may itself contain one.
        if (const qsizetype at = line.indexOf(already); at > 0) {
            static const QRegularExpression streamFile(QStringLiteral("\\.f[0-9A-Za-z_-]+\\.[0-9A-Za-z]+$"));
            event.kind = Kind::alreadyDownloaded;
            // 11 is the length of "[download] ", so the path is what lies between that mark and
            // the phrase.
            event.path = line.mid(11, at - 11);
            // A name such as "clip.f137.mp4" is one stream's file; "clip.mp4" is not.
            event.streamFile = streamFile.match(event.path).hasMatch();
            return event;
        }
        if (line.contains(QLatin1String("Retrying")))
            return failureEvent(Kind::retrying, line.mid(11));
        if (const auto fraction = ProgressParser::percentage(line)) {
            event.kind = Kind::progress;
            event.progress.fraction = *fraction;
            const qsizetype percent = line.indexOf(QLatin1Char('%'));
            // The details are read only from behind the first percent sign; the fraction comes
            // from the parser.
            readDetails(QStringView(line).mid(percent + 1), event.progress);
            return event;
        }
        return event;
    }
    if (line.startsWith(QLatin1String("[info] "))) {
        static const QRegularExpression formats(
            QStringLiteral("^\\[info\\] .*: Downloading \\d+ format\\(s\\): (\\S+)"));
        if (const auto match = formats.match(line); match.hasMatch()) {
            event.kind = Kind::formats;
            // Formats to be merged are joined by "+": "137+140" has one plus and gives 2 streams,
            // "18" gives 1.
            event.streams = int(match.captured(1).count(QLatin1Char('+'))) + 1;
        }
        return event;
    }
    if (line.startsWith(QLatin1String("[Merger] "))) {
        static const QLatin1String into("Merging formats into ");
        // The kind is set even if no path follows; path is then empty.
        event.kind = Kind::merging;
        if (const qsizetype at = line.indexOf(into); at > 0) {
            event.path = line.mid(at + into.size());
            // At least two characters are required, or a single quote would count as both the
            // opening and the closing one.
            if (event.path.size() >= 2 && event.path.startsWith(QLatin1Char('"'))
                && event.path.endsWith(QLatin1Char('"')))
                event.path = event.path.mid(1, event.path.size() - 2);
        }
        return event;
    }
    if (const auto seconds = sleepSeconds(line)) {
        event.kind = Kind::sleeping;
        event.seconds = *seconds;
        return event;
    }
    // The mark may stand anywhere in the line; 6 is its length, and the text before it is dropped.
    if (const qsizetype at = line.indexOf(QLatin1String("ERROR:")); at >= 0)
        return failureEvent(Kind::error, line.mid(at + 6).trimmed());
    if (line.contains(QLatin1String("yt-dlp: error:")))
        return failureEvent(Kind::error, line.trimmed());
    // Other extractors' own retries: "[youtube] x: Got error: …. Retrying (1/3)…".
    if (line.contains(QLatin1String("Got error")) && line.contains(QLatin1String("Retrying")))
        return failureEvent(Kind::retrying, line);
    // A "[download]" mark further into the line still makes a progress line.
    if (const auto fraction = ProgressParser::percentage(line)) {
        // Only the fraction is filled in here; size, speed and fragments stay unset.
        event.kind = Kind::progress;
        event.progress.fraction = *fraction;
    }
    return event;
}

} // namespace burb::YtDlpOutput
