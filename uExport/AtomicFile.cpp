/*
 * The constructor vets whatever stands at the target and opens a temporary file beside it; write()
 * then gathers bytes, which flush() and writeAll() pass to the descriptor. commit() comes once,
 * after the last write(): it empties the buffer, sets the mode, syncs, closes and renames. A step
 * that fails throws through fail(), and the destructor then removes the temporary file.
 */
#include "AtomicFile.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t bufferSize = 1 << 16;

[[noreturn]] void fail(int error)
{
    throw Error(AtomicFile::errorText(error));
}

}  // namespace

QString AtomicFile::errorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return QStringLiteral("File access denied");
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return QStringLiteral("Invalid filename");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(error);
    }
}

AtomicFile::AtomicFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath())
{
    if (target.isEmpty())
        fail(ENOENT);
    const std::string path = target_.toStdString();
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            fail(EISDIR);
        // A file the user may not write stays as it is; one replaced keeps its mode. A link
        // at the name is replaced, never followed.
        if (S_ISREG(existing.st_mode)) {
            if (::access(path.c_str(), W_OK) != 0)
                fail(errno);
            // access() lets root write to read-only files, so the mode bits are checked as well:
            // 0444 is refused even for root.
            if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                fail(EACCES);
            mode_ = existing.st_mode & 0777;
        }
    }
    const QString dir = QFileInfo(target_).absolutePath();
    std::string pattern = QDir(dir).filePath(QStringLiteral(".velunda-XXXXXX")).toStdString();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0)
        fail(errno);
    tempPath_ = pattern;
    // Still 0 when no regular file was there, since an accepted one has a write bit. The mask can
    // only be read by setting it, hence the second call; 022 gives 0644.
    if (mode_ == 0) {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    buffer_.reserve(bufferSize);
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

// Small pieces are gathered; a large one goes to the file as it is, without a copy.
void AtomicFile::write(const char* data, std::size_t size)
{
    if (size >= bufferSize / 2) {
        // What was gathered earlier must reach the file before this piece, or the bytes would
        // change order.
        flush();
        writeAll(data, size);
        return;
    }
    // Pieces here are under 32,768 bytes, so the buffer never outgrows its reserve: with 60,000
    // held, 10,000 more flush it first.
    if (buffer_.size() + size > bufferSize)
        flush();
    buffer_.append(data, size);
}

void AtomicFile::flush()
{
    writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFile::writeAll(const char* data, std::size_t size)
{
    // One call may take only part of the bytes; the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

void AtomicFile::commit()
{
    flush();
    if (::fchmod(fd_, mode_) != 0)
        fail(errno);
    if (::fsync(fd_) != 0 && errno != EINVAL)
        fail(errno);
    // Cleared before close(), so that the destructor does not close the same number again when
    // close() fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(tempPath_.c_str(), target_.toStdString().c_str()) != 0)
        fail(errno);
    committed_ = true;
}
