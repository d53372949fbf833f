#pragma once

#include <QString>
#include <QStringList>

namespace burb {

// What the command line asks for: `burblet [--help | --version | URL]`.
// Read before any window exists, so --help and --version answer on the
// terminal and touch neither a display nor the running copy.
struct BurbCommandLine {
    enum class Action { run, help, version, error };

    Action action = Action::run;
    // The text to print for help, version or an error (one line).
    QString output;
    // A link to put in the field and analyse; empty when none was given.
    QString link;

    // `arguments` as main() gets them, the program's name first.
    static BurbCommandLine parse(const QStringList &arguments);
};

} // namespace burb
