#pragma once

#include <QString>

namespace burb {

// The application's own errors; their descriptions are shown to the user as they are.
class BurbError {
public:
    enum class Kind { missingTool, invalidMetadata, invalidURL };

    static BurbError missingTool(const QString &name) { return BurbError(Kind::missingTool, name); }
    static BurbError invalidMetadata() { return BurbError(Kind::invalidMetadata, {}); }
    static BurbError invalidURL() { return BurbError(Kind::invalidURL, {}); }

    Kind kind() const { return m_kind; }
    const QString &toolName() const { return m_toolName; }
    QString errorDescription() const;

    bool operator==(const BurbError &other) const = default;

private:
    BurbError(Kind kind, QString toolName) : m_kind(kind), m_toolName(std::move(toolName)) {}
    Kind m_kind;
    QString m_toolName;
};

} // namespace burb
