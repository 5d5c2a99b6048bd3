/*
 * Keeps one back end open and replaces it when the link drops. The connection string is stored
 * only after a successful open, and its presence is what tells execute that reconnecting is
 * allowed.
 */
#include "Connection.h"

#include "BackendFactory.h"
#include "ConnectionLost.h"
#include "Error.h"
#include "SettingError.h"

namespace {

// Only a query runs again after a reconnect.
bool isRead(const QString& sql)
{
    return sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

}  // namespace

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() = default;

void Connection::open(const QString& connectionString, const QString& settingPlace)
{
    open(connectionString, settingPlace, [](const QString& text, const QString&) { return openBackend(text); });
}

void Connection::open(const QString& connectionString, const QString& settingPlace, const Login& login)
{
    // Opening twice keeps the first session, even if the new string differs.
    if (backend_)
        return;
    try {
        backend_ = login(connectionString, settingPlace);
        failure_.clear();
        connectionString_ = connectionString;
        settingPlace_ = settingPlace;
    } catch (const Error& e) {
        failure_ = textInPlace(e, settingPlace);
        // When the place changed nothing, the original exception goes on with its own type.
        if (failure_ == e.text())
            throw;
        throw Error(failure_);
    }
}

void Connection::close()
{
    backend_.reset();
    // Without the string, a later execute fails instead of reopening.
    connectionString_.clear();
    settingPlace_.clear();
}

std::unique_ptr<Cursor> Connection::execute(const QString& sql, const BoundParams& params)
{
    // Reached after an earlier reconnect failed: each new statement tries again.
    if (!backend_ && !connectionString_.isEmpty())
        reconnect();
    if (!backend_)
        throw Error(failure_.isEmpty() ? name_ + QStringLiteral(": a conexão não está aberta") : failure_);
    try {
        return backend_->execute(sql, params);
    } catch (const ConnectionLost&) {
        // Anything but a select may already have taken effect on the server, so repeating it could
        // apply it twice.
        if (!isRead(sql))
            throw;
        // Dropped first, so that a failed reconnect leaves no dead session behind. A second loss
        // in the retry goes to the caller.
        backend_.reset();
        reconnect();
        return backend_->execute(sql, params);
    }
}

void Connection::reconnect()
{
    try {
        backend_ = openBackend(connectionString_);
    } catch (const Error& e) {
        throw Error(QStringLiteral("A conexão com o servidor foi perdida e não pôde ser refeita.\n")
                    + textInPlace(e, settingPlace_));
    }
}
