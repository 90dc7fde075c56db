/*
 * Holds list rows compactly and shows them in a table view. TRecordRows keeps every value of a
 * batch in one byte buffer, with one cell per value recording its offset and size in row-major
 * order. TRecordListModel owns one such buffer plus a check flag per row, and serves display text,
 * raw values and check states from them. TRecordList reads rows from a source in batches, appends
 * them to the model and lets the window handle events between batches. A generation counter,
 * bumped by every Clear, lets a running load notice that a newer load or clear has taken over the
 * list.
 */
#include "ui/RecordList.h"

#include <QDateTime>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

#include "engine/Window.h"
#include "store/RowReader.h"

namespace {

constexpr int kDefaultWidth = 50;
// The first batch fills a screen or two and is shown before more is read; the rest go in
// larger batches, between which the window handles its events.
constexpr size_t kFirstBatch = 128;
constexpr size_t kBatch = 4096;

// Turns a stored value into display text by the column's kind. A null value shows as empty,
// whatever the kind.
QString Display(const QString& value, TColumn::TKind kind) {
    if (value.isNull()) {
        return {};
    }
    switch (kind) {
        case TColumn::TKind::BlogType:
            // 0 gives the first blog name and any other number the second. Text that does not read
            // as a number converts to 0 and so gets the first name.
            return value.toInt() == 0 ? QStringLiteral("网易博客") : QStringLiteral("新浪博客");
        case TColumn::TKind::YesNo:
            return value.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        case TColumn::TKind::Date: {
            // The store keeps the list's own format; only other forms are parsed.
            const QString& text = value;
            // A 19-character value with a space at index 10 is taken to be in the list's form
            // already and passes unchanged. ISO text is reformatted, and anything that does not
            // parse is shown as stored.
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

// Appends one cell per value. A non-null value's bytes go at the end of the shared buffer, and its
// cell records where they are. A null value adds no bytes, and its cell keeps its defaults. An
// empty non-null value gets size 0, which Bytes keeps apart from null.
void TRecordRows::Add(const TRowReader::Values& values) {
    for (const QByteArrayView value : values) {
        TCell& cell = m_cells.emplace_back();
        if (!value.isNull()) {
            cell.Offset = m_text.size();
            cell.Size = value.size();
            m_text.append(value);
        }
    }
}

// Cells are row-major: with three columns, row 2 column 1 is cell 2*3+1 = 7. A negative size marks
// a null value and gives a null view.
QByteArrayView TRecordListModel::Bytes(int row, int column) const {
    const TRecordRows::TCell& cell =
        m_rows.m_cells[static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column)];
    if (cell.Size < 0) {
        return {};
    }
    // An empty value is text all the same: its view is not null.
    return {m_rows.m_text.constData() + cell.Offset, cell.Size};
}

QString TRecordListModel::Text(int row, int column) const {
    return Display(Raw(row, column), m_columns[static_cast<size_t>(column)].Kind);
}

TRecordListModel::TRecordListModel(std::vector<TColumn> columns, bool checkable, QObject* parent)
    : QAbstractTableModel(parent),
      m_columns(std::move(columns)),
      m_checkable(checkable),
      m_rows(m_columns.size()) {}

// The check flags hold exactly one entry per row, so their count is the row count. A valid parent
// has no children, because the model is a flat table.
int TRecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_checks.size());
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
        return Raw(index.row(), index.column());
    }
    // Only column 0 of a checkable list carries a check state.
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
    // Anything other than Qt::Checked, including a partial check, clears the row's flag.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void TRecordListModel::Clear() {
    beginResetModel();
    // Done inside the reset brackets, so views drop every row and index at once.
    m_rows = TRecordRows(m_columns.size());
    m_checks = {};
    endResetModel();
}

void TRecordListModel::Append(TRecordRows&& rows) {
    const size_t count = rows.Count();
    if (count == 0) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    // With no rows yet, the batch is taken over whole. Otherwise its text is appended and each of
    // its cell offsets is moved by the old buffer size, so a cell at offset 5, joined to a
    // 100-byte buffer, points at 105.
    if (m_checks.empty()) {
        m_rows = std::move(rows);
    } else {
        const qsizetype shift = m_rows.m_text.size();
        m_rows.m_text.append(rows.m_text);
        m_rows.m_cells.reserve(m_rows.m_cells.size() + rows.m_cells.size());
        for (TRecordRows::TCell cell : rows.m_cells) {
            cell.Offset += shift;
            m_rows.m_cells.push_back(cell);
        }
    }
    // New rows start unchecked.
    m_checks.resize(m_checks.size() + count, 0);
    endInsertRows();
}

