#pragma once

#include <QString>

class QFileDevice;

// Files that hold member data or password hashes (the databases and their
// backups, exported workbooks, receipts, the telephone list) are readable by
// their owner only, and a folder the program creates for its data is private
// to its user: other accounts on the same computer see nothing of the shop.
namespace vd {

// Restricts an open file to its owner (0600), before anything is written into
// it. False when the permissions cannot be changed.
bool restrictToOwner(QFileDevice& file);

// Creates `path` as an empty file readable and writable by its owner only; an
// existing file is left as it is. False when it cannot be created.
bool createOwnerOnlyFile(const QString& path);

// Creates `folder` with every missing folder above it; each folder created is
// private to its owner (0700), folders that exist keep their permissions.
// False when the folder does not exist afterwards.
bool makePrivateFolder(const QString& folder);

} // namespace vd
