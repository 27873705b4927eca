#pragma once

#include "admin/field_extension.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QTableWidget;

namespace vd {

class Prompter;

// The field extension window "相关基本信息设置" (`Tsetbase`): the member
// table's user columns and their order, the dictionary of user fields, and a
// group that adds a field to the dictionary. The rules live in FieldExtension.
class FieldExtensionScreen : public QDialog {
    Q_OBJECT
public:
    FieldExtensionScreen(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Empties the inputs and loads both lists.
    void prepare();

    void selectColumn(int row); // a click on a row of the column list
    void moveUp();              // "移上"
    void moveDown();            // "移下"
    void dropColumn();          // "删除"
    void saveOrder();           // "保存设定"
    void changeAttributes();    // "属性修改确认"
    void importField(int row);  // a double click on a dictionary row
    void addField();            // "确定新增"
    void chooseType(int index); // the new field's type

private:
    // The dictionary list (its user rows, or `everyRow`) and the column list.
    void loadLists(bool everyRow = false);
    void loadColumns();
    void swapRows(int a, int b);
    QString cell(const QTableWidget& grid, int row, int column) const;

    Prompter& prompter_;
    FieldExtension fields_;

    QTableWidget* columns_ = nullptr;
    QTableWidget* dictionary_ = nullptr;
    QLineEdit* columnName_ = nullptr;
    QLineEdit* columnCaption_ = nullptr;
    QSpinBox* columnLength_ = nullptr;
    QLabel* columnType_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QLineEdit* newCaption_ = nullptr;
    QComboBox* newType_ = nullptr;
    QLineEdit* newLength_ = nullptr;
    QLineEdit* newDecimals_ = nullptr;
    QLabel* newLengthLabel_ = nullptr;
    QLabel* newDecimalsLabel_ = nullptr;
    QStatusBar* status_ = nullptr;
};

} // namespace vd
