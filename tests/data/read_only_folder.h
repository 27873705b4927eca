#pragma once

#include <QFile>
#include <QString>

#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::test {

// Makes a folder read-only for the length of a scope, as for an operator without
// write access. Root writes anywhere, so a test running as root also takes the
// effective user id of "nobody" until the scope ends; the real user id stays root
// and brings the old one back. The folder itself must be reachable by others (a
// temporary folder below /tmp, or a folder inside one made read-only).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : path_(QFile::encodeName(folder)) {
        struct stat info {};
        if (::stat(path_.constData(), &info) != 0)
            return;
        mode_ = info.st_mode & 07777;
        if (::chmod(path_.constData(), 0555) != 0)
            return;
        chmodded_ = true;
        if (::geteuid() == 0) {
            if (::seteuid(kNobody) != 0)
                return;
            dropped_ = true;
        }
        active_ = true;
    }
    ~ReadOnlyFolder() {
        if (dropped_ && ::seteuid(0) != 0)
            std::terminate(); // the rest of the process would run as the wrong user
        if (chmodded_)
            ::chmod(path_.constData(), mode_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder could not be made read-only for this process.
    bool active() const { return active_; }

private:
    static constexpr uid_t kNobody = 65534;
    QByteArray path_;
    mode_t mode_ = 0;
    bool chmodded_ = false;
    bool dropped_ = false;
    bool active_ = false;
};

// Runs the rest of a scope as an operator who owns none of the files: root takes
// the effective user id of "nobody", as above; anyone else stays who they are
// (and owns the files, so the test must take the permissions away itself).
class AsOtherUser {
public:
    AsOtherUser() {
        if (::geteuid() != 0)
            return;
        if (::seteuid(kNobody) != 0)
            return;
        dropped_ = true;
    }
    ~AsOtherUser() {
        if (dropped_ && ::seteuid(0) != 0)
            std::terminate();
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

    // False when root could not give up its rights.
    bool active() const { return dropped_ || ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped_ = false;
};

// Sets a file's or folder's permission bits (group bits matter: a test running as
// root keeps root's group while it acts as another user).
inline bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The permission bits of a file, e.g. 0600.
inline mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Lets every user write the file, so that only its folder can refuse a write.
inline void makeWritableByAnyone(const QString& file) {
    ::chmod(QFile::encodeName(file).constData(), 0666);
}

} // namespace vd::test
