#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include "tools/ToolPaths.h"

namespace burb {

// The three tools, searched for once, with what a run needs from them.
struct ToolSet {
    std::optional<QString> ytdlp;
    std::optional<QString> ffmpeg;
    std::optional<QString> deno;
    QStringList runtimeArgs;         // ToolPaths::runtimeArgs for the tools found here
    QProcessEnvironment environment; // the child's complete environment

    static ToolSet find(const ToolPaths::Context &context);

    // The first of yt-dlp, ffmpeg and deno that is missing, if any.
    std::optional<QString> firstMissing() const;
};

} // namespace burb
