/*
 * Gathers the tools, their yt-dlp options and the child's environment from one context, leaving a
 * tool that was not found as an empty optional.
 */
#include "ToolSet.h"

namespace burb {

ToolSet ToolSet::find(const ToolPaths::Context &context)
{
    ToolSet tools;
    tools.ytdlp = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    tools.ffmpeg = ToolPaths::find(QStringLiteral("ffmpeg"), context);
    tools.deno = ToolPaths::find(QStringLiteral("deno"), context);
    // Built from the results above, so deno and ffmpeg are not searched for twice.
    tools.runtimeArgs = ToolPaths::runtimeArgs(tools.deno, tools.ffmpeg);
    tools.environment = ToolPaths::environment(context);
    return tools;
}

std::optional<QString> ToolSet::firstMissing() const
{
    if (!ytdlp)
        return QStringLiteral("yt-dlp");
    if (!ffmpeg)
        return QStringLiteral("ffmpeg");
    if (!deno)
        return QStringLiteral("deno");
    return std::nullopt;
}

} // namespace burb
