#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where an update may write and how it swaps files: only files that already lie in
// the installation's folders are replaced, never the shop's data or settings, and
// a replacement either completes for every file or leaves every file as it was.
namespace vd::remote {

// The installation file a downloaded `name` replaces: the first of `folders` that
// holds a regular file (not a link) of that name. Empty when the name is not plain,
// belongs to the shop (settings, databases, reminder and text files) or lies in none
// of the folders.
QString installedFileFor(const QString& name, const QStringList& folders);

// The staged copy of a file waiting to replace it.
QString stagedPathFor(const QString& target);

struct Replacement {
    QString target; // the installed file
    QString staged; // the verified download beside it
};

// Swaps every target for its staged file, keeping the previous one as
// "<target>.old" (with its permissions passed on). On the first failure every file
// already swapped is put back, the staged files are removed, and `error` says why.
bool replaceFiles(const QList<Replacement>& replacements, QString* error);

// Removes staged files left behind.
void discardStaged(const QList<Replacement>& replacements);

} // namespace vd::remote
