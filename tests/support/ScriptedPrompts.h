/*
 * Implements Prompts for tests: every message, confirmation, notice and error is appended to said
 * in order, and every question is answered from a queue that the test fills before the action that
 * asks. Answers are dequeued first in, first out. Open, save and folder dialogs share the single
 * fileAnswers queue, so a test queues paths in the order the code will ask for them. An empty
 * queue gives an empty path, no input, or defaultConfirm.
 */
#pragma once

#include "core/Prompts.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace tarvik::test {

// Prompts for tests: records everything said and answers from queues.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Confirm, Notice, Error };
    struct Said {
        Kind kind;
        QString text;
        QString caption;
    };

    void message(const QString& text, const QString& caption = {}, Icon = Icon::None) override {
        said.append({Kind::Message, text, caption});
    }
    bool confirm(const QString& text, const QString& caption = {}) override {
        said.append({Kind::Confirm, text, caption.isEmpty() ? QStringLiteral("系统提示") : caption});
        return confirmAnswers.isEmpty() ? defaultConfirm : confirmAnswers.dequeue();
    }
    void notice(const QString& text) override { said.append({Kind::Notice, text, {}}); }
    void error(const QString& text) override { said.append({Kind::Error, text, {}}); }
    QString openFile(const QString&, const QString&, const QString&, const QString&) override {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString chooseDirectory(const QString&, const QString&) override {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    // Returns std::nullopt when nothing is queued, which differs from a queued empty string.
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        if (inputAnswers.isEmpty()) return std::nullopt;
        return inputAnswers.dequeue();
    }
    bool openExternally(const QString& path) override {
        opened << path;
        // Records the path either way; openSucceeds decides what the caller is told.
        return openSucceeds;
    }

    // Texts of everything said, in order.
    QStringList texts() const {
        QStringList out;
        for (const Said& s : said) out << s.text;
        return out;
    }
    QString last() const { return said.isEmpty() ? QString() : said.last().text; }
    bool saidText(const QString& text) const { return texts().contains(text); }
    // Clears only what was said; queued answers and opened paths stay.
    void clear() { said.clear(); }

    QList<Said> said;
    QQueue<bool> confirmAnswers;
    bool defaultConfirm = true;
    QQueue<QString> fileAnswers;
    QQueue<QString> inputAnswers;
    QStringList opened;
    bool openSucceeds = true; // false: no program opens a file or address
};

} // namespace tarvik::test
