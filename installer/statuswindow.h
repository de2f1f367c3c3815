#pragma once

#include "installer/installer.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvel::installer {

// The installer's status window: a heading, the step under way and a progress bar.
class TForm1 : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    void heading(const QString& text) override;
    void status(const QString& text) override;
    void setRange(int maximum) override;
    void advance() override;

private:
    QLabel* m_heading;
    QLabel* m_status;
    QProgressBar* m_progress;
};

// Progress as lines of text on standard output, for scripts and CI.
class TextProgress : public Progress {
public:
    void heading(const QString& text) override;
    void status(const QString& text) override;
    void setRange(int maximum) override;
    void advance() override;

private:
    int m_maximum = 0;
    int m_position = 0;
};

} // namespace orvel::installer
