#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace burb {

// A yt-dlp release as `yt-dlp --version` prints it: "2026.08.19", or with a
// patch number "2026.08.19.1". Releases are named by their date.
struct YtDlpVersion {
    QString text;
    QDate date;

    static std::optional<YtDlpVersion> parse(const QString &output);
    // Below, at or above 0 as `a` is older than, the same as or newer than `b`
    // (by date, then by patch number: 2026.08.19 < 2026.08.19.1).
    static int compare(const YtDlpVersion &a, const YtDlpVersion &b);

    // The first release that knows every option the app passes.
    static QDate firstSupported() { return QDate(2025, 11, 12); }
    static QString firstSupportedText() { return QStringLiteral("2025.11.12"); }
    // YouTube changes often; yt-dlp itself warns after this many days.
    static constexpr qint64 staleAfterDays = 90;

    bool outdated() const { return date < firstSupported(); }
    bool stale(const QDate &today) const { return date.daysTo(today) > staleAfterDays; }
    bool operator==(const YtDlpVersion &) const = default;
};

} // namespace burb
