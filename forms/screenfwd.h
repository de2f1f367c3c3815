#pragma once

// The widgets, controls and data classes a screen's header names only by pointer or
// reference, declared once for every screen header.

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orvel {
class Connection;
class DatasetBinding;
class RecordLocks;
class TDBNavigator;
class TDateEdit;
class TRadioGroup;
class TVeltranaDBEdit;
class TVeltranaDBGrid;
class TPlaceField;
class TVeltranaMaskEdit;
} // namespace orvel
