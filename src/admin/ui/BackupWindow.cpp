/*
 * Shows the backup choices and runs the prepared BackupJob on a QThread. start asks prepareBackup
 * for a request, shares the job and an empty outcome slot with the thread's lambda, and connects
 * QThread::finished to finish. The job's progress texts are queued back to the window's thread.
 * finish collects the outcome on the window's thread and reports it, and the destructor cancels
 * and waits for any job still running.
 */
#include "admin/ui/BackupWindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

BackupWindow::BackupWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(backup::kFunction);
    addButton(u"备份"_s, [this] { start(); });
    addButton(u" 关闭 "_s, [this] { closeWindow(); });

    auto* box = new QGroupBox(this);
    auto* radios = new QVBoxLayout(box);
    m_kinds = new QButtonGroup(this);
    const QList<QPair<BackupKind, QString>> kinds = {
        {BackupKind::Full, u"完全备份"_s}, {BackupKind::Differential, u"差异备份"_s}, {BackupKind::ClearLog, u"清除数据日志"_s}};
    for (const auto& [kind, caption] : kinds) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(caption);
        // The button id is the BackupKind value, so checkedId() and choice() map back to the kind.
        m_kinds->addButton(r, int(kind));
        radios->addWidget(r);
    }
    choice(BackupKind::Full)->setChecked(true);
    m_folder = new QLabel(u"备份文件夹：%1"_s.arg(QDir::toNativeSeparators(ctx.settings().backupFolder())), box);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    radios->addSpacing(8);
    radios->addWidget(m_folder);
    body()->addWidget(box);

    auto* running = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0); // the backends tell no percentage: a busy bar
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(u"取消备份"_s, this);
    m_cancel->setObjectName(u"取消备份"_s);
    // Cancel only asks the job to stop and disables the button; finish reports the result once the
    // thread ends.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_job) return;
        m_job->cancel();
        m_cancel->setEnabled(false);
        m_step->setText(u"正在取消备份……"_s);
    });
    running->addWidget(m_progress, 1);
    running->addWidget(m_cancel);
    body()->addLayout(running);
    m_step = new QLabel(this);
    m_step->setObjectName(u"进度"_s);
    m_step->setWordWrap(true);
    body()->addWidget(m_step);
    body()->addStretch(1);
    setRunning(false);
    resize(460, 300);
}

BackupWindow::~BackupWindow() {
    if (m_worker) {
        // Closing the window ends the backup: a cancelled backup leaves no file.
        m_job->cancel();
        // Waiting blocks until run returns, so the thread object is deleted only after it has
        // stopped.
        m_worker->wait();
        delete m_worker;
    }
}

QRadioButton* BackupWindow::choice(BackupKind kind) const {
    return static_cast<QRadioButton*>(m_kinds->button(int(kind)));
}

void BackupWindow::setRunning(bool on) {
    m_progress->setVisible(on);
    m_cancel->setVisible(on);
    // A log clean-up cannot be stopped half-way; only a backup can.
    m_cancel->setEnabled(on && m_job && m_kinds->checkedId() == int(BackupKind::Full));
    if (QToolButton* b = button(u"备份"_s)) b->setEnabled(!on);
    for (QAbstractButton* r : m_kinds->buttons()) r->setEnabled(!on);
}

void BackupWindow::start() {
    // Only one backup runs at a time: while a thread exists, a second press does nothing.
    if (m_worker) return;
    const auto kind = BackupKind(m_kinds->checkedId());
    auto request = prepareBackup(ctx(), kind);
    // A refused status stops here, and so does a request that carries no value.
    if (!accept(request.status())) return;
    if (!request) return;

    m_job = std::make_shared<BackupJob>(request.value());
    m_job->setProgress([this](const QString& step) {
        // on the worker thread: hand the text to the window's thread
        QMetaObject::invokeMethod(this, [this, step] { m_step->setText(step); }, Qt::QueuedConnection);
    });
    m_outcome = std::make_shared<std::optional<ResultOf<QString>>>();
    // The lambda holds its own shared pointers, so the job and the outcome stay alive until run
    // returns, whatever happens to the window's copies.
    m_worker = QThread::create([job = m_job, outcome = m_outcome] { outcome->emplace(job->run()); });
    connect(m_worker, &QThread::finished, this, &BackupWindow::finish);
    m_step->setText(u"正在准备……"_s);
    setRunning(true);
    m_worker->start();
}

void BackupWindow::finish() {
    if (!m_worker) return;
    // wait makes sure the thread has returned before its object is scheduled for deletion with
    // deleteLater.
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    const bool cancelled = m_job->isCancelled();
    const QString file = m_job->file();
    // The outcome is copied before the shared pointer is reset. It is empty when run stored no
    // result, and that case gets the generic text below.
    const std::optional<ResultOf<QString>> outcome = *m_outcome;
    setRunning(false);
    m_job.reset();
    m_outcome.reset();

    const bool ok = outcome && outcome->isOk();
    if (ok) {
        m_lastFile = file;
        m_step->setText(outcome->value());
        ctx().prompts().message(outcome->value());
    } else {
        const QString text = outcome ? outcome->message() : u"数据库备份没有完成。"_s;
        m_step->setText(text);
        // A cancelled run is reported as a plain message; any other failure is reported as an
        // error.
        if (cancelled) ctx().prompts().message(text);
        else ctx().prompts().error(text);
    }
    emit backupFinished(ok);
}

} // namespace tarvik
