#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where an update may write and how it swaps files: only the program's own files
// are replaced, never the shop's data or settings nor anything else that shares a
// folder with them, and a replacement either completes for every file or leaves
// every file as it was.
namespace vd::remote {

// The program's own files, as `cmake --install` lays them down: the executable, the
// reminder library in `librariesFolder` and the pages and help that ship directly in
// `filesFolder` (those in its subfolders have no plain name of their own). A
// portable copy passes its one folder for both.
QStringList programFiles(const QString& executable, const QString& filesFolder,
                         const QString& librariesFolder);

// The program file a downloaded `name` replaces: the one of `files` with that name,
// when it is a regular file (not a link). Empty when the name is not plain, belongs
// to the shop (settings, databases, reminder and text files) or names none of them.
QString installedFileFor(const QString& name, const QStringList& files);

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
