#pragma once

#include "Backend.h"

#include <QString>
#include <sql.h>

// A database reached through the unixODBC driver manager.
class OdbcBackend : public Backend {
public:
    // Connects without a prompt; throws Error with the driver's text.
    OdbcBackend(const QString& connectionString, int loginTimeout, int queryTimeout);
    ~OdbcBackend() override;
    OdbcBackend(const OdbcBackend&) = delete;
    OdbcBackend& operator=(const OdbcBackend&) = delete;

    // :NAME parameters become ? markers, each bound with its type (NULL when unset).
    // Throws ConnectionLost when the statement failed because the link is gone.
    std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params) override;

private:
    void release();
    bool linkIsDead() const;

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    int queryTimeout_;
};