void TRecordListModel::SortByKey() {
    const size_t rows = m_checks.size();
    const size_t width = m_columns.size();
    // Keys are numbers, so their UTF-8 bytes order them as their text does. Their first eight
    // bytes, read as one number, order them as the bytes do, so most comparisons are of one
    // number; only keys that share those go on to their bytes, and equal ones keep their order.
    struct TSortKey {
        quint64 Prefix;
        int Row;
    };
    std::vector<TSortKey> keys(rows);
    for (size_t row = 0; row < rows; ++row) {
        const QByteArrayView key = Bytes(static_cast<int>(row), 0);
        // Packs the first eight bytes big-endian and pads shorter keys with zero bytes. "42" gives
        // 0x3432000000000000 and "4" gives 0x3400000000000000, so "4" sorts first, as a bytewise
        // comparison would. A null key reads as empty and gives 0.
        quint64 prefix = 0;
        for (qsizetype i = 0; i < 8; ++i) {
            prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        }
        keys[row] = {prefix, static_cast<int>(row)};
    }
    std::sort(keys.begin(), keys.end(), [this](const TSortKey& a, const TSortKey& b) {
        if (a.Prefix != b.Prefix) {
            return a.Prefix < b.Prefix;
        }
        const int bytes = Bytes(a.Row, 0).compare(Bytes(b.Row, 0));
        return bytes != 0 ? bytes < 0 : a.Row < b.Row;
    });
    std::vector<int> order(rows);
    std::transform(keys.begin(), keys.end(), order.begin(),
                   [](const TSortKey& key) { return key.Row; });
    // An order that is already ascending leaves the model untouched and emits no layout signals.
    if (std::is_sorted(order.begin(), order.end())) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the cells and the check flags are permuted. The text buffer stays as it is, because
    // every cell carries its own offset.
    std::vector<TRecordRows::TCell> cells(m_rows.m_cells.size());
    std::vector<char> checks(rows);
    std::vector<int> place(rows);
    for (size_t to = 0; to < rows; ++to) {
        const auto from = static_cast<size_t>(order[to]);
        // place maps each old row to its new one. The loop below uses it so that persistent
        // indexes, such as the current row and the selection, follow their rows.
        place[from] = static_cast<int>(to);
        std::copy_n(m_rows.m_cells.begin() + static_cast<std::ptrdiff_t>(from * width), width,
                    cells.begin() + static_cast<std::ptrdiff_t>(to * width));
        checks[to] = m_checks[from];
    }
    m_rows.m_cells = std::move(cells);
    m_checks = std::move(checks);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after << this->index(place[static_cast<size_t>(index.row())], index.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRecordListModel::RemoveRow(int row) {
    // A row outside the model is ignored.
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    // The row's text stays behind in the buffer until the next load.
    const auto first = m_rows.m_cells.begin() +
                       static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * m_columns.size());
    // Removes the row's run of column-count cells starting at row times the column count, which
    // keeps the rest row-major.
    m_rows.m_cells.erase(first, first + static_cast<std::ptrdiff_t>(m_columns.size()));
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
    // With no rows there is no valid index range to report, so no signal is emitted.
    if (!m_checks.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
}

QStringList TRecordListModel::CheckedKeys() const {
    // Collects the keys of the checked rows from top to bottom, in the order currently shown.
    QStringList keys;
    for (size_t row = 0; row < m_checks.size(); ++row) {
        if (m_checks[row]) {
            keys << Key(static_cast<int>(row));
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
    // Rows have a fixed height: one line of text plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    const auto& cols = m_model->Columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        const TColumn& column = cols[static_cast<size_t>(c)];
        // A Fill column stretches to the remaining width. A Date column is at least as wide as a
        // full timestamp plus 16 pixels. Any other column takes its Width, or 50 when that is not
        // positive.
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
    // Bumping the generation tells a Load that is still inside ProcessEvents that it has been
    // superseded.
    ++m_generation;
    m_model->Clear();
}

void TRecordList::Load(const TRowSource& source, bool sortByKey, TWindow& window) {
    Clear();
    // Read after this load's own Clear, so only a later Clear or Load changes the counter again.
    const quint64 generation = m_generation;
    const auto& columns = m_model->Columns();
    QStringList fields;
    for (const TColumn& column : columns) {
        // Fields are requested in column order, so each row's values line up with the model's
        // columns.
        fields << column.Field;
    }
    // Rows read and not yet shown; a sorted list shows its first batch and then the rest at once.
    TRecordRows rows(columns.size());
    size_t batch = kFirstBatch;
    bool shownFirst = false;
    bool superseded = false;
    const auto show = [&] {
        m_model->Append(std::move(rows));
        rows = TRecordRows(columns.size());
        if (sortByKey) {
            m_model->SortByKey();
        }
    };
    // Returns true to take more rows until the batch is full. An unsorted list shows every batch:
    // 128 rows first, then every 4096. A sorted list shows and sorts its first 128 rows and then
    // keeps collecting; its limit grows to 4096, 8192 and so on, so the window still handles
    // events at that pace. The rest of a sorted list is shown and sorted once, at the end.
    source(fields, [&](const TRowReader::Values& values) {
        rows.Add(values);
        if (rows.Count() < batch) {
            return true;
        }
        if (!sortByKey || !shownFirst) {
            show();
            shownFirst = true;
            batch = kBatch;
        } else {
            batch += kBatch;
        }
        // Anything may run here, including another Load or a Clear of this same list, and it
        // completes before control comes back.
        window.ProcessEvents();
        // Another load took over the list meanwhile.
        superseded = generation != m_generation;
        // Once superseded, the callback answers false, and the rows gathered since the last show
        // are dropped.
        return !superseded;
    });
    if (!superseded) {
        // Shows the last partial batch, or, for a sorted list, everything after the first batch.
        // An empty remainder appends nothing, but the list is still sorted.
        show();
    }
}

void TRecordList::RemoveRow(int row) {
    m_model->RemoveRow(row);
}

// Answers -1 when nothing is selected. Otherwise it answers the current row when that row is
// selected, and else the first row the selection model lists.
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
    // Sorted ascending, whatever order the selection model returns the rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
}
