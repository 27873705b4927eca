/*
 * Runs each dialog with QDialog::exec() and returns its result code once it closes.
 */
#include "ui/dialog_service.h"

#include <QDialog>

namespace vd {

int ExecDialogService::run(QDialog& dialog) {
    return dialog.exec();
}

} // namespace vd
