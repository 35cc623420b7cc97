#pragma once

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// The user's hand on the print preview a window opens (modally).
namespace tarvik::test {

// Arms a click on the preview's "另存为PDF" (the file name comes from the
// scripted prompts), then closes the preview; call it just before the click
// that opens the preview.
inline void savePreviewAsPdf(int tries = 50) {
    QTimer::singleShot(0, [tries] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0) savePreviewAsPdf(tries - 1);
            return;
        }
        for (QToolBar* bar : dialog->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("另存为PDF")) QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        dialog->reject();
    });
}

} // namespace tarvik::test
