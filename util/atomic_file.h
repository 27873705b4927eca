#pragma once

#include <QByteArray>
#include <QString>

// Files the program rewrites as a whole (settings, lists) are replaced in one step:
// the new content goes to a temporary file in the same folder, is flushed to disk
// and then renamed over the old file. A write that fails at any point leaves the
// previous file exactly as it was and no temporary file behind.
namespace vd {

// Outcome of a write: success, or the reason the operator is shown.
class [[nodiscard]] WriteResult {
public:
    static WriteResult success() { return WriteResult(); }
    static WriteResult failure(const QString& error);

    bool ok() const { return error_.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const QString& error() const { return error_; }

private:
    QString error_;
};

// Who may read the new file. Shared keeps the old file's permissions (a new file
// gets the usual ones); OwnerOnly makes it readable and writable by its owner only
// (0600) before any byte is written, whatever the old file allowed.
enum class FileAccess { Shared, OwnerOnly };

// Replaces the file at `path` with `bytes`. The folder must exist.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes,
                                FileAccess access = FileAccess::Shared);

// The same through a work copy of a fixed name (a file format may name it, and
// other programs expect it): `bytes` go to `workCopy`, are synced and renamed
// over `path`. On failure the work copy is removed and `path` is untouched.
WriteResult replaceFileThroughWorkCopy(const QString& path, const QString& workCopy, const QByteArray& bytes);

} // namespace vd
