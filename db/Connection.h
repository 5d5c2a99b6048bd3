#pragma once

#include "Backend.h"

#include <QString>
#include <functional>
#include <memory>

// The program's one database connection.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("ADOConnection1"));
    ~Connection();

    const QString& name() const { return name_; }

    // Makes the back end of a connection string read at settingPlace; throws Error.
    using Login = std::function<std::unique_ptr<Backend>(const QString& connectionString, const QString& settingPlace)>;

    // Opens from a connection string, through login when given; throws Error with the provider's
    // text. A failure is remembered: every later statement fails with the same text.
    // A fault of the setting (SettingError) is worded with settingPlace, where the string was
    // read, on opening and on reconnecting; without a place it keeps its own words.
    void open(const QString& connectionString, const QString& settingPlace = QString());
    void open(const QString& connectionString, const QString& settingPlace, const Login& login);
    void close();
    bool isOpen() const { return backend_ != nullptr; }

    // A read that fails because the link is gone reconnects once with the same setting and runs
    // again; a link that cannot be made again fails every statement until it can.
    std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params);

private:
    void reconnect();

    QString name_;
    std::unique_ptr<Backend> backend_;
    QString failure_;
    QString connectionString_;  // of the open connection, for reconnecting; never shown
    QString settingPlace_;
};
