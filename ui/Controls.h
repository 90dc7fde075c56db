#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "engine/Window.h"

// Small makers of the named controls that the main window's tabs are built from.
namespace Controls {

inline QPlainTextEdit* StatusLog(const QString& name) {
    auto* log = new QPlainTextEdit;
    log->setObjectName(name);
    log->setReadOnly(true);
    log->setMaximumBlockCount(0);
    return log;
}

inline QPushButton* Button(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

inline QCheckBox* Check(const QString& name, const QString& caption, bool ticked) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setChecked(ticked);
    return box;
}

inline QSpinBox* Spin(const QString& name, int value, int minimum, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setSingleStep(1);
    return spin;
}

inline QComboBox* Selector(const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setMinimumContentsLength(16);
    return combo;
}

inline QLineEdit* Edit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

// Appends "HH:mm:ss - message" to a tab's status log, scrolled to the end, and keeps the line
// in the day's log file under the log's name.
void AppendLog(QPlainTextEdit* field, TWindow::TLog log, const QString& message);

inline QGroupBox* Frame(const QString& caption, QLayout* layout) {
    auto* frame = new QGroupBox(caption);
    frame->setLayout(layout);
    return frame;
}

}  // namespace Controls
