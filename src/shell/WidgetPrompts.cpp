/*
 * Implements the Prompts interface with Qt widgets. Messages, confirmations and errors are modal
 * message boxes; file and folder choices use Qt's own dialogs; notice shows a MessForm that slides
 * up in the screen corner and hides after three seconds or on a click. openExternally opens a file
 * or address with the desktop; on Unix other than macOS it runs xdg-open and watches its exit,
 * because the launcher's start alone says nothing about success.
 */
#include "shell/WidgetPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// How long the desktop's launcher is given to say that nothing opens a file.
constexpr int kLauncherWatchMs = 1500;

// Qt's own file dialog, which speaks the program's Chinese; the desktop's
// would speak the desktop's language.
constexpr QFileDialog::Option kOwnDialog = QFileDialog::DontUseNativeDialog;

} // namespace

MessForm::MessForm(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(u"MessForm"_s);
    setFixedSize(260, 120);
    setStyleSheet(u"#MessForm { background: #fffbe6; border: 1px solid #c8a400; }"_s);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(u"提示信息"_s, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(m_text, 1);
    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(150);
    m_stay = new QTimer(this);
    m_stay->setSingleShot(true);
    m_stay->setInterval(3000);
    connect(m_stay, &QTimer::timeout, this, &QWidget::hide);
}

void MessForm::showMessage(const QString& text) {
    m_text->setText(text);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // With an available area of 0,0 1920×1040 (right 1919, bottom 1039), the end point is (1655,
    // 915). The start sits at y 1039, so the form slides up over 150 ms.
    const QPoint end(area.right() - width() - 4, area.bottom() - height() - 4);
    // Stopping first lets a new message restart the slide from the bottom, even mid-animation.
    m_slide->stop();
    m_slide->setStartValue(QPoint(end.x(), area.bottom()));
    m_slide->setEndValue(end);
    show();
    raise();
    m_slide->start();
    // Each message restarts the three-second timer, so a quick second notice gets its full time.
    m_stay->start();
}

QString MessForm::text() const { return m_text->text(); }

void MessForm::mousePressEvent(QMouseEvent*) {
    m_stay->stop();
    hide();
}

void WidgetPrompts::message(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(m_parent);
    // An empty caption falls back to the program's title.
    box.setWindowTitle(caption.isEmpty() ? programTitle() : caption);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool WidgetPrompts::confirm(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? u"系统提示"_s : caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(u"是"_s);
    box.button(QMessageBox::No)->setText(u"否"_s);
    // An empty caption gets 系统提示; the buttons are relabelled 是 and 否.
    box.setDefaultButton(QMessageBox::No); // Enter never deletes or discards by surprise
    return box.exec() == QMessageBox::Yes;
}

void WidgetPrompts::notice(const QString& text) {
    // Created on first use and reused; the QPointer lets a notice deleted along with its parent be
    // created again.
    if (!m_notice) m_notice = new MessForm(m_parent);
    m_notice->showMessage(text);
}

void WidgetPrompts::error(const QString& text) {
    QMessageBox::critical(m_parent, u"错误"_s, text);
}

QString WidgetPrompts::openFile(const QString& caption, const QString& directory, const QString& filter,
                                const QString& proposedName) {
    // A proposed name is joined to the directory, so the dialog opens there with that name filled
    // in.
    const QString start = proposedName.isEmpty() ? directory : directory + QLatin1Char('/') + proposedName;
    return QFileDialog::getOpenFileName(m_parent, caption, start, filter, nullptr, kOwnDialog);
}

QString WidgetPrompts::saveFile(const QString& caption, const QString& directory, const QString& filter,
                                const QString& proposedName) {
    const QString start = proposedName.isEmpty() ? directory : directory + QLatin1Char('/') + proposedName;
    return QFileDialog::getSaveFileName(m_parent, caption, start, filter, nullptr, kOwnDialog);
}

QString WidgetPrompts::chooseDirectory(const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(m_parent, caption, directory, QFileDialog::ShowDirsOnly | kOwnDialog);
}

std::optional<QString> WidgetPrompts::input(const QString& caption, const QString& label, const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, value, &ok);
    // Cancel gives nullopt, while an accepted empty text gives an empty string.
    if (!ok) return std::nullopt;
    return text;
}

bool WidgetPrompts::openExternally(const QString& pathOrUrl) {
    // An existing path becomes an absolute file URL; anything else is parsed as the user would
    // type it, for example a web address.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                  : QUrl::fromUserInput(pathOrUrl);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's launcher is reported as a success once it has started,
    // even when it then finds no program for the file or address; it says so
    // by ending at once with an error, while a program it hands over to keeps
    // it running or ends it well. So it is watched for a moment.
    const QString launcher = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (!launcher.isEmpty()) {
        auto* process = new QProcess; // outlives this call when the program it starts runs on
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->start(launcher, {url.isLocalFile() ? url.toLocalFile() : url.toString()});
        // If the launcher cannot start, the process is deleted at once and the call fails.
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        // Still running after 1.5 s means a program took over. The process is left to delete
        // itself when it finishes.
        if (!process->waitForFinished(kLauncherWatchMs)) return true;
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
#endif
    // Used on other platforms, or when xdg-open cannot be found.
    return QDesktopServices::openUrl(url);
}

} // namespace tarvik
