#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

#include "model/BurbError.h"

namespace burb {

// The one failure idiom of the code base: operations that can fail return a
// Result instead of throwing. An Error carries a user-facing description and,
// when it is one of the application's own errors, the BurbError itself.
class Error {
public:
    static Error fromBurb(const BurbError &error) { return Error(error.errorDescription(), error); }
    static Error platform(QString description) { return Error(std::move(description), std::nullopt); }

    const QString &description() const { return m_description; }
    const std::optional<BurbError> &burbError() const { return m_burb; }

private:
    Error(QString description, std::optional<BurbError> burb)
        : m_description(std::move(description)), m_burb(std::move(burb))
    {
    }
    QString m_description;
    std::optional<BurbError> m_burb;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::move(value)) { }
    Result(Error error) : m_data(std::move(error)) { }

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<T>(m_data); }
    T &value() { return std::get<T>(m_data); }
    const Error &error() const { return std::get<Error>(m_data); }

private:
    std::variant<T, Error> m_data;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace burb
