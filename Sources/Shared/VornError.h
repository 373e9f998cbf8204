#pragma once

#include <QString>

#include <exception>

// Base of every failure the program throws. `description()` is the text a
// user sees; `what()` carries the same text for logs and test output.
class VornError : public std::exception {
public:
    explicit VornError(QString description);

    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};
