#include "shell/WidgetPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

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
    const QPoint end(area.right() - width() - 4, area.bottom() - height() - 4);
    m_slide->stop();
    m_slide->setStartValue(QPoint(end.x(), area.bottom()));
    m_slide->setEndValue(end);
    show();
    raise();
    m_slide->start();
    m_stay->start();
}

QString MessForm::text() const { return m_text->text(); }

void MessForm::mousePressEvent(QMouseEvent*) {
    m_stay->stop();
    hide();
}

void WidgetPrompts::message(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(m_parent);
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
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void WidgetPrompts::notice(const QString& text) {
    if (!m_notice) m_notice = new MessForm(m_parent);
    m_notice->showMessage(text);
}

void WidgetPrompts::error(const QString& text) {
    QMessageBox::critical(m_parent, u"错误"_s, text);
}

QString WidgetPrompts::openFile(const QString& caption, const QString& directory, const QString& filter,
                                const QString& proposedName) {
    const QString start = proposedName.isEmpty() ? directory : directory + QLatin1Char('/') + proposedName;
    return QFileDialog::getOpenFileName(m_parent, caption, start, filter);
}

QString WidgetPrompts::saveFile(const QString& caption, const QString& directory, const QString& filter,
                                const QString& proposedName) {
    const QString start = proposedName.isEmpty() ? directory : directory + QLatin1Char('/') + proposedName;
    return QFileDialog::getSaveFileName(m_parent, caption, start, filter);
}

QString WidgetPrompts::chooseDirectory(const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(m_parent, caption, directory);
}

std::optional<QString> WidgetPrompts::input(const QString& caption, const QString& label, const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return text;
}

bool WidgetPrompts::openExternally(const QString& pathOrUrl) {
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                  : QUrl::fromUserInput(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

} // namespace tarvik
