#pragma once

#include <QString>

namespace burb {

// Why a program could not be run at all, as a value: the window words it.
struct [[nodiscard]] LaunchFailure {
    enum class Kind : quint8 {
        none,          // it was started
        notFound,      // no file at the path
        isFolder,      // the path is a folder
        notExecutable, // no right to run it
        noInterpreter, // the program its first line names ("#!") is missing
        other,         // the system's own reason, in platformText
    };
    Kind kind = Kind::none;
    QString platformText; // Qt's words for `other`; empty otherwise

    bool launched() const { return kind == Kind::none; }
    bool operator==(const LaunchFailure &) const = default;
};

} // namespace burb
