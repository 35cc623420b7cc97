#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// Every message, question and file dialog of the program goes through this
// interface, so that tests can script the answers and read what was said.
class Prompts {
public:
    enum class Icon { None, Information, Warning, Critical };

    virtual ~Prompts() = default;

    // A message box with an OK button. The default caption is the program title.
    virtual void message(const QString& text, const QString& caption = {}, Icon icon = Icon::None) = 0;
    // A Yes/No question, with the caption "系统提示" unless another is given; true for Yes.
    virtual bool confirm(const QString& text, const QString& caption = {}) = 0;
    // The sliding pop-up notice in the screen corner.
    virtual void notice(const QString& text) = 0;
    // The standard error box for database and system errors.
    virtual void error(const QString& text) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFile(const QString& caption, const QString& directory, const QString& filter,
                             const QString& proposedName = {}) = 0;
    virtual QString saveFile(const QString& caption, const QString& directory, const QString& filter,
                             const QString& proposedName = {}) = 0;
    virtual QString chooseDirectory(const QString& caption, const QString& directory) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& label, const QString& value = {}) = 0;
    // Opens a file or address with the desktop's default program.
    virtual bool openExternally(const QString& pathOrUrl) = 0;
};

inline const QString& programTitle() {
    static const QString t = QStringLiteral("TarvikERP管理系统");
    return t;
}

} // namespace tarvik
