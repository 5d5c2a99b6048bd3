#pragma once

#include <QString>
#include <mutex>

// A private freetds.conf with one section for a server whose certificate FreeTDS must check
// (the driver takes no such keys in a connection string). FREETDSCONF names it once for the
// process; the file lives in a folder only the user can enter, holds no password, and is
// removed when this ends. One at a time: a second waits.
class FreeTdsConfig {
public:
    // caFile empty: the system's certificate store.
    FreeTdsConfig(const QString& host, int port, const QString& caFile);
    ~FreeTdsConfig();
    FreeTdsConfig(const FreeTdsConfig&) = delete;
    FreeTdsConfig& operator=(const FreeTdsConfig&) = delete;

    // Names the process's file in FREETDSCONF: done before a login thread starts, since
    // changing the environment while other threads read it is a race.
    static void prepareEnvironment();

    // The section name for the driver's Servername key.
    QString section() const { return section_; }

private:
    std::unique_lock<std::mutex> lock_;
    QString path_;
    QString section_;
};
