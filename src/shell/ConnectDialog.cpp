/*
 * Builds a modal dialog whose fields depend on the current backend: server, port, user and
 * password for PostgreSQL, otherwise a database file with a browse button. Accepting returns a
 * copy of current with only the shown fields replaced; cancelling returns nothing.
 */
#include "shell/ConnectDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tarvik {

std::optional<ConnectionSettings> showConnectDialog(const ConnectionSettings& current, QWidget* parent) {
    QDialog d(parent);
    d.setWindowTitle(u"数据库选择"_s);
    auto* form = new QFormLayout(&d);
    // Starting from a copy keeps the backend, the database name and every field the dialog does
    // not show.
    ConnectionSettings out = current;
    QLineEdit* server = nullptr;
    QSpinBox* port = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* file = nullptr;
    // The branch is fixed by the current backend; the dialog never switches backends.
    if (current.backend == Backend::PostgreSQL) {
        server = new QLineEdit(current.host, &d);
        port = new QSpinBox(&d);
        port->setRange(1, 65535);
        port->setValue(current.port);
        user = new QLineEdit(current.user, &d);
        // The password is never prefilled, and it is read back untrimmed, unlike the other text
        // fields.
        password = new QLineEdit(&d);
        password->setEchoMode(QLineEdit::Password);
        auto* db = new QLineEdit(current.databaseName, &d);
        // The database name is shown for reference only; its value is not read back.
        db->setReadOnly(true);
        form->addRow(u"服务器名称"_s, server);
        form->addRow(u"端口"_s, port);
        form->addRow(u"用户名"_s, user);
        form->addRow(u"密码"_s, password);
        form->addRow(u"Database"_s, db);
    } else {
        file = new QLineEdit(current.sqliteFile, &d);
        auto* browse = new QPushButton(u"浏览…"_s, &d);
        auto* row = new QHBoxLayout;
        row->addWidget(file, 1);
        row->addWidget(browse);
        QObject::connect(browse, &QPushButton::clicked, &d, [&d, file] {
            // A save dialog without overwrite confirmation lets the user name a file that does not
            // exist yet, as well as pick an existing one.
            const QString f = QFileDialog::getSaveFileName(&d, u"数据库文件"_s, file->text(), u"数据库文件 (*.db)"_s,
                                                           nullptr, QFileDialog::DontConfirmOverwrite);
            // Cancelling the file dialog keeps the path already typed.
            if (!f.isEmpty()) file->setText(f);
        });
        form->addRow(u"数据库文件"_s, row);
    }
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(u"连接"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"取消"_s, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // file is set only in the SQLite branch, which decides which fields are read back.
    if (file) {
        out.sqliteFile = file->text().trimmed();
    } else {
        out.host = server->text().trimmed();
        out.port = port->value();
        out.user = user->text().trimmed();
        out.password = password->text();
    }
    return out;
}

} // namespace tarvik
