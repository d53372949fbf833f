#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "model/YtDlpEvent.h"
#include "tools/ProcessRunner.h"
#include "tools/ToolPaths.h"
#include "tools/YtDlpTree.h"

namespace burb {

class ScheduledTask;
class VersionProbe;

// A question to yt-dlp that answers with one JSON document (a video's
// details, a list's entries): what it printed, and how to start it.
struct YtDlpQueryOutput {
    QString json;                      // every line from the first one starting with "{"
    std::optional<YtDlpFailure> error; // the latest error yt-dlp gave

    // A line of the answer: part of the document, or a word of yt-dlp's own.
    void take(const QString &line);
};

// A question that waits for yt-dlp's version before it is asked: once the
// probe of that yt-dlp ends, it is handed back to be asked (the asker drops
// it when a newer question came meanwhile).
class YtDlpVersionWait {
public:
    using Ask = std::function<void(const QString &link, qint64 revision)>;
    void listen(VersionProbe *versions, QObject *context, Ask ask);
    void wait(const QString &link, qint64 revision, const QString &ytdlp) { m_waiting = Waiting{link, revision, ytdlp}; }
    void clear() { m_waiting.reset(); }

private:
    struct Waiting {
        QString link;
        qint64 revision = 0;
        QString ytdlp;
    };
    std::optional<Waiting> m_waiting;
};

// A newer question makes the one before stale: its pause and its child end.
void endQuestion(std::shared_ptr<ScheduledTask> &pause, std::shared_ptr<ProcessRunner> &runner);

// Starts yt-dlp at `ytdlp` (from its unpacked tree when there is one) with
// `arguments` and the tools' environment, posting to `owner` as startPosted does.
LaunchFailure startYtDlpQuery(ProcessRunner &runner, QObject *owner, const YtDlpTree *tree, const QString &ytdlp,
    const QStringList &arguments, const ToolPaths::Context &context, ProcessRunner::LineHandler onLine,
    ProcessRunner::FinishHandler onFinish);

} // namespace burb
