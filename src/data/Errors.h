#pragma once
#include <QString>
#include <exception>

// Base of the library's own exceptions: a message meant for the user.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A server error: the server's primary message, its detail and SQLSTATE.
class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, QString detail = {}, QString sqlState = {})
        : Exception(std::move(message)), m_detail(std::move(detail)), m_sqlState(std::move(sqlState)) {}
    const QString &detail() const { return m_detail; }
    const QString &sqlState() const { return m_sqlState; }

private:
    QString m_detail, m_sqlState;
};

// The stored row is no longer the one that was read: another user changed or deleted it.
class ERecordChanged : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The silent exception: a refusal already showed its message; nothing else is shown.
class Abort {
};

// The user stopped long work (a running statement was cancelled on the server). Silent
// like Abort: whoever started the work leaves things as they were before it.
class Cancelled : public Abort {
};
