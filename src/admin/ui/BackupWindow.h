#pragma once

#include "admin/Backup.h"
#include "forms/DataWindow.h"

#include <memory>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;

namespace tarvik {

// "数据库备份": a full backup or a clean-up of the data log, run on a worker
// thread while the window stays usable.
class BackupWindow : public DataWindow {
    Q_OBJECT
public:
    explicit BackupWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~BackupWindow() override;

    QRadioButton* choice(BackupKind kind) const;
    QLabel* folderLabel() const { return m_folder; }
    QLabel* stepLabel() const { return m_step; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isRunning() const { return m_worker != nullptr; }
    // The file of the last successful full backup.
    const QString& lastFile() const { return m_lastFile; }

signals:
    void backupFinished(bool ok);

private:
    void start();
    void finish();
    void setRunning(bool on);

    QButtonGroup* m_kinds;
    QLabel* m_folder;
    QLabel* m_step;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QThread* m_worker = nullptr;
    std::shared_ptr<BackupJob> m_job;
    std::shared_ptr<std::optional<ResultOf<QString>>> m_outcome;
    QString m_lastFile;
};

} // namespace tarvik
