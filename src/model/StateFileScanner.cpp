#include "StateFileScanner.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include <QSet>
#include <QStringDecoder>

namespace burb::StateFileScanner {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips the bytes of a string that need no care: all but control bytes, '"'
// and '\\', eight at a time where it can, since strings are most of a state
// file. Notes in `high` whether any byte was beyond ASCII.
const char *skipPlain(const char *p, const char *end, bool &high)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    const auto hasByte = [](quint64 word, unsigned char c) {
        const quint64 x = word ^ (ones * c);
        return (x - ones) & ~x & highs;
    };
    quint64 seen = 0;
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (((word - ones * 0x20) & ~word & highs) | hasByte(word, '"') | hasByte(word, '\\'))
            break;
        seen |= word;
        p += 8;
    }
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\')
            break;
        seen |= c;
        ++p;
    }
    high = high || (seen & highs) != 0;
    return p;
}

std::optional<QByteArray> unescape(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.append(raw[i]);
            continue;
        }
        switch (raw[++i]) {
        case '"':
            out.append('"');
            break;
        case '\\':
            out.append('\\');
            break;
        case '/':
            out.append('/');
            break;
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        default:
            return std::nullopt; // \u is left to QJsonDocument
        }
    }
    return out;
}

enum JobField : unsigned {
    idField = 1u << 0,
    urlField = 1u << 1,
    videoIDField = 1u << 2,
    titleField = 1u << 3,
    folderPathField = 1u << 4,
    outputBaseField = 1u << 5,
    cookiesBrowserField = 1u << 6,
    concurrentFragmentsField = 1u << 7,
    stateField = 1u << 8,
    progressField = 1u << 9,
    attemptsField = 1u << 10,
    lastMessageField = 1u << 11,
    createdAtField = 1u << 12,
    reasonField = 1u << 13,
    statusField = 1u << 14,
};

constexpr unsigned requiredJobFields = idField | urlField | videoIDField | titleField | folderPathField
    | outputBaseField | stateField | progressField | attemptsField | lastMessageField | createdAtField;

unsigned jobField(QByteArrayView name)
{
    static const std::pair<QByteArrayView, JobField> fields[] = {
        {"id", idField},
        {"url", urlField},
        {"videoID", videoIDField},
        {"title", titleField},
        {"folderPath", folderPathField},
        {"outputBase", outputBaseField},
        {"cookiesBrowser", cookiesBrowserField},
        {"concurrentFragments", concurrentFragmentsField},
        {"state", stateField},
        {"progress", progressField},
        {"attempts", attemptsField},
        {"lastMessage", lastMessageField},
        {"createdAt", createdAtField},
        {"reason", reasonField},
        {"status", statusField},
    };
    for (const auto &[key, field] : fields) {
        if (key == name)
            return field;
    }
    return 0;
}

class Scanner {
public:
    Scanner(QByteArrayView bytes, qsizetype splitAbove)
        : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_splitAbove(splitAbove)
    {
    }

    // The jobs from here to where no comma follows: the second half of a
    // long list, read on another thread.
    struct Tail {
        QList<DownloadJob> jobs;
        const char *end = nullptr;
        bool ok = false;
    };
    Tail tail()
    {
        Tail result;
        result.jobs.reserve(expectedJobs());
        do {
            DownloadJob job;
            if (!readJob(job))
                return result;
            result.jobs.append(std::move(job));
        } while (take(','));
        result.end = m_p;
        result.ok = true;
        return result;
    }

