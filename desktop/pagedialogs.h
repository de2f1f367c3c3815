#pragma once

#include "desktop/desktopconfig.h"
#include "desktop/desktopmodel.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;

namespace orvel {

class TDesktopView;

// The desktop manager: the icons of the current page, with their position, size, alpha and
// draw mode, group alignment and deletion. Lines and icons are matched by the icon's line
// index, never by text.
class TLayerManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLayerManagerForm(TDesktopView* view);

    QSlider* GaugeBar1;
    QListWidget* ListLayers;
    QGroupBox* GroupBox1;
    QLabel* Label7;
    QLabel* DT_Icon_Name;
    QLabel* LabelX;
    QLabel* LabelY;
    QSpinBox* DT_Icon_X;
    QSpinBox* DT_Icon_Y;
    QLabel* Label6;
    QComboBox* DT_Align_X;
    QComboBox* DT_Align_Y;
    QLabel* Label3;
    QSpinBox* DT_Icon_Sc;
    QLabel* Label5;
    QSpinBox* DT_Icon_Alpha;
    QLabel* Label4;
    QComboBox* DT_Icon_dm;
    QMenu* PopupMenu;
    QAction* Delete1;
    QMenu* Increment1;
    QAction* Delta1;
    QAction* Delta10;
    QAction* Delta25;

    // The list shows the current page's manager list again.
    void refreshList();
    // An icon picked or moved on the page: the editors show it.
    void showIcon(TDesktopIcon* icon, bool moving);
    void applyTreeFont(const QFont& font, const QColor& color);
    void applyLanguageValue(int key, const QString& value);

    void ListLayersClick();
    // Clicking an editor remembers the values shown as the last ones.
    void DT_Icon_XClick();
    void DT_Icon_XChange(int value);
    void DT_Icon_YChange(int value);
    void DT_Icon_ScChange(int value);
    void DT_Icon_AlphaChange(int value);
    void DT_Icon_dmChange(int index);
    void DT_Align_XChange(int index);
    void DT_Align_YChange(int index);
    void Delete1Click();
    void setIncrement(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> selectedRows() const;
    TDesktopIcon* iconOfRow(int row) const;
    void setEditorsEnabled(bool enabled);
    void moveSelected(bool horizontal, int value);
    void align(bool horizontal, int choice);

    TDesktopView* m_view;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_filling = false;
};

// Adds a page to the current company's set, or renames its pages.
class TNewPageDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Rename };
    TNewPageDialog(TDesktopView* view, Mode mode, const DesktopSettings& settings);

    QListWidget* NamesListBox;
    QLabel* Label1;
    QLineEdit* PageName;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void NamesListBoxClick();
    void PageNameChange(const QString& text);
    void OKBtnClick();

    // A page name that would break the desktop file.
    static bool hasForbiddenCharacter(const QString& name);

private:
    TDesktopView* m_view;
    Mode m_mode;
};

// Removes pages of the current set (never the last one).
class TDeletePageDlg : public QDialog {
    Q_OBJECT
public:
    TDeletePageDlg(TDesktopView* view, const DesktopSettings& settings);

    QListWidget* DelPageListBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void DelPageListBoxClick();
    void OKBtnClick();

private:
    TDesktopView* m_view;
};

} // namespace orvel
