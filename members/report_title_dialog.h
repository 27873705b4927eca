#pragma once

#include <QDialog>

class QLineEdit;

namespace vd {

class Prompter;

// The title dialog "报表显示标题设置": the title printed on the member list
// report. Accepted when the title was stored.
class ReportTitleDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReportTitleDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Fills `Edit2` with the stored title.
    void showStoredTitle();

private:
    void saveTitle(); // "保存"

    Prompter& prompter_;
    QLineEdit* titleEdit_;
};

} // namespace vd
