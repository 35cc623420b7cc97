#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace tarvik {

// A memo box of a column `width` characters wide (as the database counts
// them): typing or pasting past the width is undone and `refused` called (a
// window's hint, a beep). Tab leaves the box; two lines high.
class MemoEdit : public QPlainTextEdit {
public:
    MemoEdit(int width, QWidget* parent, std::function<void()> refused = {});

private:
    QString m_accepted;
};

} // namespace tarvik
