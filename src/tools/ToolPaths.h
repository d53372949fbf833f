#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace burb::ToolPaths {

// The well-known tool folders, in search order and in the child's PATH order.
QStringList bins();

// Where the search happens. The real one is read afresh on every call, so a
// tool installed while the app runs is found without a restart; tests build
// their own to control the home folder, the folders and the environment.
struct Context {
    QString home;                    // the user's home folder
    QStringList bins;                // normally ToolPaths::bins()
    QProcessEnvironment environment; // the application's own environment

    static Context system();
    // What `provider` gives, or the system's when there is no provider.
    static Context from(const std::function<Context()> &provider);
};

// Full path of the first executable file named `name`: ~/.local/bin, then the
// bins, then the application's PATH.
std::optional<QString> find(const QString &name, const Context &context = Context::system());

// The child's environment: PATH extended with the bins, PYTHONUNBUFFERED=1.
QProcessEnvironment environment(const Context &context = Context::system());

// yt-dlp options naming deno, the remote components source and ffmpeg's folder.
QStringList runtimeArgs(const Context &context = Context::system());
// The same from tools already found.
QStringList runtimeArgs(const std::optional<QString> &deno, const std::optional<QString> &ffmpeg);

} // namespace burb::ToolPaths
