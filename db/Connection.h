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

    std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params);

private:
    QString name_;
    std::unique_ptr<Backend> backend_;
    QString failure_;
};
