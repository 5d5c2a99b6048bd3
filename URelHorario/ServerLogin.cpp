/*
 * Opens the back end, directly for SQLite or otherwise on a worker thread while a local event loop
 * keeps the window alive. The worker fills in the back end or the failure, and the caller reads
 * them after the join. The thread holds references to locals, so the function must not leave
 * before joining.
 */
#include "ServerLogin.h"

#include "BackendFactory.h"
#include "ConnectingWindow.h"
#include "ConnectionSetting.h"
#include "ConnectionString.h"
#include "Error.h"
#include "FreeTdsConfig.h"
#include "SettingError.h"

#include <QEventLoop>
#include <atomic>
#include <exception>
#include <thread>

std::unique_ptr<Backend> loginToServer(const QString& connectionString, const QString& settingPlace)
{
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    if (parsed.target().kind == ConnectionTarget::Kind::Sqlite)
        return openBackend(connectionString);

    FreeTdsConfig::prepareEnvironment();
    const QString server = serverShown(parsed);
    ConnectingWindow window(server);
    window.show();
    QEventLoop loop;
    std::unique_ptr<Backend> backend;
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            backend = openBackend(connectionString);
        } catch (...) {
            // An exception escaping the thread function would terminate the program, so it is
            // carried over to the caller.
            failure = std::current_exception();
        }
        done = true;
        // done is set before this post. If the loop has not started yet, the queued quit waits and
        // ends it at once.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!done)  // another quit ends the loop early
        loop.exec();
    worker.join();
    window.hide();
    if (!failure)
        return backend;
    try {
        // Error alone gets the added text; another exception type passes through unchanged.
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        const QString where = server.isEmpty() ? QString() : QStringLiteral(" ") + server;
        throw Error(QStringLiteral("Não foi possível conectar ao servidor%1 (configuração %2).\n%3")
                        .arg(where, settingPlace, textInPlace(e, settingPlace)));
    }
}
