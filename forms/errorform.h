#pragma once

#include "platform/error.h"

#include <QDialog>
#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvel {

class Connection;
class SkinImage;

// The shared window that shows a failed database call (begin, commit, rollback of a
// transaction) before the operation is abandoned.
class TErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorForm(QWidget* parent = nullptr);

    void ShowError(const QString& category, const QString& code, const QString& message);
    unsigned char ErrorResult = 2;

    QLabel* ErrCat;
    QLabel* ErrCode;
    QPlainTextEdit* ErrMess;
    QPushButton* BitBtn1;
    QPushButton* Button1;
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;

protected:
    void showEvent(QShowEvent* event) override;
};

// The shared instance, made when first needed and kept for the process.
TErrorForm& ErrorForm();
void ResetErrorResult();
unsigned char ErrorResult();
void ShowError(const QString& category, const QString& code, const QString& message);
// Shows the exception's message in the error window, then abandons the operation with the
// empty abort exception (which the exception log records without asking anything).
[[noreturn]] void ShowErrorAndAbort(std::exception_ptr e);

// Runs one call that begins, commits or rolls back a transaction: a failure is shown in the
// error window once and ends the operation with orvel::Abort.
template <class F> void TransactionGuard(F&& call) {
    ResetErrorResult();
    do {
        try {
            call();
        } catch (const Abort&) {
            throw; // already shown by an inner guard
        } catch (...) {
            ShowErrorAndAbort(std::current_exception());
        }
    } while (ErrorResult() != 0 && ErrorResult() != 2);
}
void guardedBegin(Connection& connection);
void guardedCommit(Connection& connection);
void guardedRollback(Connection& connection);

// The notice shown when a long procedure has completed.
class TFinished_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TFinished_dlg(QWidget* parent = nullptr);
    QWidget* Shape1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFRm;

protected:
    void showEvent(QShowEvent* event) override;
};

TFinished_dlg& Finished_dlg();

} // namespace orvel
