#include "LinkAnalyser.h"

#include "controller/YtDlpQuery.h"

#include "controller/PostedRun.h"
#include "model/YouTubeURL.h"
#include "controller/YtDlpCheck.h"
#include "controller/YtDlpCommand.h"
#include "model/YtDlpOutput.h"

namespace burb {

namespace {
constexpr double debounceSeconds = 0.65;

AnalysisState stateOf(AnalysisState::Kind kind)
{
    AnalysisState state;
    state.kind = kind;
    return state;
}
} // namespace

LinkAnalyser::LinkAnalyser(Inputs inputs, QObject *parent)
    : QObject(parent), m_in(std::move(inputs))
{
    Q_ASSERT(m_in.scheduler);
    m_waiting.listen(m_in.versions, this, [this](const QString &link, qint64 revision) {
        if (revision == m_revision)
            analyze(link, revision);
    });
}

void LinkAnalyser::schedule(const QString &url)
{
    const qint64 revision = ++m_revision;
    m_waiting.clear();
    endQuestion(m_debounce, m_runner);
    setVideo(std::nullopt);
    setAnalyzing(false);

    const QString link = url.trimmed();
    if (link.isEmpty()) {
        setState(stateOf(AnalysisState::Kind::invitation));
        return;
    }
    if (!YouTubeURL::valid(link)) {
        const bool list = YouTubeURL::classify(link).kind == YouTubeURL::Link::Kind::playlist;
        setState(stateOf(list ? AnalysisState::Kind::listLink : AnalysisState::Kind::awaitingLink));
        return;
    }
    setState(stateOf(AnalysisState::Kind::preparing));
    // Typing restarts the wait, so one yt-dlp runs per pause in typing, not per keystroke.
    m_debounce = m_in.scheduler->schedule(debounceSeconds, this, [this, link, revision] {
        if (revision == m_revision)
            analyze(link, revision);
    });
}

void LinkAnalyser::shutdown()
{
    if (m_debounce)
        m_debounce->cancel();
    if (m_runner)
        m_runner->stop();
}

void LinkAnalyser::analyze(const QString &link, qint64 revision)
{
    const ToolPaths::Context context = ToolPaths::Context::from(m_in.toolContext);
    const auto found = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    const YtDlpCheck check = YtDlpCheck::of(found, m_in.versions, YtDlpCheck::dayOf(m_in.scheduler->now()));
    setYtDlpMissing(check.problem == YtDlpCheck::Problem::missing);
    if (check.problem == YtDlpCheck::Problem::missing) {
        setState(stateOf(AnalysisState::Kind::ytDlpMissing));
        return;
    }
    const QString ytdlp = check.path;
    setAnalyzing(true);
    setState(stateOf(AnalysisState::Kind::reading));
    // An old yt-dlp refuses the command line; say so instead of failing.
    if (check.problem == YtDlpCheck::Problem::unprobed) {
        m_waiting.wait(link, revision, ytdlp);
        m_in.versions->probe(ytdlp, YtDlpCommand::environment(ToolPaths::environment(context)));
        return;
    }
    if (check.problem == YtDlpCheck::Problem::outdated) {
        setAnalyzing(false);
        AnalysisState outdated = stateOf(AnalysisState::Kind::ytDlpOutdated);
        outdated.detail = check.version->text;
        setState(outdated);
        return;
    }
    auto runner = std::make_shared<ProcessRunner>();
    m_runner = runner;
    auto buffers = std::make_shared<YtDlpQueryOutput>();

    const QString cookies = m_in.cookiesBrowser ? m_in.cookiesBrowser() : QStringLiteral("none");
    const QStringList arguments = YtDlpCommand::analysis(link, cookies, ToolPaths::runtimeArgs(context));

    const auto started = startYtDlpQuery(*runner, this, m_in.tree, ytdlp, arguments, context,
        [this, revision, buffers](const QString &text) { line(text, revision, *buffers); },
        [this, revision, buffers](const ProcessRunner::Exit &exit) { finished(exit, revision, *buffers); });
    if (!started.launched()) {
        m_runner.reset();
        setAnalyzing(false);
        AnalysisState failed = stateOf(AnalysisState::Kind::launchFailed);
        failed.launch = started;
        setState(failed);
    }
}

void LinkAnalyser::line(const QString &text, qint64 revision, YtDlpQueryOutput &buffers)
{
    if (revision == m_revision)
        buffers.take(text);
}

void LinkAnalyser::finished(const ProcessRunner::Exit &exit, qint64 revision, const YtDlpQueryOutput &buffers)
{
    if (revision != m_revision)
        return;
    m_runner.reset();
    setAnalyzing(false);
    if (exit.cancelled)
        return;
    if (!exit.launched()) {
        AnalysisState failed = stateOf(AnalysisState::Kind::launchFailed);
        failed.launch = exit.launchFailure;
        setState(failed);
        return;
    }
    if (exit.code == 0) {
        auto info = VideoInfo::fromJSON(buffers.json.toUtf8());
        if (info) {
            setVideo(info.value());
            setState(stateOf(AnalysisState::Kind::found));
            return;
        }
    }
    AnalysisState failed = stateOf(AnalysisState::Kind::failed);
    failed.failure = buffers.error;
    setState(failed);
}

void LinkAnalyser::setVideo(const std::optional<VideoInfo> &video)
{
    // Silent when nothing changes, so schedule() may clear an already empty video on each
    // keystroke without a signal.
    if (video == m_video)
        return;
    m_video = video;
    emit videoChanged();
}

void LinkAnalyser::setState(const AnalysisState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void LinkAnalyser::setYtDlpMissing(bool missing)
{
    if (missing == m_ytDlpMissing)
        return;
    m_ytDlpMissing = missing;
    emit ytDlpMissingChanged();
}

void LinkAnalyser::setAnalyzing(bool analyzing)
{
    if (analyzing == m_analyzing)
        return;
    m_analyzing = analyzing;
    emit analyzingChanged();
}

} // namespace burb
