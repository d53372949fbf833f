#include "YtDlpQuery.h"

#include "controller/PostedRun.h"
#include "controller/Scheduler.h"
#include "controller/VersionProbe.h"
#include "controller/YtDlpCommand.h"
#include "model/YtDlpOutput.h"

namespace burb {

void YtDlpVersionWait::listen(VersionProbe *versions, QObject *context, Ask ask)
{
    if (!versions)
        return;
    QObject::connect(versions, &VersionProbe::probed, context, [this, ask = std::move(ask)](const QString &path) {
        if (!m_waiting || m_waiting->ytdlp != path)
            return;
        const Waiting waiting = *std::exchange(m_waiting, std::nullopt);
        ask(waiting.link, waiting.revision);
    });
}

void endQuestion(std::shared_ptr<ScheduledTask> &pause, std::shared_ptr<ProcessRunner> &runner)
{
    if (pause)
        pause->cancel();
    if (runner) {
        runner->stop();
        runner.reset();
    }
}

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
