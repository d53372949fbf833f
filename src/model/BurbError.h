#pragma once

#include <QString>

namespace burb {

// The application's own errors; their descriptions are shown to the user as they are.
class BurbError {
public:
    static BurbError invalidMetadata() { return BurbError(Kind::invalidMetadata); }

    QString errorDescription() const;

    bool operator==(const BurbError &other) const = default;

private:
    enum class Kind { invalidMetadata };

    explicit BurbError(Kind kind) : m_kind(kind) { }
    Kind m_kind;
};

} // namespace burb
