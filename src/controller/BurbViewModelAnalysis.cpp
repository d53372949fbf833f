// Link analysis: debounce, yt-dlp metadata query, result.
#include "BurbViewModel.h"

#include <QPointer>

#include "Graphemes.h"
#include "YouTubeURL.h"

namespace burb {

// Turns the typed link into video details by running yt-dlp for its metadata once typing pauses.
// scheduleAnalysis drops the previous query and arms a timer, analyze starts the process,
// analysisLine gathers its output, and analysisFinished turns that output into a video or a
// message. The revision taken for a request travels with its callbacks, so results for a
// superseded link are dropped. These buffers belong to one run and are shared by its line and exit
// callbacks.
struct BurbViewModel::AnalysisBuffers {
    QString json;      // every line from the first one starting with "{"
    QString lastPlain; // the latest line before the JSON began
};

void BurbViewModel::scheduleAnalysis()
{
    // Raised before the link is checked, so even an emptied or invalid link makes callbacks
    // already on their way stale.
    const qint64 revision = ++m_analysisRevision;
    if (m_analysisDebounce)
        m_analysisDebounce->cancel();
    if (m_analysisRunner) {
        m_analysisRunner->stop();
        m_analysisRunner.reset();
    }
    // Without a video startNewOrResume does nothing, so a new link cannot be downloaded under the
    // previous video's details.
    setVideo(std::nullopt);
    // The stopped run's analysisFinished returns early on its old revision, so the flag has to be
    // cleared here.
    setAnalyzing(false);

    const QString link = m_url.trimmed();
    if (link.isEmpty()) {
        setAnalysisMessage(QStringLiteral("Вставь ссылку на YouTube — сведения появятся автоматически."));
        return;
    }
    if (!YouTubeURL::valid(link)) {
        setAnalysisMessage(QStringLiteral("Ожидаю правильную ссылку на отдельное видео YouTube…"));
        return;
    }
    setAnalysisMessage(QStringLiteral("Подготовка анализа…"));
    // Typing restarts the wait, so one yt-dlp runs per pause in typing, not per keystroke.
    m_analysisDebounce = m_deps.scheduler->schedule(0.65, this, [this, link, revision] {
        if (revision == m_analysisRevision)
            analyze(link, revision);
    });
}

void BurbViewModel::analyze(const QString &link, qint64 revision)
{
    const ToolPaths::Context context = toolContext();
    const auto ytdlp = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    if (!ytdlp) {
        setAnalysisMessage(BurbError::missingTool(QStringLiteral("yt-dlp")).errorDescription());
        return;
    }
    setAnalyzing(true);
    setAnalysisMessage(QStringLiteral("Читаю сведения о ролике…"));
    auto runner = std::make_shared<ProcessRunner>();
    m_analysisRunner = runner;
    auto buffers = std::make_shared<AnalysisBuffers>();

    // The format expression is the same as in downloadArguments, so the query is made for the
    // selection a download would ask for.
    QStringList arguments{QStringLiteral("--ignore-config"), QStringLiteral("--no-playlist"),
                          QStringLiteral("--dump-single-json"), QStringLiteral("--skip-download"),
                          QStringLiteral("--no-warnings"), QStringLiteral("--format"), QStringLiteral("bv*+ba/b")};
    arguments += ToolPaths::runtimeArgs(context);
    if (m_cookiesBrowser != u"none")
        arguments << QStringLiteral("--cookies-from-browser") << m_cookiesBrowser;
    // After "--" a link can never be read as an option.
    arguments << QStringLiteral("--") << link;

    // Turns null when the view model is destroyed, so a line or exit reported after that is
    // ignored.
    const QPointer<BurbViewModel> self(this);
    const auto started = runner->start(
        *ytdlp, arguments, ToolPaths::environment(context),
        [self, revision, buffers](const QString &line) {
            if (BurbViewModel *vm = self.data())
                vm->post([vm, line, revision, buffers] { vm->analysisLine(line, revision, buffers); });
        },
        [self, revision, buffers](int code, bool cancelled) {
            if (BurbViewModel *vm = self.data())
                vm->post([vm, code, cancelled, revision, buffers] {
                    vm->analysisFinished(code, cancelled, revision, buffers);
                });
        });
    if (!started) {
        setAnalyzing(false);
        setAnalysisMessage(QStringLiteral("Не удалось запустить yt-dlp: ") + started.error().description());
    }
}

void BurbViewModel::analysisLine(const QString &line, qint64 revision, const std::shared_ptr<AnalysisBuffers> &buffers)
{
    if (revision != m_analysisRevision)
        return;
    // Once a line starting with "{" has come, later lines join the JSON whatever they start with.
    // The lines "note", "{", "}" leave "note" in lastPlain and "{}" in json.
    if (line.startsWith(QLatin1Char('{')) || !buffers->json.isEmpty()) {
        buffers->json += line;
        return;
    }
    // yt-dlp prints "null" after its error line when the query fails; the
    // error is what the user needs to read.
    if (line == u"null")
        return;
    buffers->lastPlain = line;
}

void BurbViewModel::analysisFinished(int code, bool cancelled, qint64 revision,
                                     const std::shared_ptr<AnalysisBuffers> &buffers)
{
    if (revision != m_analysisRevision)
        return;
    m_analysisRunner.reset();
    setAnalyzing(false);
    if (cancelled)
        return;
    // A zero exit code alone is not success: when the JSON cannot be read as a video, control
    // falls through to the failure messages below.
    if (code == 0) {
        auto info = VideoInfo::fromJSON(buffers->json.toUtf8());
        if (info) {
            setVideo(info.value());
            setAnalysisMessage(QStringLiteral("Ролик найден — можно скачивать"));
            return;
        }
    }
    if (!buffers->lastPlain.isEmpty())
        setAnalysisMessage(QStringLiteral("Анализ не удался: ") + Graphemes::last(buffers->lastPlain, 200));
    else
        setAnalysisMessage(QStringLiteral("Не удалось прочитать ролик. Проверь интернет, ссылку или доступ YouTube."));
}

} // namespace burb
