// Qt's own texts speak Chinese whatever the desktop's language: CTest runs
// this file with LANG=C (tests/CMakeLists.txt).
#include "forms/RowModel.h"
#include "shell/Application.h"
#include "shell/WidgetPrompts.h"
#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

// Runs `look` on the modal dialog that `open` shows, then lets the dialog be
// closed by `look`; a dialog that `look` leaves open is closed after a while,
// so that a failing check cannot hang the test.
void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    // open() returns only after its modal dialog has closed, so the checks run from a 20 ms timer
    // that keeps firing inside the dialog's event loop. looked makes look run once, on the first
    // visible modal.
    bool looked = false;
    QTimer poll;
    poll.setInterval(20);
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !looked && modal->isVisible()) {
            looked = true;
            look(modal);
        } else if ((waited += 20) > 5000 && modal) {
            modal->close();
        }
    });
    poll.start();
    open();
    poll.stop();
    // Fails when open() returned without any dialog having become visible.
    QVERIFY2(looked, "no dialog was shown");
}

// Screenshots go to the folder named by TARVIK_SCREENSHOT_DIR, or else to the system temp folder.
QString screenshotDir() { return qEnvironmentVariable("TARVIK_SCREENSHOT_DIR", QDir::tempPath()); }

QString labelText(QWidget* dialog, const QString& name) {
    auto* l = dialog->findChild<QLabel*>(name);
    // An empty text for a missing label makes the list comparison fail and show the list, instead
    // of dereferencing null.
    return l ? l->text() : QString();
}

} // namespace

class TestChineseDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The desktop locale is only logged, because Chinese is expected from configureApplication
        // whatever that locale is.
        qInfo("desktop locale: %s", qPrintable(QLocale::system().name()));
        QVERIFY(configureApplication(*qApp));
        // A default-constructed QLocale reflects the default locale, which configureApplication
        // must have set.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }

    void messageBoxSaysOk() {
        WidgetPrompts prompts;
        QString ok;
        withModal([&] { prompts.message(u"导出完成。"_s); },
                  [&](QWidget* modal) {
                      auto* box = qobject_cast<QMessageBox*>(modal);
                      QVERIFY(box);
                      // Read before the click below closes the box.
                      ok = box->button(QMessageBox::Ok)->text();
                      // Sized to its contents so the screenshot shows the whole box.
                      box->adjustSize();
                      box->grab().save(screenshotDir() + u"/message-box.png"_s);
                      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                  });
        QCOMPARE(ok, u"确定"_s);
    }

    void fileDialogLabelsAreChinese() {
        WidgetPrompts prompts;
        QTemporaryDir dir;
        QStringList texts;
        // Non-empty at the start, so the empty result checked below can only come from the cancel.
        QString chosen = u"not cancelled"_s;
        withModal(
            [&] {
                chosen = prompts.saveFile(u"导出Excel电子表格"_s, dir.path(), u"Excel 工作簿 (*.xlsx)"_s,
                                          u"采购单查询.xlsx"_s);
            },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog); // Qt's own dialog, not the desktop's
                // The labels are found by the object names Qt gives the widgets of its file
                // dialog.
                texts << labelText(dialog, u"lookInLabel"_s) << labelText(dialog, u"fileNameLabel"_s)
                      << labelText(dialog, u"fileTypeLabel"_s);
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                QVERIFY(buttons);
                texts << buttons->button(QDialogButtonBox::Cancel)->text();
                dialog->resize(720, 440);
                dialog->grab().save(screenshotDir() + u"/file-dialog.png"_s);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            });
        QCOMPARE(texts, (QStringList{u"查找范围："_s, u"文件名称(&N)："_s, u"文件类型："_s, u"取消"_s}));
        QVERIFY(chosen.isEmpty());
    }

    void printPreviewSpeaksChinese() {
        QPrinter printer;
        QPrintPreviewDialog dialog(&printer);
        QStringList texts;
        // The dialog is never shown; the texts of its actions are read as they stand.
        for (const QAction* a : dialog.findChildren<QAction*>()) texts << a->text();
        QVERIFY2(texts.contains(u"打印"_s) && texts.contains(u"打印设置"_s), qPrintable(texts.join(u", "_s)));
        // No English text may remain on the print action.
        QVERIFY2(!texts.contains(u"Print"_s), qPrintable(texts.join(u", "_s)));
    }

    // Dates in grids read yyyy-MM-dd in whatever form the backend gave them.
    void gridDatesReadYearMonthDay() {
        // The same day is given as a QDate, as a QDateTime at midnight and as a string with a
        // time. The date column shows each one as yyyy-MM-dd, and the text column does so for the
        // first two.
        RowModel m;
        m.setColumns({GridColumn::date(u"日期"_s), GridColumn::text(u"备注"_s)});
        m.setRows({{QDate(2026, 12, 13), QDate(2026, 12, 13)},
                   {QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QDateTime(QDate(2026, 12, 13), QTime(0, 0))},
                   {u"2026-12-13 00:00:00"_s, QVariant()}});
        for (int r = 0; r < 3; ++r) QCOMPARE(m.data(m.index(r, 0), Qt::DisplayRole).toString(), u"2026-12-13"_s);
        for (int r = 0; r < 2; ++r) QCOMPARE(m.data(m.index(r, 1), Qt::DisplayRole).toString(), u"2026-12-13"_s);
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's launcher that finds no program for an address ends at
    // once with an error: that is a failure to open, not a success.
    void launcherThatFindsNoProgramIsAFailure_data() {
        // Exit code 0 of the launcher counts as opened, while 3 must count as a failure.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << 0 << true;
        QTest::newRow("no browser") << 3 << false;
    }
    void launcherThatFindsNoProgramIsAFailure() {
        QFETCH(int, exitCode);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        // A script named xdg-open that only exits with the row's code, placed first on PATH, is
        // the launcher openExternally finds.
        QFile launcher(bin.path() + u"/xdg-open"_s);
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write(QByteArray("#!/bin/sh\nexit ") + QByteArray::number(exitCode) + '\n');
        launcher.close();
        // Read and execute for the owner are enough for the shell to run the script.
        launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const bool result = WidgetPrompts().openExternally(u"https://tarvikerp.example/help"_s);
        // PATH is restored before the comparison, because a failed QCOMPARE returns at once and
        // would leave PATH changed.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
    }
#endif
};

TARVIK_TEST_MAIN(TestChineseDialogs)
#include "tst_chinese_dialogs.moc"
