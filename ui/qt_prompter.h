#pragma once

#include "util/prompter.h"

#include <QPointer>

class QWidget;

namespace vd {

// The production prompter: Qt's dialogs, parented to the active window (or the
// window given), with Chinese buttons.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr);

    void message(const QString& caption, const QString& text, Icon icon) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 bool password) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;

private:
    QWidget* parentWidget() const;
    QPointer<QWidget> parent_;
};

} // namespace vd
