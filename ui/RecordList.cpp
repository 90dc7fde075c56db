#include "ui/RecordList.h"

#include <QDateTime>
#include <QHeaderView>
#include <algorithm>

#include "engine/Window.h"
#include "store/RowReader.h"

namespace {

constexpr int kDefaultWidth = 50;
constexpr int kBatch = 4096;

QString Display(const QString& value, TColumn::TKind kind) {
    if (value.isNull()) {
        return {};
    }
    switch (kind) {
        case TColumn::TKind::BlogType:
            return value.toInt() == 0 ? QStringLiteral("网易博客") : QStringLiteral("新浪博客");
        case TColumn::TKind::YesNo:
            return value.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        case TColumn::TKind::Date: {
            // The store keeps the list's own format; only other forms are parsed.
            const QString& text = value;
            if (text.size() == 19 && text[10] == ' ') {
                return text;
            }
            const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
            return time.isValid() ? time.toString("yyyy-MM-dd HH:mm:ss") : text;
        }
        case TColumn::TKind::Text:
            break;
    }
    return value;
}

}  // namespace

QString TRecordListModel::Text(int row, int column) const {
    return Display(Raw(row, column), m_columns[static_cast<size_t>(column)].Kind);
}

TRecordListModel::TRecordListModel(std::vector<TColumn> columns, bool checkable, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_checkable(checkable) {}

int TRecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TRecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto row = static_cast<size_t>(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return Text(index.row(), index.column());
    }
    if (role == RawRole) {
        return m_rows[row].value(index.column());
    }
    if (role == Qt::CheckStateRole && m_checkable && index.column() == 0) {
        return m_checks[row] ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole && m_columns[static_cast<size_t>(index.column())].Centred) {
        return int(Qt::AlignCenter);
    }
    return {};
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(m_columns.size())) {
        return m_columns[static_cast<size_t>(section)].Caption;
    }
    return {};
}

Qt::ItemFlags TRecordListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkable && index.column() == 0) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool TRecordListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !m_checkable || index.column() != 0) {
        return false;
    }
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void TRecordListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_checks.clear();
    endResetModel();
}

void TRecordListModel::Append(std::vector<QStringList>&& rows) {
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    m_checks.resize(m_rows.size(), 0);
    endInsertRows();
}

void TRecordListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    m_checks.erase(m_checks.begin() + row);
    endRemoveRows();
}

void TRecordListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_checks[static_cast<size_t>(row)] = checked ? 1 : 0;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void TRecordListModel::SetAllChecked(bool checked) {
    std::fill(m_checks.begin(), m_checks.end(), checked ? 1 : 0);
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
}

QStringList TRecordListModel::CheckedKeys() const {
    QStringList keys;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_checks[row]) {
            keys << m_rows[row].value(0);
        }
    }
    return keys;
}

TRecordList::TRecordList(const QString& name, std::vector<TColumn> columns, bool checkable,
                         bool multiSelect, QWidget* parent)
    : QTableView(parent), m_model(new TRecordListModel(std::move(columns), checkable, this)) {
    setObjectName(name);
    setModel(m_model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    const auto& cols = m_model->Columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        const TColumn& column = cols[static_cast<size_t>(c)];
        if (column.Fill) {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        } else if (column.Kind == TColumn::TKind::Date) {
            // A whole "yyyy-MM-dd HH:mm:ss" in the list's own font.
            const int needed = fontMetrics().horizontalAdvance("2026-12-31 23:59:59") + 16;
            setColumnWidth(c, std::max(column.Width, needed));
        } else {
            setColumnWidth(c, column.Width > 0 ? column.Width : kDefaultWidth);
        }
    }
}

void TRecordList::Clear() {
    ++m_generation;
    m_model->Clear();
}

void TRecordList::Load(const TRowSource& source, bool sortByKey, TWindow& window) {
    Clear();
    const quint64 generation = m_generation;
    const auto& columns = m_model->Columns();
    QStringList fields;
    for (const TColumn& column : columns) {
        fields << column.Field;
    }
    std::vector<QStringList> batch;
    std::vector<QStringList> all;
    batch.reserve(kBatch);
    bool superseded = false;
    source(fields, [&](std::vector<QString>& values) {
        QStringList row;
        row.reserve(static_cast<qsizetype>(values.size()));
        for (QString& value : values) {
            row << std::move(value);
        }
        batch.push_back(std::move(row));
        if (batch.size() < kBatch) {
            return true;
        }
        if (sortByKey) {
            std::move(batch.begin(), batch.end(), std::back_inserter(all));
        } else {
            m_model->Append(std::move(batch));
        }
        batch.clear();
        window.ProcessEvents();
        // Another load took over the list meanwhile.
        superseded = generation != m_generation;
        return !superseded;
    });
    if (superseded) {
        return;
    }
    if (sortByKey) {
        std::move(batch.begin(), batch.end(), std::back_inserter(all));
        // Keys compare as text, so 10 stands before 9.
        std::stable_sort(all.begin(), all.end(), [](const QStringList& a, const QStringList& b) {
            return a.value(0) < b.value(0);
        });
        m_model->Append(std::move(all));
    } else {
        m_model->Append(std::move(batch));
    }
}

void TRecordList::RemoveRow(int row) {
    m_model->RemoveRow(row);
}

int TRecordList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) {
        return current.row();
    }
    return rows.first().row();
}

QList<int> TRecordList::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}
