#pragma once

#include <QString>

namespace burb {

// How an install of yt-dlp ended, as a value: the window words it.
struct InstallOutcome {
    enum class Kind : quint8 {
        installed,        // detail: where
        noConnection,
        noAnswer,         // the server went silent
        cutShort,
        serverError,      // number: the HTTP status
        noPython,         // no python3 ≥ 3.10 to run the release
        noSignature,
        badSignature,
        otherKey,         // signed, but not (only) by yt-dlp's key
        noGpgv,
        noKey,
        sumsTooBig,
        signatureTooBig,
        programTooBig,    // number: the limit in MiB
        noSum,            // the list names no yt-dlp
        twoSums,          // the list names yt-dlp twice
        badSum,
        notWorking,       // the file does not answer --version as yt-dlp
        tooOld,           // detail: the version it gave
        older,            // detail: the version it gave; reason: the one in use, which is newer
        tooLong,          // the whole update's deadline passed
        cancelled,
        noTemporaryFolder,
        cannotMakeFolder, // detail: the folder
        cannotWrite,      // detail: the system's reason
        cannotMakeExecutable,
        cannotReplace,    // detail: the target; reason: the system's
    };
    Kind kind = Kind::installed;
    QString detail;
    QString reason;
    qint64 number = 0;

    bool ok() const { return kind == Kind::installed; }
    static InstallOutcome of(Kind kind, QString detail = {}, qint64 number = 0)
    {
        return {kind, std::move(detail), {}, number};
    }
    bool operator==(const InstallOutcome &) const = default;
};

} // namespace burb