    std::optional<PersistedData> document()
    {
        PersistedData data;
        data.cookiesBrowser = QStringLiteral("none");
        bool jobs = false;
        bool folder = false;
        bool cookies = false;
        bool queue = false;
        bool held = false;
        const bool read = object([&](QByteArrayView name) {
            if (name == "jobs")
                return !std::exchange(jobs, true) && jobList(data.jobs);
            if (name == "folder")
                return !std::exchange(folder, true) && string(data.folder);
            if (name == "cookiesBrowser")
                return !std::exchange(cookies, true) && (takeNull() || string(data.cookiesBrowser));
            if (name == "queue")
                return !std::exchange(queue, true) && idList(data.queue);
            if (name == "queueHeld")
                return !std::exchange(held, true) && boolean(data.queueHeld);
            return false;
        });
        skipSpace();
        if (!read || m_p != m_end || !jobs || !folder)
            return std::nullopt;
        data.tidyQueue();
        return data;
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool boolean(bool &out)
    {
        skipSpace();
        for (const bool value : {true, false}) {
            const QByteArrayView word = value ? "true" : "false";
            if (m_end - m_p >= word.size() && std::memcmp(m_p, word.data(), size_t(word.size())) == 0) {
                m_p += word.size();
                out = value;
                return true;
            }
        }
        return false;
    }

    // Job ids in their text form; anything else is left to QJsonDocument.
    bool idList(QList<QUuid> &ids)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            QString text;
            if (!string(text))
                return false;
            const auto id = uuidFromText(text);
            if (!id)
                return false;
            ids.append(*id);
        } while (take(','));
        return take(']');
    }

    bool takeNull()
    {
        skipSpace();
        if (m_end - m_p < 4 || std::memcmp(m_p, "null", 4) != 0)
            return false;
        m_p += 4;
        return true;
    }

    // Reads the members of an object; member(key) reads the value, or gives up.
    template <typename Member> bool object(Member &&member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            const auto name = key();
            if (!name || !take(':') || !member(*name))
                return false;
        } while (take(','));
        return take('}');
    }

    // Plain ASCII keys only; anything else is left to QJsonDocument.
    std::optional<QByteArrayView> key()
    {
        if (!take('"'))
            return std::nullopt;
        const char *start = m_p;
        while (m_p != m_end && *m_p != '"') {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return std::nullopt;
            ++m_p;
        }
        if (m_p == m_end)
            return std::nullopt;
        return QByteArrayView(start, m_p++ - start);
    }

    bool string(QString &out)
    {
        if (!take('"'))
            return false;
        const char *start = m_p;
        bool escaped = false;
        bool high = false;
        for (;;) {
            m_p = skipPlain(m_p, m_end, high);
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            // A backslash.
            escaped = true;
            if (m_end - m_p < 2)
                return false;
            m_p += 2;
        }
        const QByteArrayView raw(start, m_p++ - start);
        if (!high && !escaped) {
            // Most fields (links, ids, states) are plain ASCII: nothing to decode or check.
            out = QString::fromLatin1(raw);
            return true;
        }
        // QJsonDocument drops a BOM from strings, and fromUtf8 one at the start.
        if (raw.contains(QByteArrayView("\xef\xbb\xbf")))
            return false;
        std::optional<QByteArray> unescaped;
        if (escaped && !(unescaped = unescape(raw)))
            return false;
        out = decoded(unescaped ? QByteArrayView(*unescaped) : raw);
        // fromUtf8 puts U+FFFD for bad UTF-8, which QJsonDocument refuses, so
        // a U+FFFD in the text is left to it too.
        return !out.contains(QChar::ReplacementCharacter);
    }

    // Decoded into a buffer kept between texts, then copied at its size:
    // decoding in place would size for one character a byte (twice what
    // Cyrillic needs), and a long history would keep that for good.
    QString decoded(QByteArrayView utf8)
    {
        if (m_scratch.size() < utf8.size())
            m_scratch.resize(utf8.size());
        QStringDecoder toUtf16(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QChar *end = toUtf16.appendToBuffer(m_scratch.data(), utf8);
        return QString(m_scratch.constData(), end - m_scratch.constData());
    }

    struct NumberText {
        QByteArrayView text;
        bool whole = true;    // no fraction and no exponent
        qsizetype digits = 0; // of the whole part
    };

    std::optional<NumberText> numberText()
    {
        skipSpace();
        NumberText number;
        const char *start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        const char *whole = m_p;
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else if (!skipDigits())
            return std::nullopt;
        number.digits = m_p - whole;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            number.whole = false;
            if (!skipDigits())
                return std::nullopt;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            number.whole = false;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!skipDigits())
                return std::nullopt;
        }
        number.text = QByteArrayView(start, m_p - start);
        return number;
    }

    bool skipDigits()
    {
        const char *start = m_p;
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
        return m_p != start;
    }

    // Up to 18 digits always fit; longer or fractional numbers are left to QJsonDocument.
    bool integer(qint64 &out)
    {
        const auto number = numberText();
        if (!number || !number->whole || number->digits > 18)
            return false;
        const char *end = number->text.data() + number->text.size();
        return std::from_chars(number->text.data(), end, out).ptr == end;
    }

    bool real(double &out)
    {
        const auto number = numberText();
        if (!number)
            return false;
        const char *begin = number->text.data();
        const char *end = begin + number->text.size();
        if (number->whole && number->digits <= 15) {
            qint64 whole = 0;
            if (std::from_chars(begin, end, whole).ptr != end)
                return false;
            out = double(whole); // -0 reads as 0, as in QJsonDocument
            return true;
        }
        // Out of range, too small included, is left to QJsonDocument.
        const auto [ptr, error] = std::from_chars(begin, end, out);
        if (ptr != end || error != std::errc())
            return false;
        // QJsonDocument keeps whole values as integers, which has no -0.
        if (out == 0)
            out = 0;
        return true;
    }

    // A job takes a few hundred bytes; growing 10,000 of them one by one
    // moves each many times.
    qsizetype expectedJobs() const { return std::min<qsizetype>((m_end - m_p) / 256 + 1, 1 << 17); }

    bool jobList(QList<DownloadJob> &jobs)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        // A long list is read from both ends of the middle at once: another
        // thread starts at what looks like a job after the middle. Its jobs
        // count only if this reading arrives at the same byte, so a guess
        // inside a text costs time, never a wrong job.
        const char *split = nullptr;
        std::future<Tail> second;
        if (m_end - m_p > m_splitAbove) {
            const QByteArrayView rest(m_p + (m_end - m_p) / 2, m_end - m_p - (m_end - m_p) / 2);
            if (const qsizetype at = rest.indexOf(QByteArrayView("},{\"")); at >= 0) {
                split = rest.data() + at + 2;
                try {
                    second = std::async(std::launch::async,
                        [split, end = m_end] { return Scanner(QByteArrayView(split, end - split), 0).tail(); });
                } catch (const std::system_error &) {
                    split = nullptr; // no thread to be had: one reading does it all
                }
            }
        }
        jobs.reserve(expectedJobs());
        do {
            skipSpace();
            if (split && m_p == split) {
                Tail tail = second.get();
                split = nullptr;
                if (tail.ok) {
                    jobs.append(std::move(tail.jobs));
                    m_p = tail.end;
                    break;
                }
            }
            DownloadJob job;
            if (!readJob(job))
                return false;
            jobs.append(std::move(job));
        } while (take(','));
        // The guess above is generous; a long history keeps only what it holds.
        jobs.squeeze();
        return take(']');
    }

    // Most jobs name the same folder and browser: one copy, shared.
    static void share(QString &value, QString &last)
    {
        if (value == last)
            value = last;
        else
            last = value;
    }

    // A long history repeats a handful of messages ("done", "stopped"): one
    // copy of each. Bounded, so a list of all-different texts costs little.
    void intern(QString &message)
    {
        const auto known = m_messages.constFind(message);
        if (known != m_messages.cend())
            message = *known;
        else if (m_messages.size() < 256)
            m_messages.insert(message);
    }

    bool readJob(DownloadJob &job)
    {
        job.cookiesBrowser = QStringLiteral("none");
        job.concurrentFragments = 4;
        unsigned seen = 0;
        QString saved;
        JobStatus typed;
        const bool read = object([&](QByteArrayView name) {
            const unsigned field = jobField(name);
            if (field == 0 || (seen & field) != 0)
                return false;
            seen |= field;
            switch (field) {
            case idField: {
                QString text;
                if (!string(text))
                    return false;
                const auto id = uuidFromText(text);
                if (!id)
                    return false;
                job.id = *id;
                return true;
            }
            case urlField:
                return string(job.url);
            case videoIDField:
                return string(job.videoID);
            case titleField:
                return string(job.title);
            case folderPathField:
                return string(job.folderPath) && (share(job.folderPath, m_lastFolder), true);
            case outputBaseField:
                return string(job.outputBase);
            case cookiesBrowserField:
                return takeNull() || (string(job.cookiesBrowser) && (share(job.cookiesBrowser, m_lastCookies), true));
            case concurrentFragmentsField:
                return takeNull() || integer(job.concurrentFragments);
            case stateField: {
                QString text;
                if (!string(text))
                    return false;
                const auto state = jobStateFromRaw(text);
                if (!state)
                    return false;
                job.state = *state;
                return true;
            }
            case progressField:
                return real(job.progress);
            case attemptsField:
                return integer(job.attempts);
            case lastMessageField:
                if (!string(job.lastMessage))
                    return false;
                intern(job.lastMessage);
                return true;
            case createdAtField:
                return real(job.createdAt);
            case reasonField: {
                QString text;
                if (takeNull())
                    return true;
                if (!string(text))
                    return false;
                job.status = JobStatus::fromReasonRaw(text, &job.damagedPartials);
                return true;
            }
            case statusField:
                if (takeNull())
                    return true;
                return string(saved) && (typed = JobStatus::fromRaw(saved), true);
            }
            return false;
        });
        // Read after the message or before it, a typed status wins over it.
        job.adoptSavedStatus(std::move(typed));
        return read && (seen & requiredJobFields) == requiredJobFields;
    }

    const char *m_p;
    const char *m_end;
    QString m_lastFolder;
    QString m_lastCookies;
    QSet<QString> m_messages;
    QString m_scratch;
    qsizetype m_splitAbove;
};

} // namespace

std::optional<PersistedData> scan(QByteArrayView bytes, qsizetype splitAbove)
{
    return Scanner(bytes, splitAbove).document();
}

} // namespace burb::StateFileScanner
