#pragma once

#include <QString>
#include <optional>

// Every message box, confirmation, input box and file or folder dialog of the
// program goes through a Prompter, so that tests can script the answers and read
// back every text shown.
namespace vd {

class Prompter {
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~Prompter() = default;

    // A message box with an OK button.
    virtual void message(const QString& caption, const QString& text, Icon icon = Icon::Information) = 0;

    // A Yes/No box; true for Yes.
    virtual bool confirm(const QString& caption, const QString& text) = 0;

    // An input box; nothing when cancelled. `password` hides the typed text.
    virtual std::optional<QString> input(const QString& caption, const QString& label,
                                         const QString& initial = {}, bool password = false) = 0;

    // File and folder dialogs; an empty text when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& suggested, const QString& filter) = 0;
    virtual QString folder(const QString& caption, const QString& start) = 0;

    // Shorthands for the system's usual captions.
    void info(const QString& text) { message(QStringLiteral("信息提示"), text, Icon::Information); }
    void warn(const QString& text) { message(QStringLiteral("信息提示"), text, Icon::Warning); }
    void error(const QString& text) { message(QStringLiteral("错误"), text, Icon::Critical); }
};

} // namespace vd
