#pragma once

#include "Backend.h"

#include <QString>
#include <memory>

// The program's one database connection.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("ADOConnection1"));
    ~Connection();

    const QString& name() const { return name_; }

    // Opens from a connection string; throws Error with the provider's text.
    // A failure is remembered: every later statement fails with the same text.
    void open(const QString& connectionString);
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
};
