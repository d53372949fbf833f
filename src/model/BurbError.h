#pragma once

#include <QString>

namespace burb {

// The application's own errors; their descriptions are shown to the user as they are.
class BurbError {
public:
    static BurbError missingTool(const QString &name) { return BurbError(Kind::missingTool, name); }
    static BurbError invalidMetadata() { return BurbError(Kind::invalidMetadata, {}); }

    QString errorDescription() const;
    // The few words for the notice line: "Не найден yt-dlp".
    QString shortDescription() const;

    bool operator==(const BurbError &other) const = default;

private:
    enum class Kind { missingTool, invalidMetadata };

    BurbError(Kind kind, QString toolName) : m_kind(kind), m_toolName(std::move(toolName)) { }
    Kind m_kind;
    QString m_toolName;
};

} // namespace burb
