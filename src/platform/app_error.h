#pragma once
#include <QString>
#include <stdexcept>

// An error a command does not handle itself. The guard around every handler
// shows message() in an error box and the program goes on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
