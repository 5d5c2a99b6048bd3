#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes a file through a temporary file in the target's folder (mkstemp's, 0600 while
// written), renamed over the target by commit(): a failed export leaves no partial file
// and an existing file of that name untouched. A link at the name is replaced, not
// followed; an existing file keeps its mode, and one the user may not write, or that is
// read-only, is refused. Every failure throws Error with the run-time I/O error text
// ("File access denied", "Invalid filename", "Disk full", "I/O error %d").
class AtomicFile {
public:
    explicit AtomicFile(const QString& target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // removes the temporary file unless committed

    void write(const char* data, std::size_t size);
    void write(const std::string& data) { write(data.data(), data.size()); }
    void commit();

    // The text of the run-time I/O error for an errno value.
    static QString errorText(int error);

private:
    void flush();
    void writeAll(const char* data, std::size_t size);

    QString target_;
    std::string tempPath_;
    int fd_ = -1;
    mode_t mode_ = 0;  // the file's mode once committed
    std::string buffer_;
    bool committed_ = false;
};
