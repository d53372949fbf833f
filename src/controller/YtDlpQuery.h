#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/YtDlpEvent.h"
#include "tools/ProcessRunner.h"
#include "tools/ToolPaths.h"
#include "tools/YtDlpTree.h"

namespace burb {

// A question to yt-dlp that answers with one JSON document (a video's
// details, a list's entries): what it printed, and how to start it.
struct YtDlpQueryOutput {
    QString json;                      // every line from the first one starting with "{"
    std::optional<YtDlpFailure> error; // the latest error yt-dlp gave

    // A line of the answer: part of the document, or a word of yt-dlp's own.
    void take(const QString &line);
};

// Starts yt-dlp at `ytdlp` (from its unpacked tree when there is one) with
// `arguments` and the tools' environment, posting to `owner` as startPosted does.
LaunchFailure startYtDlpQuery(ProcessRunner &runner, QObject *owner, const YtDlpTree *tree, const QString &ytdlp,
    const QStringList &arguments, const ToolPaths::Context &context, ProcessRunner::LineHandler onLine,
    ProcessRunner::FinishHandler onFinish);

} // namespace burb
