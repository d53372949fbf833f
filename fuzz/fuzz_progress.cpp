#include <QString>

#include <cstddef>
#include <cstdint>

#include "model/ProgressParser.h"
#include "ui/FailureWords.h"
#include "model/JobStatus.h"
#include "model/YtDlpOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto fraction = burb::ProgressParser::percentage(line);
    // Written so that NaN fails as well.
    if (fraction && !(*fraction >= 0.0 && *fraction <= 1.0))
        __builtin_trap();

    const burb::YtDlpEvent event = burb::YtDlpOutput::classify(burb::YtDlpOutput::withoutTerminalCodes(line));
    if (event.kind == burb::YtDlpEvent::Kind::progress) {
        const burb::StreamProgress &p = event.progress;
        if (!(p.fraction >= 0.0 && p.fraction <= 1.0))
            __builtin_trap();
        if ((p.totalBytes && !(*p.totalBytes >= 0)) || (p.bytesPerSecond && !(*p.bytesPerSecond >= 0)))
            __builtin_trap();
        // The status the file keeps reads back the same, whatever the server sent.
        const auto status = burb::JobStatus::progressOf(burb::JobStatus::Part::video, p);
        if (!(burb::JobStatus::fromRaw(status.raw()) == status))
            __builtin_trap();
    }
    if (event.kind == burb::YtDlpEvent::Kind::error || event.kind == burb::YtDlpEvent::Kind::retrying) {
        if (burb::FailureWords::reasonOrLine(event.failure).contains(QLatin1Char('\n')))
            __builtin_trap();
        const auto status = burb::JobStatus::failing(event.failure);
        if (!(burb::JobStatus::fromRaw(status.raw()) == status))
            __builtin_trap();
    }
    return 0;
}
