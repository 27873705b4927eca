#pragma once

class QDialog;

namespace vd {

// Runs the program's modal windows: the screens the shell opens modally and the
// forms a screen opens (the member form, the level dialog, the member picker,
// the settings dialogs). The opener builds and prepares the dialog, hands it
// over and reads the outcome from it afterwards:
//
//   LevelDialog dialog(dm, prompter, this);
//   dialog.prepareNewLevel();
//   if (dialogs.run(dialog) == QDialog::Accepted) ...
//
// The program runs them with exec(); tests answer them from a script, and the
// screenshot run photographs them.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows the dialog modally; its result code once it has closed.
    virtual int run(QDialog& dialog) = 0;
};

// The program's service: QDialog::exec().
class ExecDialogService final : public DialogService {
public:
    int run(QDialog& dialog) override;
};

} // namespace vd
