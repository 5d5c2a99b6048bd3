#include "Connection.h"

#include "BackendFactory.h"
#include "Error.h"

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() = default;

void Connection::open(const QString& connectionString)
{
    if (backend_)
        return;
    try {
        backend_ = openBackend(connectionString);
        failure_.clear();
    } catch (const Error& e) {
        failure_ = e.text();
        throw;
    }
}

void Connection::close()
{
    backend_.reset();
}

std::unique_ptr<Cursor> Connection::execute(const QString& sql, const BoundParams& params)
{
    if (!backend_)
        throw Error(failure_.isEmpty() ? name_ + QStringLiteral(": a conexão não está aberta") : failure_);
    return backend_->execute(sql, params);
}
