#include "YtDlpQuery.h"

#include "controller/PostedRun.h"
#include "controller/YtDlpCommand.h"
#include "model/YtDlpOutput.h"

namespace burb {

void YtDlpQueryOutput::take(const QString &line)
{
    // A long document is one long line, which may come in pieces.
    if (line.startsWith(QLatin1Char('{')) || !json.isEmpty()) {
        json += line;
        return;
    }
    const YtDlpEvent event = YtDlpOutput::classify(line);
    if (event.kind == YtDlpEvent::Kind::error)
        error = event.failure;
}

LaunchFailure startYtDlpQuery(ProcessRunner &runner, QObject *owner, const YtDlpTree *tree, const QString &ytdlp,
    const QStringList &arguments, const ToolPaths::Context &context, ProcessRunner::LineHandler onLine,
    ProcessRunner::FinishHandler onFinish)
{
    const YtDlpTree::Launch launch = tree ? tree->launch(ytdlp) : YtDlpTree::Launch{ytdlp, {}};
    return startPosted(runner, owner, launch.program, launch.leading + arguments,
        YtDlpCommand::environment(ToolPaths::environment(context)), std::move(onLine), std::move(onFinish));
}

} // namespace burb
